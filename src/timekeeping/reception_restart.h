#pragma once

#include "link/receiver_config.h"
#include "timekeeping/receiver_time_state.h"

// After the receiver changed its output format, the tick waits for usable
// data again as after connecting, with the port left open (`cfg` takes the
// receiver as talking text until it shows otherwise). The sentence flags,
// the fix quality, the held texts and the values on screen stay.
void RestartReception(ReceiverTimeState& st, ReceiverConfig& cfg);

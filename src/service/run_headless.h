#pragma once

// Runs Quor without a window on the current QCoreApplication until SIGTERM
// or SIGINT (SIGHUP reads the settings again); returns the exit status.
int RunHeadless();

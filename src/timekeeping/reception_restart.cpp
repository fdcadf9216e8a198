/*
 * Puts the tick back to waiting for usable data, dropping any pending second and the sentences
 * already seen this cycle.
 */
#include "timekeeping/reception_restart.h"

void RestartReception(ReceiverTimeState& st, ReceiverConfig& cfg) {
  SecondTiming& k = st.timing;
  k.DataWait.Start();
  k.SecondPending = false;
  k.SentenceCount = 0;
  cfg.NmeaMode = true;
  st.pps.ReceiverDateKnown = false;
  st.pps.MarkPulseLost();
  st.pps.MarkReceptionLost();
  ReceiverState& rx = st.rx;
  // Cleared together so that the next fix quality rests only on sentences received after the
  // restart.
  rx.FixSentenceSeen = rx.CycleFix = rx.CycleFixFromBase = false;
  rx.Bin1000Seen = rx.Bin1108Seen = rx.TpsSeen = false;
}

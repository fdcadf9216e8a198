/*
 * Gives the service time either from the last 1PPS reference plus the counter's run since, or from
 * the PC clock. Both return the counter value read with it.
 */
#include "net/service_time.h"

double CountSpan(const CounterScale& counter, uint32_t from, uint32_t to) {
  // Unsigned subtraction counts across a wrap: from 0xFFFFFFF0 to 0x10 gives 32 counts.
  const uint32_t counts = to - from;
  const uint32_t frequency = counter.CounterFrequency();
  return frequency != 0 ? static_cast<double>(counts) / frequency : counts * 0.001;
}

ServiceInstant PpsNow(const ServiceClock& c) {
  const uint32_t count = c.counter.Now();
  return {c.reference.Time() + CountSpan(c.counter, c.reference.Count(), count), count};
}

ServiceInstant ServiceNow(const ServiceClock& c, TimeSource source) {
  if (source == TimeSource::kReceiverPps) return PpsNow(c);
  const uint32_t count = c.counter.Now();
  return {c.clock.ReadNtpSeconds(), count};
}

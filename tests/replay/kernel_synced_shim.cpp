// Preloaded (LD_PRELOAD) into a program under test: a read-only query of the
// kernel clock (adjtimex, ntp_adjtime, or clock_adjtime on CLOCK_REALTIME,
// with modes 0) reports it synchronised, as when another time service keeps
// it: STA_UNSYNC clear, maximum error 10 ms, estimated error 1 ms, and
// TIME_OK where the kernel said TIME_ERROR. Every other call, and every call
// that sets something, passes through unchanged.
#include <dlfcn.h>
#include <sys/timex.h>
#include <time.h>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int Synchronised(timex* tx, int state) {
  if (state == -1) return state;
  tx->status &= ~STA_UNSYNC;
  tx->maxerror = 10000;
  tx->esterror = 1000;
  return state == TIME_ERROR ? TIME_OK : state;
}

}  // namespace

extern "C" int adjtimex(struct timex* tx) noexcept {
  static const auto real = Next<int (*)(timex*)>("adjtimex");
  const bool query = tx->modes == 0;
  const int state = real(tx);
  return query ? Synchronised(tx, state) : state;
}

extern "C" int ntp_adjtime(struct timex* tx) noexcept {
  static const auto real = Next<int (*)(timex*)>("ntp_adjtime");
  const bool query = tx->modes == 0;
  const int state = real(tx);
  return query ? Synchronised(tx, state) : state;
}

extern "C" int clock_adjtime(clockid_t clock, struct timex* tx) noexcept {
  static const auto real = Next<int (*)(clockid_t, timex*)>("clock_adjtime");
  const bool query = clock == CLOCK_REALTIME && tx->modes == 0;
  const int state = real(clock, tx);
  return query ? Synchronised(tx, state) : state;
}

#pragma once
// Network mode in virtual time: the program's own SNTP client asks a server
// that tells the true time, 10 ms each way, while the PC clock runs off in
// rate; a run checks what the program serves meanwhile against its claim.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "app/connection.h"
#include "app/startup.h"
#include "app/tick.h"
#include "common/time_arithmetic.h"
#include "fakes/fake_platform.h"

struct NetworkWorld {
  FakePlatform fake{ReceiverTimeToNtpSeconds(2025, 12, 29, 3, 3, 0)};
  App app{fake.platform};
  // `drift` s/s, asked every `interval` minutes, the drift file holding
  // `stored` ppm.
  NetworkWorld(double drift, int interval, double stored) {
    fake.time.SetPcOffset(0.3);
    fake.time.SetDrift(drift);
    fake.drift.stored = stored;
    PrepareToRun(app);
    FormShow(app);
    app.discipline.UseDriftFile(fake.drift);
    app.settings.Port = kNetworkPort;
    app.settings.ServerIpAddr = "192.168.1.5";
    app.settings.NtpIntv = interval;
    app.settings.FreqAdjust = 1;
    Connect(app);
  }
  void Answer() {
    const auto request = fake.udp.sent.back().bytes;
    std::vector<uint8_t> reply(48, 0);
    reply[0] = 0x24;
    reply[1] = 1;
    std::memcpy(reply.data() + 12, "GPS\0", 4);
    std::memcpy(reply.data() + 24, request.data() + 40, 8);
    fake.time.Advance(0.010);
    NtpTimestampEncode(fake.time.Now(), reply.data() + 32);
    NtpTimestampEncode(fake.time.Now(), reply.data() + 40);
    fake.time.Advance(0.010);
    fake.udp.Deliver(reply, fake.udp.sent.back().host, 123);
  }
  // What a run saw, checked at every tick while a time was claimed.
  struct Figures {
    double worstExcess = -1;  // the served error beyond the claim (s; negative: within)
    std::vector<double> errors;  // |served error| (s)
  };
  Figures Run(double seconds) {
    Figures f;
    size_t answered = fake.udp.sent.size();
    for (int i = 0; i < seconds * 10; ++i) {
      fake.time.Advance(0.1);
      TickProc(app);
      if (fake.udp.sent.size() > answered) {
        Answer();
        answered = fake.udp.sent.size();
      }
      const ServiceClaim c = app.ServiceClaimNow();
      if (c.stratum >= 1 && c.stratum <= 15) {
        const double error = std::fabs(fake.time.Pc() - fake.time.Now());
        f.worstExcess = std::max(f.worstExcess, error - (c.rootDelay / 2 + c.rootDispersion));
        f.errors.push_back(error);
      }
    }
    return f;
  }
};

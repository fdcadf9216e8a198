// Everything that reaches UDP port 123, in every state of the program: the
// time server, the client's judgement of replies (with and without a key),
// and the own LAN protocol at both ends. The first two bytes pick the state
// (offline, serving the local clock, network mode by SNTP or by the own
// protocol before or after its handshake, a receiver connection, keys, the
// access settings); the rest is a run of steps: datagrams built from
// templates (requests plain, keyed and with extension fields, the own
// protocol's messages, replies, kisses, crypto-NAKs, raw bytes) with bytes
// changed, from sources on and off the LAN; ticks; requests the client
// sends; and answers to them as the server would give (taken or not by the
// checks).
//
// The input, byte by byte (seeds/port123_fuzz holds a few runs): the state
// (its value mod 8; bit 3 keys, bit 4 an allow list, bits 5-6 LanAccess),
// the settings (bit 0 LogRequests, bits 1-2 NtpIntv, bits 3-4 the server's
// key), then steps, each a byte mod 8: 0-2 a datagram (template, a byte of
// its transmit time, source, port, n < 8 and n changed bytes as (place,
// value), a resize), 3 ticks (n), 4 the client asks, 5 "ﾓﾆﾀｰ", 6 the
// server's answer (stratum and leap, kiss and signing, root delay,
// dispersion, offset), 7 time passes (n x 50 ms).
//
// Invariants, after every datagram:
// - only a genuine answer (to the awaited request, from the server's
//   address and port 123, echoing its origin, signed when the request was)
//   may change the PC clock, end the wait or make the client hold back: no
//   forged kiss, reply or crypto-NAK does; nothing but the discipline, on
//   such an answer, ever sets, slews or steers the clock;
// - answers go only to the asker, are never larger than what was asked
//   (position answers aside, which stay within their budget of 8 kB and
//   2 kB a second), and nothing at all answers a reply or a kiss;
// - what a reply claims is never better than the program's state: stratum
//   1 "GPS" only with a receiver, 10 "LOCL" only when the local clock is
//   served, otherwise the server's stratum + 1 (never past 15) while the
//   clock keeps the server's time; a RATE kiss tells no time;
// - the own protocol's answers and "Quor Ok" count only from the server.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/connection.h"
#include "app/startup.h"
#include "app/tick.h"
#include "common/ip_address.h"
#include "common/time_arithmetic.h"
#include "fakes/fake_platform.h"
#include "net/ntp_auth.h"
#include "net/ntp_mac.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "port 123: %s\n", what);
  std::abort();
}

constexpr char kServer[] = "192.168.1.5";
const char* const kSources[] = {kServer,        "192.168.1.77", "10.0.0.9",     "127.0.0.1",
                                "::1",          "2001:db8::5",  "fe80::1%eth0", "198.51.100.7",
                                "192.168.1.5%x", "not an address", ""};

// The input, read a byte at a time; zero bytes once it is used up.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> b;
    while (n-- > 0 && More()) b.push_back(Byte());
    return b;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

NtpKey Key(uint32_t id, NtpKeyType type, const char* secret) {
  return {id, type, std::vector<uint8_t>(secret, secret + std::strlen(secret))};
}

std::vector<uint8_t> Header(const NtpPacket& p) {
  const auto b = p.Bytes();
  return {b.begin(), b.end()};
}

std::vector<uint8_t> Signed(const std::vector<uint8_t>& covered, const NtpKey& key) {
  std::vector<uint8_t> out = covered;
  const auto mac = ComputeMac(key, covered.data(), covered.size());
  out.insert(out.end(), {uint8_t(key.id >> 24), uint8_t(key.id >> 16), uint8_t(key.id >> 8), uint8_t(key.id)});
  if (mac) out.insert(out.end(), mac->begin(), mac->begin() + std::min<size_t>(mac->size(), kMaxV4MacBytes));
  return out;
}

std::vector<uint8_t> ExtensionField(uint16_t type, size_t length) {
  std::vector<uint8_t> f(length, 0x5A);
  f[0] = uint8_t(type >> 8), f[1] = uint8_t(type), f[2] = uint8_t(length >> 8), f[3] = uint8_t(length);
  return f;
}

bool IsText(const std::vector<uint8_t>& b, const char* text) {
  const size_t n = std::strlen(text);
  return b.size() >= n && std::memcmp(b.data(), text, n) == 0;
}

class Harness {
 public:
  explicit Harness(Reader& in) : in_(in) {}

  void Run() {
    Setup();
    while (in_.More()) Step();
    Disconnect(app_);  // disconnecting leaves nothing behind
  }

 private:
  void Setup() {
    PrepareToRun(app_);
    FormShow(app_);
    const uint8_t a = in_.Byte(), b = in_.Byte();
    state_ = a % 8;
    Settings& s = app_.settings;
    s.ServerIpAddr = kServer;
    s.ServeLocalClock = state_ == 1;
    s.LanOpt = (state_ == 3 || state_ == 4 || state_ == 7) ? 0 : 1;
    s.LogRequests = b & 1;
    static const int kIntervals[] = {0, 5, 10, 60};
    s.NtpIntv = kIntervals[(b >> 1) & 3];
    s.LanAccess = (a >> 5) % 3;
    s.NtpAllow = (a >> 4) & 1 ? "192.168.0.0/16 10.0.0.0/8 2001:db8::/32" : "";
    app_.ApplyAccessSettings();
    if ((a >> 3) & 1 || state_ >= 6) {
      app_.keys.Add(Key(1, NtpKeyType::kMd5, "first-secret"));
      app_.keys.Add(Key(2, NtpKeyType::kSha1, "second-secret"));
      app_.keys.Add(Key(3, NtpKeyType::kAes128Cmac, "0123456789abcdef"));
    }
    if (state_ >= 6) s.ServerKey = 1 + (b >> 3) % 3;
    if (state_ == 5) {
      s.Port = 1;
      Connect(app_);
    } else if (state_ >= 2) {
      s.Port = kNetworkPort;
      Connect(app_);
      if (state_ == 4 || state_ == 7) Deliver(ToVector("Quor Ok"), kServer, 123);
    }
    start_ = fake_.time.Now();
  }

  static std::vector<uint8_t> ToVector(const char* text) { return {text, text + std::strlen(text)}; }

  void Step() {
    switch (in_.Byte() % 8) {
      case 0: case 1: case 2: DatagramStep(); break;
      case 3: {
        const int ticks = 1 + in_.Byte() % 16;
        for (int i = 0; i < ticks; ++i) {
          fake_.time.Advance(0.1);
          ClockMayChange(takenAnswer_, [&] { TickProc(app_); }, "a tick changed the clock before any answer");
        }
        break;
      }
      case 4: Ask(); break;
      case 5: AskServerPosition(app_); break;
      case 6: AnswerStep(); break;
      default: fake_.time.Advance(in_.Byte() * 0.05); break;
    }
  }

  void Ask() {
    if (app_.Network()) {
      SyncNow(app_);
    } else if (app_.Receiver()) {
      app_.client.SendSntpRequest(ClientRole::kReceiver, app_.ServiceSource(), kSendByButton);
    }
  }

  // The last request sent to the server, if any.
  const FakeUdpEndpoint::Sent* LastRequest() const {
    for (auto it = fake_.udp.sent.rbegin(); it != fake_.udp.sent.rend(); ++it) {
      if (it->host == kServer && it->port == 123 && it->bytes.size() >= 48 && (it->bytes[0] & 7) == 3) {
        return &*it;
      }
    }
    return nullptr;
  }

  // A reply to the last request: the server's answer, a copy a forger
  // races it with, or a kiss; all echo the request's transmit time.
  NtpPacket ReplyToLast(uint8_t stratum, const char* id) const {
    NtpPacket p;
    p.Version = 4;
    p.Mode = NtpPacket::kModeServer;
    p.Stratum = stratum;
    std::memcpy(p.ReferenceId, id, 4);
    p.Precision = -20;
    if (const FakeUdpEndpoint::Sent* r = LastRequest()) std::memcpy(p.Originate, r->bytes.data() + 40, 8);
    NtpTimestampEncode(fake_.time.Now(), p.Receive);
    NtpTimestampEncode(fake_.time.Now() + 0.0001, p.Transmit);
    NtpTimestampEncode(fake_.time.Now() - 10, p.Reference);
    return p;
  }

  std::vector<uint8_t> Template(uint8_t which) {
    NtpPacket request;
    request.Version = 4;
    request.Mode = NtpPacket::kModeClient;
    NtpTimestampEncode(fake_.time.Now(), request.Transmit);
    request.Transmit[7] = in_.Byte();
    switch (which % 14) {
      case 0: return Header(request);
      case 1: return Signed(Header(request), *Keys(1));
      case 2: {
        auto b = Header(request);
        const auto f = ExtensionField(0xF323, 28);
        b.insert(b.end(), f.begin(), f.end());
        return b;
      }
      case 3: {
        auto b = Header(request);
        const auto f = ExtensionField(0x0104, 16), g = ExtensionField(0x2005, 32);
        b.insert(b.end(), f.begin(), f.end());
        b.insert(b.end(), g.begin(), g.end());
        return Signed(b, *Keys(2));
      }
      case 4: return ToVector("Quor Conn");
      case 5: return ToVector("Quor Pos");
      case 6: return ToVector("Quor Ok");
      case 7: {
        auto b = ToVector("Quor =\x8e\xf3\x90\x4d\x92\x86=WGS-84=139.0E=35.0N=40.1m=36.7m=8=5");
        b.resize(128, 0);
        return b;
      }
      case 8: return Header(ReplyToLast(1, "GPS\0"));
      case 9: {
        NtpPacket kiss = ReplyToLast(0, "RATE");
        kiss.LeapIndicator = 3;
        return Header(kiss);
      }
      case 10: {
        NtpPacket kiss = ReplyToLast(0, "DENY");
        kiss.LeapIndicator = 3;
        return Header(kiss);
      }
      case 11: {
        auto b = Header(ReplyToLast(1, "GPS\0"));
        b.insert(b.end(), 4, 0);  // a crypto-NAK
        return b;
      }
      case 12: {
        request.Version = 1;
        request.Mode = 0;
        return Header(request);
      }
      default: return in_.Bytes(in_.Byte() * 5u);
    }
  }

  const NtpKey* Keys(uint32_t id) {
    static const NtpKey k1 = Key(1, NtpKeyType::kMd5, "first-secret");
    static const NtpKey k2 = Key(2, NtpKeyType::kSha1, "second-secret");
    return id == 1 ? &k1 : &k2;
  }

  void DatagramStep() {
    std::vector<uint8_t> bytes = Template(in_.Byte());
    const char* from = kSources[in_.Byte() % (sizeof kSources / sizeof kSources[0])];
    const uint8_t portByte = in_.Byte();
    const uint16_t port = portByte % 4 == 0 ? 123 : uint16_t(1024 + portByte);
    for (int n = in_.Byte() % 8; n > 0; --n) {
      const uint8_t at = in_.Byte(), value = in_.Byte();
      if (!bytes.empty()) bytes[at % bytes.size()] = value;
    }
    const uint8_t resize = in_.Byte();
    if (resize != 0 && resize < 0x80) {
      bytes.resize(std::min<size_t>(bytes.size(), resize));
    } else if (resize >= 0x80) {
      const auto more = in_.Bytes(resize & 0x7F);
      bytes.insert(bytes.end(), more.begin(), more.end());
    }
    Deliver(bytes, from, port);
  }

  // The server's answer to the last request, with what the input makes of
  // its claim, signed when the request was unless the input says not to.
  void AnswerStep() {
    const uint8_t a = in_.Byte(), b = in_.Byte();
    static const char* const kKisses[] = {"RATE", "DENY", "RSTR", "INIT"};
    const uint8_t stratum = a % 17;
    NtpPacket p = ReplyToLast(stratum, stratum == 0 ? kKisses[b % 4] : "GPS\0");
    p.LeapIndicator = (a >> 5) == 0 ? 3 : (a >> 5) == 1 ? 1 : 0;
    p.RootDelay[1] = in_.Byte() % 4;
    p.RootDispersion[1] = in_.Byte() % 3;
    p.RootDispersion[2] = in_.Byte();
    const double offset = (int(in_.Byte()) - 128) * 0.5;
    NtpTimestampEncode(fake_.time.Now() + offset, p.Receive);
    NtpTimestampEncode(fake_.time.Now() + offset + 0.0001, p.Transmit);
    fake_.time.Advance(0.01);
    std::vector<uint8_t> bytes = Header(p);
    const NtpKey* key = app_.settings.ServerKey != 0 ? app_.keys.Find(uint32_t(app_.settings.ServerKey)) : nullptr;
    if (key && (b >> 2) % 4 != 0) bytes = Signed(bytes, *key);
    Deliver(bytes, kServer, 123);
  }

  // Whether a datagram is a genuine answer to the awaited request.
  bool Genuine(const std::vector<uint8_t>& bytes, const std::string& from, uint16_t port) const {
    const FakeUdpEndpoint::Sent* r = LastRequest();
    if (!r || !app_.client.SntpReplyAwaited() || port != 123 || bytes.size() < 48) return false;
    if (CanonicalAddress(from) != CanonicalAddress(kServer) || (bytes[0] & 7) != 4) return false;
    if (std::memcmp(bytes.data() + 24, r->bytes.data() + 40, 8) != 0) return false;
    if (app_.settings.ServerKey == 0) return true;
    const NtpKey* key = app_.keys.Find(uint32_t(app_.settings.ServerKey));
    return key && ReplyAuthentic(*key, bytes.data(), bytes.size());
  }

  int ClockChanges() const { return fake_.clock.setCount + fake_.clock.slews + fake_.clock.frequencySets; }

  template <typename F>
  void ClockMayChange(bool may, F&& f, const char* what) {
    const int before = ClockChanges();
    f();
    Require(may || ClockChanges() == before, what);
  }

  void Deliver(const std::vector<uint8_t>& bytes, const std::string& from, uint16_t port) {
    const bool genuine = Genuine(bytes, from, port);
    const bool fromServer = CanonicalAddress(from) == CanonicalAddress(kServer);
    const bool held = app_.client.Held(), denied = app_.client.Denied();
    const bool awaited = app_.client.SntpReplyAwaited();
    const bool opened = app_.Network() && app_.Network()->Opened();
    const std::string position = app_.view.EditStatus + "|" + app_.view.EditLong + "|" + app_.view.EditNumMsg;
    const size_t sentBefore = fake_.udp.sent.size();
    ClockMayChange(genuine, [&] { fake_.udp.Deliver(bytes, from, port); },
                   "a datagram that is no genuine answer changed the clock");
    if (genuine) takenAnswer_ = true;
    if (!genuine) {
      Require(app_.client.Held() == held && app_.client.Denied() == denied,
              "a forged reply or kiss held the client back");
      Require(!awaited || app_.client.SntpReplyAwaited(), "a forged reply ended the wait for the answer");
    }
    if (!fromServer) {
      Require(!app_.Network() || app_.Network()->Opened() == opened, "a \"Quor Ok\" not from the server was taken");
      Require(position == app_.view.EditStatus + "|" + app_.view.EditLong + "|" + app_.view.EditNumMsg,
              "a position answer not from the server was shown");
    }
    CheckAnswers(bytes, from, port, sentBefore);
  }

  void CheckAnswers(const std::vector<uint8_t>& bytes, const std::string& from, uint16_t port,
                    size_t sentBefore) {
    const bool handshakeAnswer = IsText(bytes, "Quor Ok") && CanonicalAddress(from) == CanonicalAddress(kServer);
    const bool ntp = IsNtpPacketSize(bytes.size()) && !IsText(bytes, "Quor");
    const bool request = ntp && ((bytes[0] & 7) == 3 || (bytes[0] & 0x3F) == 0x08);
    const std::optional<IpAddress> source = ParseIpAddress(from);
    const bool loopback = source && IsLoopback(*source);
    size_t answered = 0;
    for (size_t i = sentBefore; i < fake_.udp.sent.size(); ++i) {
      const FakeUdpEndpoint::Sent& s = fake_.udp.sent[i];
      // The handshake's answer lets the client ask the server at once.
      if (handshakeAnswer && s.host == kServer && s.port == 123) continue;
      Require(s.host == from, "something was sent to another than the asker");
      if (ntp) Require(request, "a reply, a kiss or a malformed packet was answered");
      if (ntp) Require(s.port == port, "an SNTP answer went to another port");
      if (ntp) CheckClaim(s.bytes, bytes);
      if (s.bytes.size() == kPositionAnswerSize && IsText(bytes, "Quor")) {
        if (!loopback) positionBytes_ += s.bytes.size();
        continue;
      }
      answered += s.bytes.size();
    }
    Require(answered <= bytes.size(), "an answer larger than its request");
    const double budget = LanProtocolServer::kLimits.largerBurstBytes +
                          LanProtocolServer::kLimits.largerBytesPerSecond * (fake_.time.Now() - start_ + 1e-6);
    Require(double(positionBytes_) <= budget + 1, "position answers beyond their budget");
  }

  // What an SNTP answer claims, against the state of the program.
  void CheckClaim(const std::vector<uint8_t>& answer, const std::vector<uint8_t>& request) {
    const std::optional<NtpPacket> p = NtpPacket::Parse(answer.data(), answer.size());
    Require(p.has_value() && p->Mode == NtpPacket::kModeServer, "an SNTP answer that is not a reply");
    Require(std::memcmp(p->Originate, request.data() + 40, 8) == 0, "an answer without the request's origin");
    if (p->Stratum == 0) {
      Require(p->LeapIndicator == 3, "stratum 0 claimed as synchronised");
      if (std::memcmp(p->ReferenceId, "RATE", 4) == 0) {
        Require(std::memcmp(p->Transmit, request.data() + 40, 8) == 0 &&
                    std::memcmp(p->Receive, request.data() + 40, 8) == 0,
                "a RATE kiss tells a time");
      }
      return;
    }
    Require(p->LeapIndicator != 3, "a stratum claimed while unsynchronised");
    Require(p->Stratum <= 15, "a stratum past 15 served");
    const ClockState& state = app_.discipline.State();
    if (p->Stratum == 1) {
      Require(app_.Receiver() != nullptr && std::memcmp(p->ReferenceId, "GPS\0", 4) == 0,
              "stratum 1 without a receiver");
      return;
    }
    if (std::memcmp(p->ReferenceId, "LOCL", 4) == 0) {
      Require(p->Stratum == NtpPacket::kLocalClockStratum && app_.settings.ServeLocalClock == 1,
              "the local clock served unasked");
      return;
    }
    Require(app_.Network() != nullptr && state.onReference && state.source == ClockSource::kServer,
            "a server's time served without keeping it");
    Require(p->Stratum == state.upstream.stratum + 1, "not one stratum below the server");
    Require(std::memcmp(p->ReferenceId, state.upstream.address, 4) == 0, "another reference id than the server's");
    const uint32_t dispersion = uint32_t(p->RootDispersion[0]) << 24 | uint32_t(p->RootDispersion[1]) << 16 |
                                uint32_t(p->RootDispersion[2]) << 8 | p->RootDispersion[3];
    Require(dispersion / 65536.0 + 1.0 / 65536 >= state.upstream.rootDispersion,
            "a root dispersion better than the server's");
  }

  Reader& in_;
  FakePlatform fake_{ReceiverTimeToNtpSeconds(2025, 12, 29, 3, 3, 0)};
  App app_{fake_.platform};
  int state_ = 0;
  double start_ = 0;
  bool takenAnswer_ = false;
  size_t positionBytes_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Reader in(data, size);
  Harness(in).Run();
  return 0;
}

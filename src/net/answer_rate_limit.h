#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

#include "common/ip_address.h"

// How many answers a source may draw. Each address has a leaky bucket that
// holds `burst` answers and refills at `perSecond`; a flooding address
// empties only its own, so its neighbours keep their answers. The answers an
// address draws also come from its prefix's bucket (/24 for IPv4, /56 for
// IPv6), a much larger cap that only a prefix full of flooding addresses
// reaches; requests an address's own bucket refuses never reach it.
//
// Both tables are kept up to a bound; a new entry takes the place of the one
// heard from least recently, so a flood from forged sources can neither grow
// them nor shut a real client out (a forgotten source starts with a full
// bucket). Answers larger than their request also draw their bytes from one
// budget for all sources, which bounds what forged sources can make this
// server send in all.
class AnswerRateLimit {
 public:
  struct Limits {
    double perSecond;        // per address
    double burst;
    double prefixPerSecond;  // per prefix, of the answers its addresses draw
    double prefixBurst;
    size_t maxEntries;       // addresses kept, and prefixes kept
    // Bytes a second, and the most held, of answers larger than their request.
    double largerBytesPerSecond = 0;
    double largerBurstBytes = 0;
  };
  enum class Verdict {
    kAnswer,
    // Over its limit, and the bucket that refused has had no kiss in the
    // last second.
    kKiss,
    kDrop,
  };

  explicit AnswerRateLimit(const Limits& limits) : l_(limits), budget_(limits.largerBurstBytes) {}

  // The verdict on answering `address` at `now` (seconds, any origin) with
  // `answerBytes` for a request of `requestBytes`; an answer is taken from
  // the address's and the prefix's bucket (and from the budget when larger
  // than the request).
  Verdict Allow(const IpAddress& address, double now, size_t requestBytes = 0,
                size_t answerBytes = 0);

  size_t Addresses() const { return addresses_.Size(); }
  size_t Prefixes() const { return prefixes_.Size(); }

 private:
  struct Key {
    uint64_t high = 0, low = 0;
    bool v6 = false;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<uint64_t>()((k.high * 0x9E3779B97F4A7C15ull ^ k.low) + k.v6); }
  };
  struct Bucket {
    double tokens;
    double last;
    double lastKiss;
  };
  // Buckets by key, the least recently heard from dropped when full.
  class Table {
   public:
    explicit Table(size_t most) : most_(most) {}
    Bucket& Find(const Key& key, double burst, double now);
    size_t Size() const { return buckets_.size(); }

   private:
    struct Entry {
      Bucket bucket;
      std::list<Key>::iterator age;  // its place in recent_
    };
    size_t most_;
    std::unordered_map<Key, Entry, KeyHash> buckets_;
    std::list<Key> recent_;  // most recently heard first
  };

  static Key AddressKey(const IpAddress& a);
  static Key PrefixKey(const IpAddress& a);
  // Refills the bucket to `now`; true when it holds an answer.
  static bool Holds(Bucket& b, double now, double rate, double burst);
  // The verdict when the bucket is empty: a kiss at most once a second.
  static Verdict Refuse(Bucket& b, double now);

  Limits l_;
  double budget_;
  double budgetLast_ = 0;
  bool budgetStarted_ = false;
  Table addresses_{l_.maxEntries};
  Table prefixes_{l_.maxEntries};
};

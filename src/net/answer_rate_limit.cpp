/*
 * Limits answers per source with token buckets kept in two bounded tables, one by address and one
 * by prefix, plus one shared byte budget for answers larger than their request. Allow checks the
 * address bucket, then the prefix bucket, then the budget.
 */
#include "net/answer_rate_limit.h"

#include <algorithm>

AnswerRateLimit::Bucket& AnswerRateLimit::Table::Find(const Key& key, double burst, double now) {
  auto it = buckets_.find(key);
  if (it != buckets_.end()) {
    // Moving the key to the front of recent_ marks it as heard from most recently, which leaves
    // the back as the one to evict.
    recent_.splice(recent_.begin(), recent_, it->second.age);
    return it->second.bucket;
  }
  if (buckets_.size() >= most_ && !recent_.empty()) {
    buckets_.erase(recent_.back());
    recent_.pop_back();
  }
  recent_.push_front(key);
  // A new bucket starts full, with lastKiss so far back that its first refusal is a kiss.
  return buckets_.emplace(key, Entry{Bucket{burst, now, -1e300}, recent_.begin()}).first->second.bucket;
}

AnswerRateLimit::Key AnswerRateLimit::AddressKey(const IpAddress& a) {
  Key key;
  key.v6 = a.v6;
  for (size_t i = 0; i < 8; ++i) key.high = key.high << 8 | a.bytes[i];
  for (size_t i = 8; i < 16; ++i) key.low = key.low << 8 | a.bytes[i];
  return key;
}

AnswerRateLimit::Key AnswerRateLimit::PrefixKey(const IpAddress& a) {
  Key key;
  key.v6 = a.v6;
  // Keeps the first 3 bytes for IPv4 and the first 7 for IPv6 (the /24 and /56), so every address
  // in a prefix shares one key.
  const int bytes = a.v6 ? 7 : 3;
  for (int i = 0; i < bytes; ++i) key.high = key.high << 8 | a.bytes[i];
  return key;
}

bool AnswerRateLimit::Holds(Bucket& b, double now, double rate, double burst) {
  // A clock that went back refills nothing.
  b.tokens = std::min(burst, b.tokens + std::max(0.0, now - b.last) * rate);
  b.last = now;
  return b.tokens >= 1.0;
}

AnswerRateLimit::Verdict AnswerRateLimit::Refuse(Bucket& b, double now) {
  if (now - b.lastKiss >= 1.0 || now < b.lastKiss) {
    b.lastKiss = now;
    return Verdict::kKiss;
  }
  return Verdict::kDrop;
}

AnswerRateLimit::Verdict AnswerRateLimit::Allow(const IpAddress& address, double now,
                                                size_t requestBytes, size_t answerBytes) {
  Bucket& own = addresses_.Find(AddressKey(address), l_.burst, now);
  if (!Holds(own, now, l_.perSecond, l_.burst)) return Refuse(own, now);
  Bucket& prefix = prefixes_.Find(PrefixKey(address), l_.prefixBurst, now);
  if (!Holds(prefix, now, l_.prefixPerSecond, l_.prefixBurst)) return Refuse(prefix, now);
  if (answerBytes > requestBytes) {
    if (!budgetStarted_) {
      budgetStarted_ = true;
      budgetLast_ = now;
    }
    budget_ = std::min(l_.largerBurstBytes,
                       budget_ + std::max(0.0, now - budgetLast_) * l_.largerBytesPerSecond);
    budgetLast_ = now;
    if (budget_ < double(answerBytes)) return Verdict::kDrop;
    budget_ -= double(answerBytes);
  }
  // Tokens are taken only here, after every check passed, so a refused or dropped request costs
  // neither bucket.
  own.tokens -= 1.0;
  prefix.tokens -= 1.0;
  return Verdict::kAnswer;
}

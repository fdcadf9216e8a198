#include "service/wait_sync.h"

#include <time.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/qt/status_socket.h"

namespace {

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Try {
  bool synchronised = false;
  std::string told;  // what this try found, for its line
  std::string why;   // why not synchronised
};

Try Ask(const WaitSyncOptions& options) {
  Try t;
  std::string answer, reason;
  if (!QueryStatus(StatusSocketPath(), StatusRequest{false, true}, 3000, answer, reason)) {
    t.why = "no Quor answers (" + reason + ")";
    t.told = t.why;
    return t;
  }
  const QJsonObject j = QJsonDocument::fromJson(QByteArray::fromStdString(answer)).object();
  const bool synchronised = j.value("synchronised").toBool(false);
  const QJsonValue offset = j.value("last_offset");
  t.told = "refid: " + j.value("reference_id").toString().toStdString() +
           ", synchronised: " + (synchronised ? "yes" : "no");
  if (offset.isDouble()) {
    char text[64];
    std::snprintf(text, sizeof text, ", offset: %+.9f", offset.toDouble());
    t.told += text;
  }
  if (!synchronised) {
    t.why = j.value("not_synchronised_reason").toString().toStdString();
    if (t.why.empty()) t.why = "not synchronised";
    t.told += " (" + t.why + ")";
    return t;
  }
  if (options.withinMs) {
    if (!offset.isDouble() || !(std::fabs(offset.toDouble()) * 1000.0 <= *options.withinMs)) {
      char text[96];
      std::snprintf(text, sizeof text, "the last offset is not within %g ms", *options.withinMs);
      t.why = text;
      return t;
    }
  }
  t.synchronised = true;
  return t;
}

}  // namespace

int WaitSync(const WaitSyncOptions& options) {
  const double start = MonotonicSeconds();
  for (int n = 1;; ++n) {
    const Try t = Ask(options);
    std::printf("try: %d, %s\n", n, t.told.c_str());
    std::fflush(stdout);
    if (t.synchronised) return 0;
    const double left = options.timeoutSeconds ? *options.timeoutSeconds - (MonotonicSeconds() - start) : 1.0;
    if (left <= 0) {
      std::fprintf(stderr, "quor: not synchronised within %g seconds: %s\n", *options.timeoutSeconds,
                   t.why.c_str());
      return 1;
    }
    // Rounded up, so the last wait reaches the limit and one last try follows.
    QThread::msleep(static_cast<unsigned long>(std::ceil(std::min(left, 1.0) * 1000.0)));
  }
}

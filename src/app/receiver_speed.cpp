/*
 * Joins the SpeedHunt kept in a ReceiverSession to the serial port, the link's sentence buffer and
 * the user. StartSpeedHunt begins a hunt at the speed the port opened with. On the tick,
 * TickSpeedHunt moves the port to the next speed once the current one has had its time.
 * HuntOnRecords passes each batch of newly completed records to the hunt. When a different speed
 * is proven, it announces that speed and writes its table index into the running settings.
 * TellLinePace separately reports a link that has taken up its measured pace.
 */
#include "app/receiver_speed.h"

#include <optional>
#include <string_view>

#include "app/receiver_session.h"
#include "app/serial_line_for.h"
#include "common/log_sink.h"
#include "common/status_sink.h"
#include "common/text_format.h"
#include "settings/settings.h"
#include "timebase/counter_scale.h"

void StartSpeedHunt(ReceiverSession& s, const SerialLine& line) { s.speedHunt.Start(line.baud); }

void HuntOnRecords(const SpeedHuntDeps& d, ReceiverSession& s, size_t textBefore, const CounterCapture* arrival) {
  SpeedHunt& hunt = s.speedHunt;
  if (!hunt.Hunting()) return;
  // Bytes captured before the last speed change were read at the previous speed, so their records
  // must not count for the current one. A null arrival skips this test.
  if (arrival != nullptr && hunt.ReadBeforeChange(arrival->counter)) return;
  const std::string& text = s.link.sentenceBuffer.Text();
  // Nothing was appended past textBefore, so there are no new records to judge.
  if (textBefore >= text.size()) return;
  if (!hunt.Take(std::string_view(text).substr(textBefore)) || !hunt.FoundOtherSpeed()) return;
  const std::string found = StrPrintf("%ubpsで受信しました", static_cast<unsigned>(hunt.Speed()));
  d.status.ShowStatus(found);
  d.log.LogWithPcTime(found);
  // Every entry of SpeedHunt::kSpeeds is in the stored table (57600, for example, gives index 13).
  // A speed missing from it gives -1 and is only announced.
  if (const int32_t index = BaudIndexOf(hunt.Speed()); index >= 0) {
    d.settings.serial.boudRate = index;
  }
}

void TellLinePace(const SpeedHuntDeps& d, ReceiverSession& s) {
  const std::optional<ReceiverLink::PaceTaken> pace = s.link.TakePaceNews();
  // A missing report, or a character time of zero or below, is dropped before the division.
  if (!pace || pace->characterTime <= 0) return;
  const double perSecond = 1.0 / pace->characterTime;
  // The speed quoted is the configured one, rebuilt from the settings, not one read back from the
  // port.
  const unsigned baud = SerialLineFor(d.settings.serial, d.settings.Port).baud;
  d.log.LogWithPcTime(StrPrintf("受信データは設定の通信速度(%ubps)より速く届きます(約%.0f文字/秒)。通信速度の設定はこの受信機には効きません",
                                baud, perSecond));
}

void TickSpeedHunt(const SpeedHuntDeps& d, ReceiverSession& s) {
  SpeedHunt& hunt = s.speedHunt;
  if (!hunt.Tick()) return;
  SerialLine line = SerialLineFor(d.settings.serial, d.settings.Port);
  // A speed the device refuses is passed over; a port that takes none ends
  // the hunt.
  for (size_t tries = 0; tries < SpeedHunt::kSpeeds.size() + 1; ++tries) {
    // Next stamps the change with the counter now, so HuntOnRecords can set aside records of bytes
    // read earlier. The loop allows kSpeeds.size()+1 tries, as many as order_ can hold.
    line.baud = hunt.Next(d.counterScale.Now());
    if (d.port.SetSpeed(line.baud)) {
      // Once the port has taken the speed, the link gets the matching character time and begins
      // assembling records afresh.
      s.link.SetCharacterTime(CharacterSeconds(line));
      s.link.RestartAssembly();
      return;
    }
  }
  // Every try was refused, so the hunt ends without a find.
  hunt.Stop();
}

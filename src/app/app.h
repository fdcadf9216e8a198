#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/controls.h"
#include "app/event_log.h"
#include "app/main_network_view.h"
#include "app/main_view.h"
#include "app/network_reports.h"
#include "app/receiver_session.h"
#include "app/receiver_speed.h"
#include "app/test_dialog_model.h"
#include "common/log_sink.h"
#include "common/status_sink.h"
#include "timebase/counter_scale.h"
#include "timebase/served_time_reference.h"
#include "net/access_rules.h"
#include "net/lan_protocol_server.h"
#include "net/network_session.h"
#include "net/ntp_keys.h"
#include "net/service_claim.h"
#include "net/sntp_server.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "settings/settings_persistence.h"
#include "timekeeping/burst_delay.h"
#include "app/step_question_box.h"
#include "timekeeping/clock_discipline.h"
#include "timekeeping/time_keeping_links.h"
#include "timekeeping/error_history.h"
#include "timekeeping/leap_second_schedule.h"
#include "timekeeping/time_jump_watch.h"

// The state of the 100 ms tick, and of a "同期" it is to carry out.
struct TickState {
  bool ClockSetPending = false;
  LocalTimeRecord SyncPressTime;  // when "同期" was pressed offline
  uint32_t SyncPressCount = 0;    // the counter then
  // The running tick's repeating timer (0: not running), and the ticks run
  // so far, so hooks after each timer can tell a tick from other timers.
  Timers::Id Timer = 0;
  uint64_t Count = 0;
};

// The composition root: owns the subsystems and the view models, and routes
// events between them. Everything runs on the main thread.
class App : public LogSink,
            public StatusSink,
            public TestDialogRows,
            public SerialEventSink,
            public UdpEventSink {
 public:
  explicit App(Platform& platform);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Platform& platform;
  Settings settings;
  // What reading the stored settings at the start found wrong; logged at
  // the first showing.
  SettingsLoadReport settingsLoad;
  MainView view;
  // The part of it a network connection fills.
  MainNetworkView networkView{view};
  EventLog log;
  TickState tick;
  CounterScale counterScale;
  ServedTimeReference servedReference;
  BurstDelay burstDelay;
  StepQuestionBox stepQuestions;  // the discipline's questions, as message boxes
  ClockDiscipline discipline;
  AccessRules access;
  ErrorHistory errorHistory;  // the discipline's measurements, for the error graph
  // Suspends and clock settings by others, seen at each tick, edge, read
  // and time request.
  TimeJumpWatch jumpWatch;
  // The leap seconds the system's list announces.
  LeapSecondSchedule leapSeconds;
  // The shared keys of the key file `KeyFile`, for the server and the client.
  NtpKeyTable keys;
  // What the SNTP server and client report, in words where they are shown.
  NetworkReports reports;
  SntpServer server;
  LanProtocolServer lanServer;
  // The SNTP client of `ServerIpAddr`, for whichever connection there is.
  SntpClient client;
  // The connection: none (offline), to a receiver, or to a time server.
  // Connecting creates its session, disconnecting destroys it.
  std::variant<std::monostate, ReceiverSession, NetworkSession> connection;
  // Network mode connecting again by itself after a silent server.
  Reconnection reconnect;
  bool Connected() const { return connection.index() != 0; }
  ReceiverSession* Receiver() { return std::get_if<ReceiverSession>(&connection); }
  const ReceiverSession* Receiver() const { return std::get_if<ReceiverSession>(&connection); }
  NetworkSession* Network() { return std::get_if<NetworkSession>(&connection); }
  const NetworkSession* Network() const { return std::get_if<NetworkSession>(&connection); }
  void Disconnected() { connection.emplace<std::monostate>(); }
  // What the hunt for the receiver's line speed works with.
  SpeedHuntDeps SpeedHuntWiring() { return {settings, platform.serialPort, counterScale, *this, *this}; }
  // A network connection ends without the user (the server stayed silent,
  // or its name could not be looked up): offline, with `statusText` shown.
  void DropNetworkConnection(const std::string& statusText) {
    Disconnected();
    ShowStatus(statusText);
  }
  // Asks the time server as soon as the connection allows (network mode);
  // `tag` as for a send (kSendByButton: a failed lookup shows a message box).
  void AskServerNow(int tag) {
    if (NetworkSession* n = Network()) n->AskNow(tag);
  }

  // The last setting of the PC clock, for the status report.
  std::optional<ClockStep> lastClockStep;
  // Port 123 is bound and served; else why not, in words (empty: not tried
  // yet).
  bool timeServiceBound = false;
  std::string timeServiceFault;

  bool FirstShowPending = false;
  bool NetworkAvailable = false;
  std::string OwnIpAddress = "0.0.0.0";
  // Every address of the PC's interfaces, IPv4 and IPv6.
  std::vector<OwnAddress> ownAddresses;
  // The PC's own addresses that a server address may not be (loopback
  // aside, as the shown own address is), and whether `server` is one.
  std::vector<std::string> OwnServerAddresses() const;
  bool IsOwnServerAddress(const std::string& server) const;

  // Takes the access settings (and the PC's own networks) into the rules
  // the servers follow.
  void ApplyAccessSettings();

  // LogSink: the log window always, the log file when logging is on.
  void LogLine(const std::string& text) override;
  void LogWithPcTime(const std::string& message) override;

  // The test dialog of the receiver connection; null without one.
  TestDialogModel* TestDialog() { return Receiver() ? &Receiver()->testDialog : nullptr; }
  const TestDialogModel* TestDialog() const { return Receiver() ? &Receiver()->testDialog : nullptr; }
  // TestDialogRows: the rows of that dialog while it is shown.
  bool TestDialogShown() const override { return TestDialog() && TestDialog()->TestDialogShown; }
  void AddTestDialogRow(const std::string& row) override {
    if (TestDialogModel* m = TestDialog()) m->AddRow(row);
  }

  // StatusSink: the main window's status bar.
  void ShowStatus(const std::string& text) override { view.StatusBar = text; }

  // SerialEventSink: the open receiver port's events, on the main thread.
  void OnDsrChange(const EdgeCapture& edge) override;
  void OnBytes(const uint8_t* data, size_t size, const CounterCapture* arrival) override;
  using SerialEventSink::OnBytes;
  void OnBytesDropped(uint64_t dropped) override;
  void OnNoModemLines() override;
  void OnPortLost(const std::string& reason) override;

  // UdpEventSink: the datagrams of port 123, on the main thread.
  void OnDatagram(const UdpDatagram& datagram) override;
  void OnHostLookupFailed(const std::string& host, int tag) override;

  // Looks whether time jumped under the program since the last look; if so
  // tells it once and drops everything from before it: the receiver's edge
  // reference, labels and the second under way, and the PC clock's check,
  // which is made again at once (in network mode the server is asked now).
  void LookForTimeJump();

  // Where the time served now comes from, and what a reply claims of it.
  TimeSource ServiceSource() const;
  ServiceClaim ServiceClaimNow() const;
  // What the main window's controls offer now, from the subsystems' facts.
  ControlFacts Facts() const;
  MainControls Controls() const { return ControlsFor(Facts()); }

  // What the main window shows of the receiver, for a position answer;
  // nullopt when there is no receiver connection.
  std::optional<PositionFields> ShownPosition() const;

};

// What the receiver connection's time keeping works with: the program's
// settings, clocks and discipline, the session's configuration and its
// presenter.
TimeKeepingLinks TimeKeepingLinksOf(App& app, ReceiverSession& session);

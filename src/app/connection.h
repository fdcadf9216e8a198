#pragma once

class App;

// "接続(&G)": connects to the receiver on the chosen COM port, or to the
// network; nothing when connected already. Network mode no longer connects
// again by itself: the user has taken over.
void Connect(App& app);

// "切断(&G)": ends the connection; nothing when offline. Network mode no
// longer connects again by itself.
void Disconnect(App& app);

// "同期": asks for a clock setting (offline: to the nearest whole minute at
// the next tick; with a receiver: from the receiver at the next second); in
// network mode asks the time server at once.
void SyncNow(App& app);

// "ﾓﾆﾀｰ": asks the own-protocol server for its position (network mode).
void AskServerPosition(App& app);

// Network mode connects again by itself (after a silent server): the
// server's kisses still hold, and the server is asked once it is open.
void ConnectNetworkAgain(App& app);

// Closes the receiver port and ends its session.
void CloseReceiverPort(App& app);

#pragma once

// Whether standard error is the journal's stream: systemd names it in
// $JOURNAL_STREAM ("device:inode"), which must be the descriptor's own, so
// that a child whose standard error was redirected is not fooled by the
// inherited variable.
bool StderrIsJournal();

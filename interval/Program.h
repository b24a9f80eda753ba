#pragma once

namespace interval {

// Program block of the interval edition, up to the message loop: data
// module, main window (settings, databases), the interval-type dialog and,
// when the databases are open, the maximised main window. False when the
// program must end without a message loop (start-up failed or an error was
// shown).
bool StartIntervalMonitor();

// Releases what StartIntervalMonitor created.
void FinishIntervalMonitor();

}  // namespace interval

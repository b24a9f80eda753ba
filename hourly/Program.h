#pragma once

namespace hourly {

// Program block of the hourly monitor, up to the message loop: data module,
// main window (settings, databases) and, when the databases are open, the
// dialogs and the maximised main window. False when the program must end
// without a message loop (start-up failed or an error was shown).
bool StartHourlyMonitor();

// Releases what StartHourlyMonitor created.
void FinishHourlyMonitor();

// The dialogs of the program, each created once over the main window, and
// their release.
void CreateHourlyDialogs();
void DestroyHourlyDialogs();

}  // namespace hourly

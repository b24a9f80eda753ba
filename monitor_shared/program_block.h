#pragma once

#include <QString>
#include <functional>

// The steps of a monitor's program block that both editions take alike.
namespace monitor {

// The start up to the message loop: the application's name, Qt's Russian
// translations, the messages of the workbook routines in message boxes, the data module, then
// `makeMainWindow` (the main window's creation loads the settings and logs on
// to the databases). An error raised meanwhile (a settings value that cannot
// be read) is shown. False when the program must end without a message loop:
// after an error, or when `startupFailed` says the databases could not be
// opened; `finish` has then released what was made.
bool StartMonitor(const QString& applicationName, const std::function<void()>& makeMainWindow,
                  const std::function<bool()>& startupFailed, const std::function<void()>& finish);

// The end, after the edition has released its windows and dialogs: the data
// module and the message sink.
void FinishMonitor();

}  // namespace monitor

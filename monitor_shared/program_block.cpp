/*
 * Starts and ends a monitor program around the global data module. StartMonitor sets up the
 * application, creates DM and the main window, and on any failure calls `finish` and returns
 * false. FinishMonitor deletes DM and clears the workbook message sink.
 */
#include "program_block.h"

#include <QApplication>

#include "common/core/u_excel.h"
#include "common/u_dm.h"
#include "platform/application.h"
#include "platform/messages.h"

using namespace common;

namespace monitor {

bool StartMonitor(const QString& applicationName, const std::function<void()>& makeMainWindow,
                  const std::function<bool()>& startupFailed, const std::function<void()>& finish) {
    QApplication::setApplicationName(applicationName);
    platform::LoadQtTranslations();
    SetExcelMessageSink([](const QString& text) { platform::ShowMessage(text); });
    try {
        DM = new TDM();
        makeMainWindow();
    } catch (const std::exception& e) {
        // A settings value that cannot be read ends the start-up cleanly.
        platform::ShowApplicationErrorAndWait(e);
        finish();
        return false;
    }
    // Asked only after makeMainWindow returned normally, since a thrown error has already ended
    // start-up above.
    if (startupFailed()) {
        finish();
        return false;
    }
    return true;
}

void FinishMonitor() {
    delete DM;
    // Reset so that a second call deletes a null pointer, which does nothing.
    DM = nullptr;
    SetExcelMessageSink({});
}

}  // namespace monitor

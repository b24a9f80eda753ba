#include "Program.h"

#include <QApplication>

#include "Main.h"
#include "common/u_dm.h"
#include "platform/messages.h"

bool StartHourlyMonitor() {
    QApplication::setApplicationName(QStringLiteral("Квадрол"));
    QApplication::setApplicationDisplayName(QStringLiteral("Квадрол"));
    try {
        DM = new TDM();
        new TMainForm();
    } catch (const std::exception& e) {
        // A settings value that cannot be read ends the start-up cleanly.
        platform::ShowApplicationError(e);
        FinishHourlyMonitor();
        return false;
    }
    if (StartupFailed) {
        FinishHourlyMonitor();
        return false;
    }
    MainForm->showMaximized();
    return true;
}

void FinishHourlyMonitor() {
    delete MainForm;
    MainForm = nullptr;
    delete DM;
    DM = nullptr;
}

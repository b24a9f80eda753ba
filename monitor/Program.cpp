#include "Program.h"

#include <QApplication>
#include <QScreen>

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
    // Without a window manager "maximised" means nothing: take the screen.
    if (QScreen* screen = MainForm->screen()) {
        MainForm->setGeometry(screen->availableGeometry());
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

#include "Program.h"

#include <QApplication>

#include "Main.h"
#include "common/u_dm.h"
#include "dialogs/editor_dialogs.h"
#include "platform/messages.h"
#include "u_sel_int.h"

namespace interval {

namespace {

void DestroyDialogs() {
    DestroyEditorDialogs();
    delete f_sel_int;
    f_sel_int = nullptr;
}

}  // namespace

bool StartIntervalMonitor() {
    // The application's title. It is not set as the display name, which would
    // be appended to the main window's caption of one-minute intervals.
    QApplication::setApplicationName(QStringLiteral("Квадрол по трехминутным интервалам"));
    try {
        DM = new TDM();
        new TMainForm();
        f_sel_int = new Tf_sel_int(MainForm);
    } catch (const std::exception& e) {
        // A settings value that cannot be read ends the start-up cleanly.
        platform::ShowApplicationError(e);
        FinishIntervalMonitor();
        return false;
    }
    if (StartupFailed) {
        FinishIntervalMonitor();
        return false;
    }
    CreateEditorDialogs(MainForm);
    MainForm->ShowMaximizedOnScreen();
    return true;
}

void FinishIntervalMonitor() {
    DestroyDialogs();
    delete MainForm;
    MainForm = nullptr;
    delete DM;
    DM = nullptr;
}

}  // namespace interval

#include "Program.h"

#include <QApplication>

#include "Main.h"
#include "common/u_dm.h"
#include "common/u_excel.h"
#include "dialogs/editor_dialogs.h"
#include "dialogs/u_limits.h"
#include "dialogs/u_settings.h"
#include "platform/messages.h"

namespace hourly {

namespace {

// The dialogs, each created once, in the order the program has always made them.
void CreateDialogs() {
    f_limits = new Tf_limits(MainForm);
    f_settings = new Tf_settings(MainForm);
    CreateEditorDialogs(MainForm);
}

void DestroyDialogs() {
    DestroyEditorDialogs();
    delete f_settings;
    f_settings = nullptr;
    delete f_limits;
    f_limits = nullptr;
}

}  // namespace

bool StartHourlyMonitor() {
    QApplication::setApplicationName(QStringLiteral("Квадрол"));
    SetExcelMessageSink([](const QString& text) { platform::ShowMessage(text); });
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
    CreateDialogs();
    MainForm->ShowMaximizedOnScreen();
    return true;
}

void FinishHourlyMonitor() {
    DestroyDialogs();
    delete MainForm;
    MainForm = nullptr;
    delete DM;
    DM = nullptr;
    SetExcelMessageSink({});
}

}  // namespace hourly

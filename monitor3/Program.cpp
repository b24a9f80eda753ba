#include "Program.h"

#include "Main.h"
#include "dialogs/editor_dialogs.h"
#include "monitor_shared/program_block.h"
#include "u_sel_int.h"

namespace interval {

namespace {

void DestroyDialogs() {
    DestroySharedDialogs();
    delete f_sel_int;
    f_sel_int = nullptr;
}

}  // namespace

bool StartIntervalMonitor() {
    // The application's title. It is not set as the display name, which would
    // be appended to the main window's caption of one-minute intervals.
    const auto makeForms = [] {
        new TMainForm();
        f_sel_int = new Tf_sel_int(MainForm);
    };
    if (!monitor::StartMonitor(
            QStringLiteral("Квадрол по трехминутным интервалам"), makeForms,
            [] { return StartupFailed; }, FinishIntervalMonitor)) {
        return false;
    }
    CreateSharedDialogs(MainForm);
    MainForm->ShowMaximizedOnScreen();
    return true;
}

void FinishIntervalMonitor() {
    DestroyDialogs();
    delete MainForm;
    MainForm = nullptr;
    monitor::FinishMonitor();
}

}  // namespace interval

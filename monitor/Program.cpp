/*
 * Starts and ends the hourly monitor. StartMonitor builds the main window and checks
 * StartupFailed; only on success are the dialogs created with MainForm as their parent and the
 * window shown maximised. Finishing destroys the dialogs before the main window.
 */
#include "Program.h"

#include "Main.h"
#include "dialogs/editor_dialogs.h"
#include "dialogs/u_settings.h"
#include "monitor_shared/program_block.h"

namespace hourly {

namespace {

// The dialogs, each created once.
void CreateDialogs() {
    f_settings = new Tf_settings(MainForm);
    CreateSharedDialogs(MainForm);
}

void DestroyDialogs() {
    DestroySharedDialogs();
    delete f_settings;
    f_settings = nullptr;
}

}  // namespace

bool StartHourlyMonitor() {
    if (!monitor::StartMonitor(
            QStringLiteral("Квадрол"), [] { new TMainForm(); }, [] { return StartupFailed; },
            FinishHourlyMonitor)) {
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
    monitor::FinishMonitor();
}

}  // namespace hourly

#include "Program.h"

#include "Main.h"
#include "dialogs/editor_dialogs.h"
#include "dialogs/u_limits.h"
#include "monitor_shared/About.h"
#include "monitor_shared/program_block.h"
#include "u_lines_param.h"
#include "u_sel_int.h"
#include "u_settings.h"

using namespace dialogs;

namespace interval {

namespace {

// The dialogs, each created once, in the order the program has always made
// them.
void CreateDialogs() {
    f_lines_param = new Tf_lines_param(MainForm);
    AboutBox = new monitor::TAboutBox(QStringLiteral("About"), QStringLiteral("Квадрол"), MainForm);
    f_limits = new Tf_limits(MainForm);
    f_settings = new Tf_settings(MainForm);
    CreateEditorDialogs(MainForm);
}

void DestroyDialogs() {
    DestroyEditorDialogs();
    delete f_settings;
    f_settings = nullptr;
    IndicatorArray.clear();
    delete f_limits;
    f_limits = nullptr;
    delete AboutBox;
    AboutBox = nullptr;
    delete f_lines_param;
    f_lines_param = nullptr;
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
    CreateDialogs();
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

/*
 * Creates and releases the hourly monitor's program-wide objects. StartHourlyMonitor hands the
 * shared start-up three things: the main window's construction, the StartupFailed check and
 * FinishHourlyMonitor as its clean-up. Only after a successful start does it create the dialogs,
 * each parented to MainForm, and show the main window maximised. DestroyHourlyDialogs deletes them
 * in reverse creation order and nulls each pointer.
 */
#include "Program.h"

#include "Main.h"
#include "common/core/u_excel.h"
#include "dialogs/u_incl.h"
#include "dialogs/u_limits.h"
#include "dialogs/u_objects.h"
#include "dialogs/u_prop_fider.h"
#include "hourly/u_lines_param.h"
#include "hourly/u_running_row.h"
#include "hourly/u_settings.h"
#include "hourly/u_temperature.h"
#include "monitor_shared/About.h"
#include "monitor_shared/program_block.h"

using namespace dialogs;

namespace hourly {

// The dialogs, each created once, in the order the program has always made them.
void CreateHourlyDialogs() {
    f_temperature = new Tf_temperature(MainForm);
    AboutBox = new monitor::TAboutBox(QStringLiteral("О программе..."), QStringLiteral("Квадрол"),
                                      MainForm);
    f_limits = new Tf_limits(MainForm);
    f_settings = new Tf_settings(MainForm);
    f_incl = new Tf_incl(MainForm);
    f_runnig_row = new Tf_runnig_row(MainForm);
    f_objects = new Tf_objects(MainForm);
    f_prop_fider = new Tf_prop_fider(MainForm);
    f_lines_param = new Tf_lines_param(MainForm);
}

void DestroyHourlyDialogs() {
    delete f_lines_param;
    f_lines_param = nullptr;
    delete f_prop_fider;
    f_prop_fider = nullptr;
    delete f_objects;
    f_objects = nullptr;
    delete f_runnig_row;
    f_runnig_row = nullptr;
    delete f_incl;
    f_incl = nullptr;
    delete f_settings;
    f_settings = nullptr;
    delete f_limits;
    f_limits = nullptr;
    delete AboutBox;
    AboutBox = nullptr;
    delete f_temperature;
    f_temperature = nullptr;
}

bool StartHourlyMonitor() {
    if (!monitor::StartMonitor(
            QStringLiteral("Квадрол"), [] { new TMainForm(); }, [] { return StartupFailed; },
            FinishHourlyMonitor)) {
        return false;
    }
    // The dialogs are created only after start-up succeeded, since each takes MainForm as its
    // parent.
    CreateHourlyDialogs();
    MainForm->ShowMaximizedOnScreen();
    return true;
}

void FinishHourlyMonitor() {
    // The dialogs are deleted before MainForm; deleting the parent first would delete them through
    // Qt's ownership and leave these pointers dangling.
    DestroyHourlyDialogs();
    delete MainForm;
    MainForm = nullptr;
    monitor::FinishMonitor();
}

}  // namespace hourly

/*
 * Builds the general settings dialog from the shared base, the store and the SettingsChanged flag,
 * then inserts a hidden last-hour box below cb_show_rd.
 */
#include "u_settings.h"

#include <QCheckBox>

#include "hourly/core/u_config.h"

using namespace dialogs;

namespace hourly {

bool SettingsChanged = false;
Tf_settings* f_settings = nullptr;

Tf_settings::Tf_settings(QWidget* parent, const settings::Store& store)
    : SettingsDialogBase(parent, store, SettingsChanged) {
    cb_last_hour = NewCheckBox(QStringLiteral("cb_last_hour"),
                               QStringLiteral("Отображать последний час предыдущих суток"));
    cb_last_hour->setVisible(false);
    InsertBelow(cb_show_rd, cb_last_hour);
    resize(760, 440);
}

}  // namespace hourly

#pragma once

#include "dialogs/settings_dialog_base.h"
#include "hourly/core/u_config.h"

namespace hourly {

// Set by the settings dialog: true once its OK took the controls over.
extern bool SettingsChanged;

// General settings of the hourly monitor and the workstation's indicators.
// Created once and shown modally; it has no close box and is left through
// its buttons.
class Tf_settings : public dialogs::SettingsDialogBase {
    Q_OBJECT
  public:
    // `store`: the edition's settings (another only in tests).
    explicit Tf_settings(QWidget* parent = nullptr, const settings::Store& store = SettingsStore());

    // Hidden: the last hour of the day before passes through unchanged.
    QCheckBox* cb_last_hour = nullptr;
};

extern Tf_settings* f_settings;

}  // namespace hourly

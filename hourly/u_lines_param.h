#pragma once

#include "dialogs/line_colours_base.h"
#include "hourly/core/u_config.h"

namespace hourly {

// The colours of the hourly monitor's chart lines and highlighted table
// cells; besides the rows both monitors have, the last half-hour and the
// temperature.
class Tf_lines_param : public dialogs::LineColoursDialogBase {
    Q_OBJECT
  public:
    // `store`: the edition's settings (another only in tests).
    explicit Tf_lines_param(QWidget* parent = nullptr,
                            const settings::Store& store = SettingsStore());

    dialogs::ColorSwatch* p_halfhour = nullptr;
    dialogs::ColorSwatch* p_temperature = nullptr;
    QToolButton* btn_halfhour = nullptr;
    QToolButton* btn_temperature = nullptr;
};

extern Tf_lines_param* f_lines_param;

}  // namespace hourly

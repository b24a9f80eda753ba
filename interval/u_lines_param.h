#pragma once

#include "dialogs/line_colours_base.h"
#include "interval/core/u_config.h"

namespace interval {

// The colours of the interval edition's chart lines and highlighted table
// cells; besides the rows both monitors have, the average power.
class Tf_lines_param : public dialogs::LineColoursDialogBase {
    Q_OBJECT
  public:
    // `store`: the edition's settings (another only in tests).
    explicit Tf_lines_param(QWidget* parent = nullptr,
                            const settings::Store& store = SettingsStore());

    // The row "Средняя мощность".
    dialogs::ColorSwatch* const p_avg;
    QToolButton* const btn_avg;
};

extern Tf_lines_param* f_lines_param;

}  // namespace interval

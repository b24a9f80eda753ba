/*
 * Builds the line-colour dialog from the settings table with one extra row, average power bound to
 * ColorAVG, and exposes its swatch and button.
 */
#include "u_lines_param.h"

#include "monitor3/core/u_config.h"

using namespace dialogs;

namespace interval {

Tf_lines_param* f_lines_param = nullptr;

Tf_lines_param::Tf_lines_param(QWidget* parent)
    : LineColoursDialogBase(parent, SettingsTable(), {{"Средняя мощность", "avg", "ColorAVG"}}),
      p_avg(FurtherRow("avg").swatch),
      btn_avg(FurtherRow("avg").button) {
    resize(318, 326);
}

}  // namespace interval

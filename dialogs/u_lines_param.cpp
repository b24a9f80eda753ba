/*
 * Builds the colour dialog on the shared line-colour base, which takes the settings table and two
 * further rows, each given by a caption, a key and a setting name.
 */
#include "u_lines_param.h"

#include "common/core/u_config.h"

using namespace dialogs;

namespace hourly {

Tf_lines_param* f_lines_param = nullptr;

Tf_lines_param::Tf_lines_param(QWidget* parent)
    : LineColoursDialogBase(parent, SettingsTable(),
                            {{"Последняя получасовка", "halfhour", "ColorHalfHour"},
                             {"Температура", "temperature", "ColorTemperature"}}) {
    // Rows are found by their key, and each row's swatch and button go into the fields named after
    // it.
    p_halfhour = FurtherRow("halfhour").swatch;
    btn_halfhour = FurtherRow("halfhour").button;
    p_temperature = FurtherRow("temperature").swatch;
    btn_temperature = FurtherRow("temperature").button;
}

}  // namespace hourly

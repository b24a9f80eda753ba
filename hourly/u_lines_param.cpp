/*
 * Builds the line-colour dialog from the shared base over the given store, then keeps the
 * half-hour and temperature rows' swatches and buttons in their own named fields.
 */
#include "u_lines_param.h"

#include "hourly/core/u_config.h"

using namespace dialogs;

namespace hourly {

Tf_lines_param* f_lines_param = nullptr;

Tf_lines_param::Tf_lines_param(QWidget* parent, const settings::Store& store)
    : LineColoursDialogBase(parent, store) {
    p_halfhour = RowNamed("halfhour").swatch;
    btn_halfhour = RowNamed("halfhour").button;
    p_temperature = RowNamed("temperature").swatch;
    btn_temperature = RowNamed("temperature").button;
}

}  // namespace hourly

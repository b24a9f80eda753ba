/*
 * Builds the edition's line-colours dialog on the shared base, then binds the average-power row's
 * swatch and button by row name.
 */
#include "u_lines_param.h"

#include "interval/core/u_config.h"

using namespace dialogs;

namespace interval {

Tf_lines_param* f_lines_param = nullptr;

Tf_lines_param::Tf_lines_param(QWidget* parent, const settings::Store& store)
    : LineColoursDialogBase(parent, store),
      p_avg(RowNamed("avg").swatch),
      btn_avg(RowNamed("avg").button) {
    resize(318, 326);
}

}  // namespace interval

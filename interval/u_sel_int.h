#pragma once

#include "platform/modal_form.h"

class QGroupBox;
class QRadioButton;
class QToolButton;

namespace interval {

// Asks for the interval type on the first start. There is no way out without
// a choice: no title-bar buttons, no Escape, and a close by the window system
// is refused, so TypeInterval is 1 or 3 once the dialog has ended.
class Tf_sel_int : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_sel_int(QWidget* parent = nullptr);

    void btn_okClick();

    // Ends the dialog only through a choice.
    void reject() override;

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // "1-минутный интервал"
    QRadioButton* RadioButton2 = nullptr;  // "3-минутный интервал"
    QToolButton* btn_ok = nullptr;
};

extern Tf_sel_int* f_sel_int;

}  // namespace interval

#pragma once

#include "dialogs/core/reference_store.h"
#include "platform/modal_form.h"

class QLineEdit;
class QRadioButton;
class QTimer;
class QToolButton;
class QGroupBox;

namespace dialogs {

// Feeder sign editor: shows one composition row of the indicator being edited
// and changes the sign with which the feeder enters the sum.
class Tf_prop_fider : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_prop_fider(QWidget* parent = nullptr);

    void FormShow() override;
    void Timer1Timer();
    void btn_okClick();
    void btn_cancelClick();

    QLineEdit* e_name = nullptr;
    QGroupBox* direction = nullptr;
    QRadioButton* rb_input = nullptr;
    QRadioButton* rb_output = nullptr;
    QRadioButton* rb_plus = nullptr;
    QRadioButton* rb_minus = nullptr;
    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;
    QTimer* Timer1 = nullptr;

  private:
    TReferenceStore store_;
};

extern Tf_prop_fider* f_prop_fider;

}  // namespace dialogs

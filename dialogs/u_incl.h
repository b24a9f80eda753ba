#pragma once

#include "dialogs/core/reference_store.h"
#include "platform/modal_form.h"

class QLineEdit;
class QRadioButton;
class QTableView;
class QToolButton;
class QButtonGroup;

namespace platform {
class DataSetModel;
}

namespace dialogs {

// Feeder picker: lists the metering database's feeders filtered by a part of
// their name and adds the selected ones to the indicator being edited.
class Tf_incl : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_incl(QWidget* parent = nullptr);

    void FormShow() override;
    void ApplyFilter();
    void e_filterChange();
    void btn_okClick();
    void btn_cancelClick();

    // Direction chosen: 0 "Прием", 1 "Отдача".
    int RadioGroup1Index() const;

    QTableView* dbg_P = nullptr;
    QLineEdit* e_filter = nullptr;
    QRadioButton* rb_input = nullptr;   // "Прием" of the direction group
    QRadioButton* rb_output = nullptr;  // "Отдача"
    QRadioButton* rb_plus = nullptr;
    QRadioButton* rb_minus = nullptr;
    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;
    platform::DataSetModel* model = nullptr;

  private:
    TReferenceStore store_;
};

extern Tf_incl* f_incl;

}  // namespace dialogs

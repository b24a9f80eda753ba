#pragma once

#include <functional>

#include "dialogs/core/reference_store.h"
#include "platform/modal_form.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace dialogs {

// Indicator editor: name, allowed percent, shown at start, composition.
class Tf_objects : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_objects(QWidget* parent = nullptr);

    void FormShow() override;
    void FormClose();
    void LoadComposition();
    QString GetFeederName(int sybRnk, int nOb, int nFid);
    bool InsertIndicator();
    bool UpdateIndicator();
    bool DeleteIndicator();
    void btn_okClick();
    void btn_cancelClick();
    void btn_add_spClick();
    void btn_remove_spClick();
    void btn_editClick();

    QLineEdit* e_name = nullptr;
    QLineEdit* e_percent = nullptr;
    QCheckBox* cb_show_default = nullptr;
    QTableWidget* SG = nullptr;
    QToolButton* btn_add_sp = nullptr;
    QToolButton* btn_remove_sp = nullptr;
    QToolButton* btn_edit = nullptr;
    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;

  protected:
    void done(int result) override;

  private:
    // The titles of the composition grid; each column as wide as its design,
    // its title and its cells need.
    void FitCompositionColumns();
    // The indicator as the controls show it; throws platform::Error when the
    // percent is not a whole number.
    TIndicator ShownIndicator() const;
    // Runs a write of the store; a failure is told in its message: false.
    static bool Reported(const std::function<void()>& write);

    TReferenceStore store_;

    bool newRowInserted_ = false;  // add mode: the new row exists in the file
};

extern Tf_objects* f_objects;

}  // namespace dialogs

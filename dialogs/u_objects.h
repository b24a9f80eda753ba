#pragma once

#include <QString>
#include <vector>

#include "platform/modal_form.h"
#include "platform/sql.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QToolButton;

// One feeder of the indicator being edited, as shown.
struct TSostav {
    int syb_rnk = 0;
    int n_ob = 0;
    int n_fid = 0;
    QString name;
    int znak_po = 1;   // 1 receipt, -1 delivery
    int sum_znak = 1;  // sign in the indicator's sum
};
using TArrSostav = std::vector<TSostav>;

// State shared by the indicator editor, the feeder picker, the sign editor
// and the general settings dialog.
extern bool AddMode;          // the editor creates a new indicator
extern int CurrentSpId;       // id of the indicator being created or edited
extern TArrSostav ArrSostav;  // the composition as shown: element i is grid row i + 1
extern int SostavIndex;       // element opened in the sign editor

// An allowed percent typed as text, as an integer; throws platform::Error
// naming the field by `title` when the text is not a whole number.
int WholePercent(const QString& title, const QString& text);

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
    // The five parameters of the insert and the update; throws platform::Error
    // when the percent is not a whole number.
    platform::SqlParams IndicatorParams() const;

    bool newRowInserted_ = false;  // add mode: the new row exists in the file
};

extern Tf_objects* f_objects;

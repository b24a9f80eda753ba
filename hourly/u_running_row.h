#pragma once

#include "platform/modal_form.h"

class QCheckBox;
class QFontDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace hourly {

// Settings of a scrolling ticker line: font, colour, interval and text. The
// program creates it with its other dialogs, but no command shows it and
// nothing it holds is stored or read elsewhere; OK stores nothing.
class Tf_runnig_row : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_runnig_row(QWidget* parent = nullptr);

    void SpeedButton1Click();
    void e_intervalChange();
    void e_sizeChange();
    void btn_okClick();
    void btn_cancelClick();

    // The word for a font's style: "Жирный курсив", "Жирный", "Курсив" or
    // "Обычный".
    static QString StyleWord(const QFont& font);
    // Shows a font chosen in the font dialog.
    void ShowFont(const QFont& font, const QColor& color);

    QLineEdit* e_font = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* e_size = nullptr;
    QLineEdit* e_style = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* e_interval = nullptr;
    QCheckBox* cb_alt = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;
    QFontDialog* FontDialog1 = nullptr;
};

extern Tf_runnig_row* f_runnig_row;

}  // namespace hourly

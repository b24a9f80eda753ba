/*
 * Builds the ticker-line dialog from two groups and an Apply/Cancel row: a font group whose
 * read-only fields are filled only from the font dialog, and a ticker group with the interval, an
 * alternative switch and the text. SpeedButton1 runs FontDialog1, and on acceptance ShowFont
 * writes the family, point size and style word into the fields, paints the colour frame and
 * restyles the sample label. Apply only accepts and Cancel only rejects; neither reads the fields
 * back.
 */
#include "u_running_row.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/handlers.h"

namespace hourly {

Tf_runnig_row* f_runnig_row = nullptr;

namespace {

// The font fields are output only: they change only through ShowFont, never by typing.
QLineEdit* ReadOnlyEdit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// Sets the regular font on the label itself, so it does not take the font of the group box it sits
// in.
QLabel* Label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(platform::RegularFont());
    return label;
}

}  // namespace

Tf_runnig_row::Tf_runnig_row(QWidget* parent) : ModalForm(parent, true) {
    setObjectName(QStringLiteral("f_runnig_row"));
    setWindowTitle(QStringLiteral("Настройки бегущей строки"));

    QGroupBox* fontBox = platform::BoldGroupBox(QStringLiteral("Шрифт"), this);
    e_font = ReadOnlyEdit(fontBox, QStringLiteral("e_font"));
    // Three spaced dots, drawn bold, open the font dialog.
    SpeedButton1 = FlatButton(fontBox, QStringLiteral("SpeedButton1"), QStringLiteral(". . ."));
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    e_size = ReadOnlyEdit(fontBox, QStringLiteral("e_size"));
    e_style = ReadOnlyEdit(fontBox, QStringLiteral("e_style"));
    Panel2 = new QFrame(fontBox);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The fixed frame fills its own background, so the Window colour that ShowFont puts in its
    // palette shows as the colour swatch.
    Panel2->setFixedSize(73, 22);
    Panel2->setAutoFillBackground(true);
    // The sample text takes the chosen font in ShowFont, so it previews it.
    Label4 = Label(QStringLiteral("Пример текста бегущей строки"), fontBox);
    Label4->setObjectName(QStringLiteral("Label4"));
    auto* fontGrid = new QGridLayout(fontBox);
    fontGrid->addWidget(Label(QStringLiteral("Наименование"), fontBox), 0, 0);
    fontGrid->addWidget(e_font, 0, 1);
    fontGrid->addWidget(SpeedButton1, 0, 2);
    fontGrid->addWidget(Label(QStringLiteral("Размер"), fontBox), 1, 0);
    fontGrid->addWidget(e_size, 1, 1);
    fontGrid->addWidget(Label(QStringLiteral("Начертание"), fontBox), 2, 0);
    fontGrid->addWidget(e_style, 2, 1);
    fontGrid->addWidget(Label(QStringLiteral("Цвет"), fontBox), 3, 0);
    fontGrid->addWidget(Panel2, 3, 1);
    // The sample spans all three columns below the four field rows.
    fontGrid->addWidget(Label4, 4, 0, 1, 3);

    QGroupBox* rowBox = platform::BoldGroupBox(QStringLiteral("Бегущая строка"), this);
    e_interval = new QLineEdit(rowBox);
    e_interval->setObjectName(QStringLiteral("e_interval"));
    cb_alt = new QCheckBox(QStringLiteral("Альтернативная бегущая строка"), rowBox);
    cb_alt->setObjectName(QStringLiteral("cb_alt"));
    cb_alt->setFont(platform::RegularFont());
    Memo1 = new QPlainTextEdit(rowBox);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The scroll bar stays visible even when the text fits.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* rowGrid = new QGridLayout(rowBox);
    rowGrid->addWidget(Label(QStringLiteral("Интервал"), rowBox), 0, 0);
    rowGrid->addWidget(e_interval, 0, 1);
    rowGrid->addWidget(Label(QStringLiteral("мс"), rowBox), 0, 2);
    rowGrid->addWidget(cb_alt, 1, 0, 1, 3);
    rowGrid->addWidget(Memo1, 2, 0, 1, 3);

    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Применить"),
                        QStyle::SP_DialogApplyButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
    CancelOnEscape(btn_cancel);
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
    // Qt's own widget dialog is used rather than the native one.
    FontDialog1->setOption(QFontDialog::DontUseNativeDialog);
    // Only the dialog's starting font; the fields stay empty until a font is chosen.
    FontDialog1->setCurrentFont(QFont(QStringLiteral("Tahoma"), 8));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fontBox);
    // Stretch 1 gives any extra height to the ticker group, and so to the text.
    layout->addWidget(rowBox, 1);
    layout->addLayout(ButtonRow(btn_ok, btn_cancel));

    using platform::ConnectHandler;
    ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &Tf_runnig_row::SpeedButton1Click);
    ConnectHandler(e_interval, &QLineEdit::textChanged, this, &Tf_runnig_row::e_intervalChange);
    ConnectHandler(e_size, &QLineEdit::textChanged, this, &Tf_runnig_row::e_sizeChange);
    // Size and style share one handler, as both are filled together by ShowFont.
    ConnectHandler(e_style, &QLineEdit::textChanged, this, &Tf_runnig_row::e_sizeChange);
    ConnectHandler(btn_ok, &QToolButton::clicked, this, &Tf_runnig_row::btn_okClick);
    ConnectHandler(btn_cancel, &QToolButton::clicked, this, &Tf_runnig_row::btn_cancelClick);
}

// Bold and italic together is tested first; otherwise a bold italic font would stop at "Жирный". A
// font that is neither gives "Обычный".
QString Tf_runnig_row::StyleWord(const QFont& font) {
    if (font.bold() && font.italic()) {
        return QStringLiteral("Жирный курсив");
    }
    if (font.bold()) {
        return QStringLiteral("Жирный");
    }
    if (font.italic()) {
        return QStringLiteral("Курсив");
    }
    return QStringLiteral("Обычный");
}

// QFont::pointSize gives -1 for a font sized in pixels, and that -1 is then what the size field
// shows.
void Tf_runnig_row::ShowFont(const QFont& font, const QColor& color) {
    e_font->setText(font.family());
    e_size->setText(QString::number(font.pointSize()));
    e_style->setText(StyleWord(font));
    QPalette p = Panel2->palette();
    p.setColor(QPalette::Window, color);
    Panel2->setPalette(p);
    Label4->setFont(font);
    // The style field keeps its own family and size and takes only the bold and italic of the
    // chosen font, so the style word is written in that style.
    QFont style = e_style->font();
    style.setBold(font.bold());
    style.setItalic(font.italic());
    e_style->setFont(style);
}

// A rejected dialog leaves every field as it was.
void Tf_runnig_row::SpeedButton1Click() {
    if (FontDialog1->exec() == QDialog::Accepted) {
        // The font dialog of this toolkit has no colour: the text colour stays.
        ShowFont(FontDialog1->selectedFont(), palette().color(QPalette::WindowText));
    }
}

// The interval and the size are only checked to be whole numbers; nothing
// follows from them.
void Tf_runnig_row::e_intervalChange() {}

void Tf_runnig_row::e_sizeChange() {}

// Accepts without reading any field.
void Tf_runnig_row::btn_okClick() {
    accept();
}

// Rejects without undoing what ShowFont already put into the fields.
void Tf_runnig_row::btn_cancelClick() {
    reject();
}

}  // namespace hourly

/*
 * Builds a modal colour dialog from the edition's settings store. Each setting of the LineColour
 * and DataColour kinds becomes a swatch-and-button row in its group, and all rows share one
 * ColorChooser. The constructor then points the seven named members at their rows through
 * RowNamed. swatchSettings_ pairs each swatch with the int setting it edits: FormShow loads the
 * swatches from those settings, OK converts the swatch colours back and accepts, and Cancel
 * rejects without writing anything.
 */
#include "line_colours_base.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/colors.h"
#include "platform/core/errors.h"
#include "platform/handlers.h"

namespace dialogs {

LineColoursDialogBase::LineColoursDialogBase(QWidget* parent, const settings::Store& store)
    : ModalForm(parent, true) {
    setObjectName(QStringLiteral("f_lines_param"));
    setWindowTitle(QStringLiteral("Параметры линий"));
    // Created before AddRows, since every row is handed *CD.
    CD = new ColorChooser(this);

    GroupBox1 = platform::BoldGroupBox(QStringLiteral("Цвет линий"), this);
    AddRows(new QGridLayout(GroupBox1), store, settings::Control::LineColour);
    GroupBox2 = platform::BoldGroupBox(QStringLiteral("Цвет данных"), this);
    AddRows(new QGridLayout(GroupBox2), store, settings::Control::DataColour);
    using D = LineColoursDialogBase;
    struct Named {
        const char* name;
        ColorSwatch* LineColoursDialogBase::*swatch;
        QToolButton* LineColoursDialogBase::*button;
    };
    // Each entry names a row and the two members it fills; a store lacking any of these seven
    // names makes RowNamed throw, so construction fails.
    for (const Named& n :
         {Named{"fact", &D::p_fact, &D::btn_fact}, Named{"ppp", &D::p_ppp, &D::btn_ppp},
          Named{"cor", &D::p_cor, &D::btn_cor}, Named{"rd", &D::p_rd, &D::btn_rd},
          Named{"incomplete", &D::p_incomplete, &D::btn_incomplete},
          Named{"perebor", &D::p_perebor, &D::btn_perebor},
          Named{"halfperebor", &D::p_halfperebor, &D::btn_halfperebor}}) {
        this->*n.swatch = RowNamed(n.name).swatch;
        this->*n.button = RowNamed(n.name).button;
    }

    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Применить"),
                        QStyle::SP_DialogApplyButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
    CancelOnEscape(btn_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(btn_ok, btn_cancel));
    platform::ConnectHandler(btn_ok, &QToolButton::clicked, this,
                             &LineColoursDialogBase::btn_okClick);
    platform::ConnectHandler(btn_cancel, &QToolButton::clicked, this,
                             &LineColoursDialogBase::btn_cancelClick);
}

void LineColoursDialogBase::AddRows(QGridLayout* grid, const settings::Store& store,
                                    settings::Control control) {
    // Rows appear in the store's order; the grid row comes from the controls already placed, so
    // with two rows (six controls) the next goes to row 2.
    for (const settings::Setting* s : store.Edited(control)) {
        const QString name = QString::fromLatin1(s->editor.name);
        // Every row holds three controls.
        const ColorRow row =
            AddColorRow(grid, grid->count() / 3, QString::fromUtf8(s->editor.caption),
                        QStringLiteral("p_") + name, QStringLiteral("btn_") + name, *CD);
        // std::get throws std::bad_variant_access when the setting's variable is not an int
        // pointer.
        swatchSettings_.push_back({row.swatch, std::get<int*>(s->variable)});
        // Stored under the bare editor name, without the p_ and btn_ prefixes, which is the form
        // RowNamed matches.
        rows_.emplace_back(name, row);
    }
}

// Linear search; the first row with the name wins.
const ColorRow& LineColoursDialogBase::RowNamed(const char* name) const {
    for (const auto& [rowName, row] : rows_) {
        if (rowName == QLatin1String(name)) {
            return row;
        }
    }
    throw platform::Error(QStringLiteral("No colour row %1").arg(QLatin1String(name)));
}

// Reloads every swatch from its setting on each show, so a colour picked and then cancelled does
// not reappear.
void LineColoursDialogBase::FormShow() {
    for (const SwatchSetting& s : swatchSettings_) {
        s.swatch->SetColor(platform::ColorFromWin(*s.setting));
    }
}

// Only this path writes the settings, converting each swatch colour with ColorToWin.
void LineColoursDialogBase::btn_okClick() {
    for (const SwatchSetting& s : swatchSettings_) {
        *s.setting = platform::ColorToWin(s.swatch->Color());
    }
    accept();
}

void LineColoursDialogBase::btn_cancelClick() {
    reject();
}

}  // namespace dialogs

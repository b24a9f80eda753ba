#include "line_colours_base.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/colors.h"
#include "platform/core/errors.h"
#include "platform/handlers.h"

namespace dialogs {

LineColoursDialogBase::LineColoursDialogBase(QWidget* parent, const settings::Table& table,
                                             const std::vector<FurtherLine>& furtherLines)
    : ModalForm(parent, true) {
    setObjectName(QStringLiteral("f_lines_param"));
    setWindowTitle(QStringLiteral("Параметры линий"));
    CD = new ColorChooser(this);

    struct Common {
        const char* caption;
        const char* name;
        const char* setting;
        ColorSwatch* LineColoursDialogBase::*swatch;
        QToolButton* LineColoursDialogBase::*button;
    };
    auto addCommon = [this, &table](QGridLayout* grid, std::initializer_list<Common> rows) {
        for (const Common& c : rows) {
            const ColorRow row =
                AddRow(grid, QString::fromUtf8(c.caption), QString::fromLatin1(c.name),
                       settings::IntVariable(table, c.setting));
            this->*c.swatch = row.swatch;
            this->*c.button = row.button;
        }
    };
    using D = LineColoursDialogBase;
    GroupBox1 = platform::BoldGroupBox(QStringLiteral("Цвет линий"), this);
    auto* lines = new QGridLayout(GroupBox1);
    addCommon(lines, {{"Фактическая нагрузка", "fact", "ColorFact", &D::p_fact, &D::btn_fact},
                      {"Планово-почасовая величина", "ppp", "ColorPPP", &D::p_ppp, &D::btn_ppp},
                      {"Коридор отклонения", "cor", "ColorCor", &D::p_cor, &D::btn_cor},
                      {"Регулируемый договор", "rd", "ColorRD", &D::p_rd, &D::btn_rd},
                      {"Неполные данные", "incomplete", "ColorIncomplete", &D::p_incomplete,
                       &D::btn_incomplete}});
    for (const FurtherLine& f : furtherLines) {
        const QString name = QString::fromLatin1(f.name);
        furtherRows_.emplace_back(name, AddRow(lines, QString::fromUtf8(f.caption), name,
                                               settings::IntVariable(table, f.setting)));
    }
    GroupBox2 = platform::BoldGroupBox(QStringLiteral("Цвет данных"), this);
    addCommon(new QGridLayout(GroupBox2),
              {{"Превышение коридора", "perebor", "ColorPerebor", &D::p_perebor, &D::btn_perebor},
               {"Превышение половины коридора", "halfperebor", "ColorHalfPerebor",
                &D::p_halfperebor, &D::btn_halfperebor}});

    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Применить"),
                        QStyle::SP_DialogApplyButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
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

ColorRow LineColoursDialogBase::AddRow(QGridLayout* grid, const QString& caption,
                                       const QString& name, int* setting) {
    // Every row holds three controls.
    const ColorRow row = AddColorRow(grid, grid->count() / 3, caption, QStringLiteral("p_") + name,
                                     QStringLiteral("btn_") + name, *CD);
    swatchSettings_.push_back({row.swatch, setting});
    return row;
}

const ColorRow& LineColoursDialogBase::FurtherRow(const char* name) const {
    for (const auto& [rowName, row] : furtherRows_) {
        if (rowName == QLatin1String(name)) {
            return row;
        }
    }
    throw platform::Error(QStringLiteral("No colour row %1").arg(QLatin1String(name)));
}

void LineColoursDialogBase::FormShow() {
    for (const SwatchSetting& s : swatchSettings_) {
        s.swatch->SetColor(platform::ColorFromWin(*s.setting));
    }
}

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

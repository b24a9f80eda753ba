#include "u_lines_param.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/u_config.h"
#include "platform/colors.h"
#include "platform/handlers.h"

namespace hourly {

Tf_lines_param* f_lines_param = nullptr;

Tf_lines_param::Tf_lines_param(QWidget* parent) : ModalForm(parent, true) {
    setObjectName(QStringLiteral("f_lines_param"));
    setWindowTitle(QStringLiteral("Параметры линий"));
    CD = new ColorChooser(this);

    struct Row {
        const char* caption;
        const char* swatchName;
        const char* buttonName;
        ColorSwatch* Tf_lines_param::*swatch;
        QToolButton* Tf_lines_param::*button;
    };
    auto fill = [this](QGroupBox* box, std::initializer_list<Row> rows) {
        auto* grid = new QGridLayout(box);
        int index = 0;
        for (const Row& r : rows) {
            const ColorRow made = AddColorRow(grid, index++, QString::fromUtf8(r.caption),
                                              QString::fromLatin1(r.swatchName),
                                              QString::fromLatin1(r.buttonName), *CD);
            this->*r.swatch = made.swatch;
            this->*r.button = made.button;
        }
    };
    GroupBox1 = platform::BoldGroupBox(QStringLiteral("Цвет линий"), this);
    fill(GroupBox1, {{"Фактическая нагрузка", "p_fact", "btn_fact", &Tf_lines_param::p_fact,
                      &Tf_lines_param::btn_fact},
                     {"Планово-почасовая величина", "p_ppp", "btn_ppp", &Tf_lines_param::p_ppp,
                      &Tf_lines_param::btn_ppp},
                     {"Коридор отклонения", "p_cor", "btn_cor", &Tf_lines_param::p_cor,
                      &Tf_lines_param::btn_cor},
                     {"Регулируемый договор", "p_rd", "btn_rd", &Tf_lines_param::p_rd,
                      &Tf_lines_param::btn_rd},
                     {"Неполные данные", "p_incomplete", "btn_incomplete",
                      &Tf_lines_param::p_incomplete, &Tf_lines_param::btn_incomplete},
                     {"Последняя получасовка", "p_halfhour", "btn_halfhour",
                      &Tf_lines_param::p_halfhour, &Tf_lines_param::btn_halfhour},
                     {"Температура", "p_temperature", "btn_temperature",
                      &Tf_lines_param::p_temperature, &Tf_lines_param::btn_temperature}});
    GroupBox2 = platform::BoldGroupBox(QStringLiteral("Цвет данных"), this);
    fill(GroupBox2, {{"Превышение коридора", "p_perebor", "btn_perebor", &Tf_lines_param::p_perebor,
                      &Tf_lines_param::btn_perebor},
                     {"Превышение половины коридора", "p_halfperebor", "btn_halfperebor",
                      &Tf_lines_param::p_halfperebor, &Tf_lines_param::btn_halfperebor}});

    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Применить"),
                        QStyle::SP_DialogApplyButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(btn_ok, btn_cancel));
    platform::ConnectHandler(btn_ok, &QToolButton::clicked, this, &Tf_lines_param::btn_okClick);
    platform::ConnectHandler(btn_cancel, &QToolButton::clicked, this,
                             &Tf_lines_param::btn_cancelClick);
}

std::vector<Tf_lines_param::SwatchSetting> Tf_lines_param::SwatchSettings() const {
    return {{p_fact, &ColorFact},
            {p_ppp, &ColorPPP},
            {p_rd, &ColorRD},
            {p_cor, &ColorCor},
            {p_perebor, &ColorPerebor},
            {p_halfperebor, &ColorHalfPerebor},
            {p_incomplete, &ColorIncomplete},
            {p_halfhour, &ColorHalfHour},
            {p_temperature, &ColorTemperature}};
}

void Tf_lines_param::FormShow() {
    for (const SwatchSetting& s : SwatchSettings()) {
        s.swatch->SetColor(platform::ColorFromWin(*s.setting));
    }
}

void Tf_lines_param::btn_okClick() {
    for (const SwatchSetting& s : SwatchSettings()) {
        *s.setting = platform::ColorToWin(s.swatch->Color());
    }
    accept();
}

void Tf_lines_param::btn_cancelClick() {
    reject();
}

}  // namespace hourly

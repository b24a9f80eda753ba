/*
 * Asks for the interval type on the first start, using two radio buttons and a button that writes
 * TypeInterval as 1 or 3 and accepts. Pressing the button without a choice only shows a message.
 * Every other way of ending the dialog goes to the overridden reject, which does nothing, so the
 * dialog stays until a type is picked.
 */
#include "u_sel_int.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "interval/core/u_config.h"
#include "platform/handlers.h"
#include "platform/messages.h"

namespace interval {

Tf_sel_int* f_sel_int = nullptr;

Tf_sel_int::Tf_sel_int(QWidget* parent) : ModalForm(parent, false) {
    // A title bar without any button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("f_sel_int"));
    setWindowTitle(QStringLiteral("Тип интервала"));
    resize(239, 104);

    GroupBox1 = new QGroupBox(this);
    RadioButton1 = new QRadioButton(QStringLiteral("1-минутный интервал"), GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("3-минутный интервал"), GroupBox1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    btn_ok = FlatButton(GroupBox1, QStringLiteral("btn_ok"), QStringLiteral("Выбрать"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_ok);
    auto* box = new QVBoxLayout(GroupBox1);
    box->addWidget(RadioButton1);
    box->addWidget(RadioButton2);
    box->addStretch(1);
    box->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GroupBox1);

    platform::ConnectHandler(btn_ok, &QToolButton::clicked, this, &Tf_sel_int::btn_okClick);
}

void Tf_sel_int::btn_okClick() {
    // Neither button starts checked, so pressing the button before picking one ends here, and the
    // dialog stays open.
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        platform::ShowMessage(QStringLiteral("Выберите тип интервала"));
        return;
    }
    // The two buttons share one group, so anything other than RadioButton1 means the 3-minute
    // type.
    TypeInterval = RadioButton1->isChecked() ? 1 : 3;
    accept();
}

void Tf_sel_int::reject() {
    // Without a choice the program cannot go on: the dialog stays.
}

}  // namespace interval

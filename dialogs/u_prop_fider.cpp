/*
 * Shows one feeder of the indicator being edited and changes the sign with which it enters the
 * sum. The feeder is the row ArrSostav[SostavIndex] chosen by Tf_objects::btn_editClick. FormShow
 * only starts a short timer, and its first tick fills the controls after the dialog is shown. OK
 * sends the row with the chosen sign to store_.SetFeederSign under CurrentSpId. Only the sign
 * group can be changed.
 */
#include "u_prop_fider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/u_dm.h"
#include "dialogs/core/reference_store.h"
#include "platform/core/errors.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "platform/modal_form.h"

using namespace common;

namespace dialogs {

Tf_prop_fider* f_prop_fider = nullptr;

Tf_prop_fider::Tf_prop_fider(QWidget* parent)
    : ModalForm(parent, true), store_(TDM::kReferenceConnection) {
    setObjectName(QStringLiteral("f_prop_fider"));
    setWindowTitle(QStringLiteral("Фидер"));
    QGroupBox* group = platform::BoldGroupBox(QStringLiteral("Фидер"), this);

    auto* nameLabel = new QLabel(QStringLiteral("Наименование"), group);
    nameLabel->setFont(platform::RegularFont());
    e_name = new QLineEdit(group);
    e_name->setObjectName(QStringLiteral("e_name"));
    e_name->setFont(platform::RegularFont());
    e_name->setEnabled(false);

    direction = new QGroupBox(QStringLiteral("Направление перетока"), group);
    direction->setFont(platform::RegularFont());
    // The name and the direction only show the stored values.
    direction->setEnabled(false);
    // Each pair of radio buttons shares a parent group box, so the buttons of a pair exclude each
    // other while the two pairs stay independent.
    rb_input = new QRadioButton(QStringLiteral("Прием"), direction);
    rb_output = new QRadioButton(QStringLiteral("Отдача"), direction);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(rb_input);
    directionLayout->addWidget(rb_output);

    auto* sign = new QGroupBox(QStringLiteral("Суммирование"), group);
    sign->setFont(platform::RegularFont());
    rb_plus = new QRadioButton(QStringLiteral("+"), sign);
    rb_plus->setObjectName(QStringLiteral("rb_plus"));
    rb_minus = new QRadioButton(QStringLiteral("-"), sign);
    rb_minus->setObjectName(QStringLiteral("rb_minus"));
    auto* signLayout = new QHBoxLayout(sign);
    signLayout->addWidget(rb_plus);
    signLayout->addWidget(rb_minus);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(nameLabel);
    groupLayout->addWidget(e_name);
    auto* choices = new QHBoxLayout;
    // The direction group takes two parts of the width and the sign group one.
    choices->addWidget(direction, 2);
    choices->addWidget(sign, 1);
    groupLayout->addLayout(choices);

    btn_ok =
        FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("OK"), QStyle::SP_DialogOkButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
    CancelOnEscape(btn_cancel);
    QHBoxLayout* buttons = ButtonRow(btn_ok, btn_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    // The timer ticks every 10 ms until Timer1Timer stops it on its first tick.
    Timer1->setInterval(10);
    platform::ConnectHandler(Timer1, &QTimer::timeout, this, &Tf_prop_fider::Timer1Timer);
    platform::ConnectHandler(btn_ok, &QToolButton::clicked, this, &Tf_prop_fider::btn_okClick);
    platform::ConnectHandler(btn_cancel, &QToolButton::clicked, this,
                             &Tf_prop_fider::btn_cancelClick);
}

void Tf_prop_fider::FormShow() {
    // Stopping before starting restarts the countdown when the timer is still running from an
    // earlier showing.
    Timer1->stop();
    Timer1->start();
}

void Tf_prop_fider::Timer1Timer() {
    Timer1->stop();
    // An index outside ArrSostav leaves the controls as they were.
    if (SostavIndex < 0 || SostavIndex >= static_cast<int>(ArrSostav.size())) {
        return;
    }
    const TSostav& row = ArrSostav[static_cast<size_t>(SostavIndex)];
    // A znak_po of 1 checks intake and any other value output; a sum_znak of 1 checks plus and any
    // other value minus.
    e_name->setText(row.name);
    (row.znak_po == 1 ? rb_input : rb_output)->setChecked(true);
    (row.sum_znak == 1 ? rb_plus : rb_minus)->setChecked(true);
}

void Tf_prop_fider::btn_okClick() {
    // An index outside ArrSostav does nothing, and the dialog stays open.
    if (SostavIndex < 0 || SostavIndex >= static_cast<int>(ArrSostav.size())) {
        return;
    }
    // The key takes the direction from the disabled buttons, which show the
    // stored one.
    TSostav row = ArrSostav[static_cast<size_t>(SostavIndex)];
    // Each choice is stored as 1 or -1.
    row.znak_po = rb_input->isChecked() ? 1 : -1;
    row.sum_znak = rb_plus->isChecked() ? 1 : -1;
    try {
        store_.SetFeederSign(CurrentSpId, row);
    } catch (const std::exception& e) {
        platform::ShowMessage(platform::ErrorText(e));
        return;
    }
    accept();
}

void Tf_prop_fider::btn_cancelClick() {
    reject();
}

}  // namespace dialogs

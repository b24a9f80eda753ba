/*
 * Adapts the shared settings dialog to the interval edition. It relabels some base controls, adds
 * three check boxes, an interval-type group and a decimal-places group, and fills in the hooks the
 * base declares. The base gets SettingsChanged by reference. ShowOwnSettings sets the radio
 * buttons from TypeInterval and copies the indicator rows of DM->q_sp into IndicatorArray.
 * CanApply refuses while neither type is chosen, and StoreOwnSettings writes TypeInterval. done
 * empties IndicatorArray whatever the result, so the array holds data only while the dialog is
 * open.
 */
#include "u_settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/u_dm.h"
#include "dialogs/zvkDBGrid.h"
#include "interval/core/u_config.h"
#include "platform/core/dataset.h"
#include "platform/messages.h"
#include "platform/spin_edit.h"

using namespace dialogs;

using namespace common;

namespace interval {

// Handed by reference to the base dialog, which sets it. It lives here at namespace level so other
// units can read it after the dialog has closed.
bool SettingsChanged = false;
// Filled by FillIndicatorArray and emptied again in done.
TArr IndicatorArray;
Tf_settings* f_settings = nullptr;

Tf_settings::Tf_settings(QWidget* parent, const settings::Store& store)
    : SettingsDialogBase(parent, store, SettingsChanged) {
    // The refresh period counts seconds here, and the marks and stairs are
    // those of the power line.
    Label2->setText(QStringLiteral("сек."));
    cbMarks->setText(QStringLiteral("Метки мощности"));
    cbStairs->setText(QStringLiteral("Ступеньки мощности"));
    cbFullHour->setText(QStringLiteral("Отображать неполные данные"));
    // The boxes of this edition, each below the box named beside it.
    using Box = QCheckBox* Tf_settings::*;
    // Pointers to members let one loop create each box, store it in its own field and place it
    // under a neighbouring box.
    struct OwnBox {
        Box box;
        const char* name;
        const char* text;
        Box below;
    };
    // Order matters: cb_stairs_avg is placed below cb_marks_avg, so cb_marks_avg must already
    // exist when its entry runs.
    for (const OwnBox& own :
         {OwnBox{&Tf_settings::cb_marks_avg, "cb_marks_avg", "Метки средней мощности",
                 &Tf_settings::cbStairs},
          OwnBox{&Tf_settings::cb_stairs_avg, "cb_stairs_avg", "Ступеньки средней мощности",
                 &Tf_settings::cb_marks_avg},
          OwnBox{&Tf_settings::cb_use_sound, "cb_use_sound", "Использовать звуковое оповещение",
                 &Tf_settings::cb_show_rd}}) {
        this->*own.box = NewCheckBox(QString::fromLatin1(own.name), QString::fromUtf8(own.text));
        InsertBelow(this->*own.below, this->*own.box);
    }
    // Both groups go to RightColumn in this order, so the interval type sits above the decimal
    // places.
    CreateIntervalTypeBox();
    CreateDecimalsBox();
    resize(697, 485);
}

void Tf_settings::CreateIntervalTypeBox() {
    GroupBox3 = platform::BoldGroupBox(QStringLiteral("Тип интервала"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    RadioButton1 = new QRadioButton(QStringLiteral("1-минутный интервал"), GroupBox3);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("3-минутный интервал"), GroupBox3);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    for (QRadioButton* b : {RadioButton1, RadioButton2}) {
        b->setFont(platform::RegularFont());
    }
    auto* layout = new QVBoxLayout(GroupBox3);
    layout->addWidget(RadioButton1);
    layout->addWidget(RadioButton2);
    RightColumn()->addWidget(GroupBox3);
}

void Tf_settings::CreateDecimalsBox() {
    GroupBox4 = platform::BoldGroupBox(QStringLiteral("Размерность, знаков после запятой"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto* layout = new QGridLayout(GroupBox4);
    struct Decimals {
        QLabel* Tf_settings::*label;
        const char* labelName;
        const char* text;
        platform::SpinEdit* Tf_settings::*spin;
        const char* spinName;
    };
    // One grid row per entry, top to bottom in this order. The loop also writes each label and
    // spin edit into the member named here.
    const Decimals rows[] = {
        {&Tf_settings::Label4, "Label4", "Факт:", &Tf_settings::SpinEdit3, "SpinEdit3"},
        {&Tf_settings::Label10, "Label10", "Прогноз:", &Tf_settings::SpinEdit4, "SpinEdit4"},
        {&Tf_settings::Label8, "Label8", "Средняя мощность:", &Tf_settings::SpinEdit5, "SpinEdit5"},
    };
    int row = 0;
    for (const Decimals& d : rows) {
        auto* label = new QLabel(QString::fromUtf8(d.text), GroupBox4);
        label->setObjectName(QString::fromLatin1(d.labelName));
        label->setFont(platform::RegularFont());
        // Unlike the periods, the decimal places may be 0.
        platform::SpinEdit* spin = NewSpinEdit(GroupBox4, QString::fromLatin1(d.spinName), 0, 60);
        spin->setFont(platform::RegularFont());
        layout->addWidget(label, row, 0);
        layout->addWidget(spin, row, 1);
        ++row;
        this->*d.label = label;
        this->*d.spin = spin;
    }
    // The stretch on the empty third column keeps the labels and spin edits packed at the left
    // instead of spread across the box width.
    layout->setColumnStretch(2, 1);
    RightColumn()->addWidget(GroupBox4);
}

void Tf_settings::ShowOwnSettings() {
    // Radio buttons of one group: both off first, so that a stored type
    // other than 1 or 3 leaves neither chosen.
    RadioButton1->setAutoExclusive(false);
    RadioButton2->setAutoExclusive(false);
    RadioButton1->setChecked(TypeInterval == 1);
    RadioButton2->setChecked(TypeInterval == 3);
    RadioButton1->setAutoExclusive(true);
    RadioButton2->setAutoExclusive(true);
    FillIndicatorArray();
}

void Tf_settings::FillIndicatorArray() {
    // Reads the rows by index through Value(i, field) instead of moving the dataset from record to
    // record.
    platform::DataSet& q = DM->q_sp;
    const int count = q.RecordCount();
    // assign resets every slot to a default TArrItem, so nothing from an earlier fill survives.
    // With zero records the array ends up empty.
    IndicatorArray.assign(static_cast<size_t>(count), TArrItem{});
    // Field positions are looked up once by name, so the column order of the query does not
    // matter.
    const int id = q.FieldIndex(QStringLiteral("id"));
    const int idname = q.FieldIndex(QStringLiteral("idname"));
    const int percent = q.FieldIndex(QStringLiteral("allow_percent"));
    const int shown = q.FieldIndex(QStringLiteral("show_default"));
    for (int i = 0; i < count; ++i) {
        TArrItem& item = IndicatorArray[static_cast<size_t>(i)];
        item.id = q.Value(i, id).toInt();
        item.idname = q.Value(i, idname).toString();
        item.allow_percent = q.Value(i, percent).toDouble();
        item.show_default = q.Value(i, shown).toInt();
    }
    // The copy walks the list to its end and leaves it there.
    if (count > 0) {
        q.MoveTo(count - 1);
        zvkDBGrid1->SyncCurrentRow();
    }
}

bool Tf_settings::CanApply() {
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        platform::ShowMessage(QStringLiteral("Выберите тип интервала"));
        return false;
    }
    return true;
}

void Tf_settings::StoreOwnSettings() {
    // Anything but RadioButton1 is stored as 3, including the case where neither is checked, which
    // CanApply is there to refuse.
    TypeInterval = RadioButton1->isChecked() ? 1 : 3;
}

bool Tf_settings::ConfirmRemove() {
    return platform::AskYesNo(QStringLiteral("Удалить суммарный показатель?"));
}

void Tf_settings::done(int result) {
    // Cleared on every ending, accepted or rejected, before the base finishes the dialog.
    IndicatorArray.clear();
    SettingsDialogBase::done(result);
}

}  // namespace interval

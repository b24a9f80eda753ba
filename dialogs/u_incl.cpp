/*
 * Modal picker that adds feeders to the indicator CurrentSpId. A read-only table over DM->q_fider
 * lists the feeders, and the text field re-opens that query with its text as the "filter"
 * parameter on each change and when the form is shown. Moving the current row in the view moves
 * the model's current row. On OK, every selected row is read back from the query and turned into a
 * TSostav. Its direction and summing sign come from the two radio groups, and each feeder is
 * passed on to the reference store.
 */
#include "u_incl.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/u_dm.h"
#include "dialogs/core/reference_store.h"
#include "platform/core/errors.h"
#include "platform/dataset_model.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "platform/modal_form.h"

using namespace common;

namespace dialogs {

Tf_incl* f_incl = nullptr;

Tf_incl::Tf_incl(QWidget* parent) : ModalForm(parent, false), store_(TDM::kReferenceConnection) {
    setObjectName(QStringLiteral("f_incl"));
    setWindowTitle(QStringLiteral("Выбор фидера"));
    QGroupBox* group = platform::BoldGroupBox(QStringLiteral("Фидеры"), this);

    // All three columns are read-only. Their widths are also applied to the view's columns in the
    // loop below.
    model = new platform::DataSetModel(DM->q_fider,
                                       {{.field = QStringLiteral("fid"),
                                         .title = QStringLiteral("Наименование фидера"),
                                         .width = 297,
                                         .readOnly = true},
                                        {.field = QStringLiteral("syb"),
                                         .title = QStringLiteral("Тип объекта"),
                                         .width = 142,
                                         .readOnly = true},
                                        {.field = QStringLiteral("obj"),
                                         .title = QStringLiteral("Объект"),
                                         .width = 158,
                                         .readOnly = true}},
                                       this);
    dbg_P = new QTableView(group);
    dbg_P->setObjectName(QStringLiteral("dbg_P"));
    dbg_P->setFont(platform::RegularFont());
    dbg_P->setModel(model);
    dbg_P->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected; OK adds each of them.
    dbg_P->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbg_P->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg_P->verticalHeader()->setDefaultSectionSize(19);
    // Column widths come from the model's column list, so a column added to the model gets its
    // width here too.
    for (int c = 0; c < model->columnCount(); ++c) {
        dbg_P->setColumnWidth(c, model->ColumnAt(c).width);
    }

    e_filter = new QLineEdit(group);
    e_filter->setObjectName(QStringLiteral("e_filter"));
    e_filter->setFont(platform::RegularFont());
    auto* filterLabel = new QLabel(QStringLiteral("Фильтр"), group);
    filterLabel->setFont(platform::RegularFont());

    auto* directionBox = new QGroupBox(QStringLiteral("Направление перетока"), group);
    directionBox->setFont(platform::RegularFont());
    rb_input = new QRadioButton(QStringLiteral("Прием"), directionBox);
    rb_output = new QRadioButton(QStringLiteral("Отдача"), directionBox);
    // With the defaults (input, plus), OK gives znak_po 1 and sum_znak 1.
    rb_input->setChecked(true);
    auto* directionLayout = new QHBoxLayout(directionBox);
    directionLayout->addWidget(rb_input);
    directionLayout->addWidget(rb_output);

    auto* signBox = new QGroupBox(QStringLiteral("Суммирование"), group);
    signBox->setFont(platform::RegularFont());
    rb_plus = new QRadioButton(QStringLiteral("+"), signBox);
    rb_plus->setObjectName(QStringLiteral("rb_plus"));
    rb_minus = new QRadioButton(QStringLiteral("-"), signBox);
    rb_minus->setObjectName(QStringLiteral("rb_minus"));
    rb_plus->setChecked(true);
    auto* signLayout = new QHBoxLayout(signBox);
    signLayout->addWidget(rb_plus);
    signLayout->addWidget(rb_minus);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(dbg_P, 1);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(e_filter, 1);
    groupLayout->addLayout(filterRow);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(directionBox, 2);
    choiceRow->addWidget(signBox, 1);
    groupLayout->addLayout(choiceRow);

    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Выбрать"),
                        QStyle::SP_DialogOkButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
    CancelOnEscape(btn_cancel);
    QHBoxLayout* buttons = ButtonRow(btn_ok, btn_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(680, 480);

    // The row marker and the feeder query follow the row the user is on.
    connect(dbg_P->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index (no current row, e.g. after the selection is cleared) is
                // ignored, so the model is never asked for row -1.
                if (current.isValid()) {
                    platform::RunHandler([&] { model->SetCurrentRow(current.row()); });
                }
            });
    platform::ConnectHandler(e_filter, &QLineEdit::textChanged, this, &Tf_incl::e_filterChange);
    platform::ConnectHandler(btn_ok, &QToolButton::clicked, this, &Tf_incl::btn_okClick);
    platform::ConnectHandler(btn_cancel, &QToolButton::clicked, this, &Tf_incl::btn_cancelClick);
}

int Tf_incl::RadioGroup1Index() const {
    // Only "Отдача" gives 1; any other state gives 0.
    return rb_output->isChecked() ? 1 : 0;
}

void Tf_incl::FormShow() {
    ApplyFilter();
}

void Tf_incl::ApplyFilter() {
    platform::DataSet& q = DM->q_fider;
    // The query is closed, given the field's text as it stands and opened again within the model's
    // Reset. An empty text is passed on unchanged.
    model->Reset([&] {
        q.Close();
        q.SetParam(QStringLiteral("filter"), e_filter->text());
        q.Open();
    });
}

void Tf_incl::e_filterChange() {
    ApplyFilter();
}

void Tf_incl::btn_okClick() {
    QList<int> rows;
    // The view's row numbers are used directly as record positions in DM->q_fider by MoveTo below.
    for (const QModelIndex& index : dbg_P->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    // selectedRows comes in selection order; sorting makes the query move through the records in
    // ascending order, e.g. picks 5, 2, 7 are added as 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    platform::DataSet& q = DM->q_fider;
    try {
        for (int row : rows) {
            q.MoveTo(row);
            TSostav feeder;
            feeder.syb_rnk = q.Field(QStringLiteral("syb_rnk")).toInt();
            feeder.n_ob = q.Field(QStringLiteral("n_ob")).toInt();
            feeder.n_fid = q.Field(QStringLiteral("n_fid")).toInt();
            // Index 0 (input) gives 1 - 0 = 1; index 1 (output) gives 1 - 2 = -1.
            feeder.znak_po = 1 - 2 * RadioGroup1Index();
            // The summing sign is independent of the direction: "+" gives 1, "-" gives -1.
            feeder.sum_znak = rb_plus->isChecked() ? 1 : -1;
            // Each feeder is added on its own. When one fails, the ones before it are already
            // added.
            store_.AddFeeder(CurrentSpId, feeder);
        }
    } catch (const std::exception& e) {
        // On an error the message is shown and the dialog stays open, so the user can retry or
        // cancel.
        platform::ShowMessage(platform::ErrorText(e));
        return;
    }
    // Reached only when every selected row was added. With nothing selected, nothing is added and
    // the dialog still closes as accepted.
    accept();
}

void Tf_incl::btn_cancelClick() {
    reject();
}

}  // namespace dialogs

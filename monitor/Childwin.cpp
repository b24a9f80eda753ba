#include "Childwin.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Main.h"
#include "common/u_config.h"
#include "common/u_dm.h"

TMDIChild::TMDIChild(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("График"));
    resize(718, 523);
    IndicatorId = CurrentId;
    IndicatorName = CurrentName;
    AllowPercent = CurrentAllowPercent;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(113);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new QTableWidget(Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelLayout->addWidget(Grid);
    layout->addWidget(Panel1);
    ChartTitle = new QLabel(IndicatorName, this);
    ChartTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(ChartTitle, 1);
}

TMDIChild::~TMDIChild() = default;

void TMDIChild::FormCreate() {
    ChartTitle->setText(IndicatorName);
    ChartTitle->setVisible(true);
    RefreshData();
    SetStairs(Stairs);
    SetMarks(Marks);
}

void TMDIChild::OpenComposition() {
    DM->q_sostav_sp.Close();
    DM->q_sostav_sp.SetParam(QStringLiteral("prm_id_sp"), IndicatorId);
    DM->q_sostav_sp.Open();
    FeederCount = DM->q_sostav_sp.RecordCount();
}

void TMDIChild::RefreshData() {
    OpenComposition();
    Grid->setColumnCount(HourCount + 1);
    Grid->setRowCount(ShowRD ? 5 : 4);
    ScrollToLastData();
}

void TMDIChild::ScrollToLastData() {}

void TMDIChild::SetStairs(bool) {}

void TMDIChild::SetMarks(bool) {}

void TMDIChild::SetLegendTitles() {}

void TMDIChild::SetTitleVisible(bool visible) {
    ChartTitle->setVisible(visible);
}

void TMDIChild::closeEvent(QCloseEvent* event) {
    event->accept();
}

void TMDIChild::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ScrollToLastData();
}

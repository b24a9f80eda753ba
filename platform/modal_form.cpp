#include "modal_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

#include "messages.h"

namespace platform {

QGroupBox* BoldGroupBox(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

void SetColumnWidthForTitle(QTableView* grid, int column, int width) {
    grid->setColumnWidth(column,
                         std::max(width, grid->horizontalHeader()->sectionSizeHint(column)));
}

QFont RegularFont() {
    QFont regular = QApplication::font();
    regular.setBold(false);
    return regular;
}

ModalForm::ModalForm(QWidget* parent, bool closeBox) : QDialog(parent), closeBox_(closeBox) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::WindowMinMaxButtonsHint;
    }
    setWindowFlags(flags);
    setModal(true);
}

QHBoxLayout* ModalForm::ButtonRow(QToolButton* ok, QToolButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QToolButton* ModalForm::FlatButton(QWidget* parent, const QString& name, const QString& text,
                                   QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    if (icon != QStyle::SP_CustomBase) {
        button->setIcon(parent->style()->standardIcon(icon));
        button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                                  : Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

void ModalForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        RunHandler([this] { FormShow(); });
    }
}

void ModalForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->ignore();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void ModalForm::closeEvent(QCloseEvent* event) {
    if (!closeBox_ && isVisible() && event->spontaneous()) {
        event->ignore();  // no close box: only the buttons end the dialog
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace platform

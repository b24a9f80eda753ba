#include "modal_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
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
    // A title bar; the close box and the window menu only for a dialog that
    // has a close box. No minimise or maximise buttons.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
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

QWidget* ModalForm::ScrollingBody(const QSize& minimum, const QSize& design) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("BodyScrollArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    body_ = new QWidget(scrollArea_);
    body_->setMinimumSize(minimum);
    scrollArea_->setWidget(body_);
    layout->addWidget(scrollArea_);
    bodyMinimum_ = minimum;
    design_ = design;
    setMinimumSize(minimum);
    resize(design);
    return body_;
}

void ModalForm::FitToScreen() {
    const QWidget* anchor = parentWidget() != nullptr ? parentWidget()->window() : this;
    const QScreen* shownOn = anchor->screen();
    if (shownOn == nullptr) {
        return;
    }
    // The window manager's frame: as measured once the dialog was shown,
    // else a title bar and a thin border.
    QMargins frame(4, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4, 4, 4);
    if (testAttribute(Qt::WA_WState_Created) && frameGeometry() != geometry()) {
        const QRect outer = frameGeometry();
        const QRect inner = geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QSize room = shownOn->availableGeometry().size() -
                       QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Where the body does not fit one way, the other way has room for the
    // scroll bar.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize needed = bodyMinimum_;
    if (needed.height() > room.height()) {
        needed.rwidth() += bar;
    }
    if (needed.width() > room.width()) {
        needed.rheight() += bar;
    }
    setMinimumSize(needed.boundedTo(room));
    resize(design_.expandedTo(needed).boundedTo(room));
}

void ModalForm::setVisible(bool visible) {
    if (visible && body_ != nullptr) {
        FitToScreen();
    }
    QDialog::setVisible(visible);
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

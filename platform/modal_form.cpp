#include "modal_form.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyleOptionViewItem>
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

void SetColumnWidthForContents(QTableView* grid, int column, int width) {
    // What the grid's own sizing asks of its delegate, for every row rather
    // than only for those in view.
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.font = grid->font();
    option.fontMetrics = grid->fontMetrics();
    const QAbstractItemModel* model = grid->model();
    int cells = 0;
    if (model != nullptr) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            cells =
                std::max(cells, grid->itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
    }
    // The grid line takes a pixel of the cell.
    const int line = grid->showGrid() ? 1 : 0;
    SetColumnWidthForTitle(grid, column, std::max(width, cells + line));
}

QSize GridSizeFor(const QTableView* grid, int rows) {
    const QHeaderView* top = grid->horizontalHeader();
    const QHeaderView* left = grid->verticalHeader();
    // A header is as wide as the grid makes it: its size hint within its
    // least and greatest size.
    const int leftWidth = left->isHidden() ? 0
                                           : std::clamp(left->sizeHint().width(),
                                                        left->minimumWidth(), left->maximumWidth());
    const int topHeight = top->isHidden() ? 0
                                          : std::clamp(top->sizeHint().height(),
                                                       top->minimumHeight(), top->maximumHeight());
    int columns = 0;
    for (int column = 0; column < top->count(); ++column) {
        if (!grid->isColumnHidden(column)) {
            columns += grid->columnWidth(column);
        }
    }
    const int bar = grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                        ? 0
                        : grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int frame = 2 * grid->frameWidth();
    return QSize(frame + leftWidth + columns + bar,
                 frame + topHeight + rows * left->defaultSectionSize());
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

namespace {

const QString kContentsArea = QStringLiteral("BodyScrollArea");
// Properties of the scroll area: the least size of the contents and the
// window's size as designed.
const char* const kContentsMinimum = "contentsMinimum";
const char* const kDesign = "design";

bool Fits(const QSize& size, const QSize& room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

// The room for `window` on its screen, less the window manager's frame: at
// least a title bar and thin borders, more where the frame measured once the
// window was shown is larger. So a window is fitted alike before and after it
// was first shown.
// Invalid without a screen.
QSize Room(const QWidget* window) {
    const QWidget* anchor =
        window->parentWidget() != nullptr ? window->parentWidget()->window() : window;
    const QScreen* shownOn = anchor->screen();
    if (shownOn == nullptr) {
        return QSize();
    }
    QMargins frame(4, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4, 4, 4);
    if (window->testAttribute(Qt::WA_WState_Created)) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        frame = QMargins(std::max(frame.left(), inner.left() - outer.left()),
                         std::max(frame.top(), inner.top() - outer.top()),
                         std::max(frame.right(), outer.right() - inner.right()),
                         std::max(frame.bottom(), outer.bottom() - inner.bottom()));
    }
    return shownOn->availableGeometry().size() -
           QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

// A scroll area that fills `window` (which has no layout yet) around an empty
// body of at least `minimum`, the window designed at `design`.
QScrollArea* NewContentsArea(QWidget* window, const QSize& minimum, const QSize& design) {
    auto* area = new QScrollArea(window);
    area->setObjectName(kContentsArea);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setProperty(kContentsMinimum, minimum);
    area->setProperty(kDesign, design);
    auto* body = new QWidget(area);
    body->setMinimumSize(minimum);
    area->setWidget(body);
    return area;
}

void FillWith(QWidget* window, QScrollArea* area) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
}

// Moves the contents of `window`, laid out in it and needing at least
// `minimum`, into a scroll area; null when the window has no layout.
QScrollArea* MoveContentsIntoScrollArea(QWidget* window, const QSize& minimum) {
    QLayout* contents = window->layout();
    if (contents == nullptr) {
        return nullptr;
    }
    const QSize design =
        (window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint())
            .expandedTo(minimum);
    // The margins a window's layout gets from the style differ from those of
    // a child's: they are kept as they were.
    const QMargins margins = contents->contentsMargins();
    QScrollArea* area = NewContentsArea(window, minimum, design);
    area->widget()->setLayout(contents);  // its widgets move with it
    contents->setContentsMargins(margins);
    window->setMinimumSize(0, 0);
    FillWith(window, area);
    return area;
}

// Sizes a window whose contents scroll in `area` to its design within `room`.
void SizeToRoom(QWidget* window, const QScrollArea* area, const QSize& room) {
    // Where the contents do not fit one way, the other way has room for the
    // scroll bar.
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize needed = area->property(kContentsMinimum).toSize();
    if (needed.height() > room.height()) {
        needed.rwidth() += bar;
    }
    if (needed.width() > room.width()) {
        needed.rheight() += bar;
    }
    window->setMinimumSize(needed.boundedTo(room));
    window->resize(area->property(kDesign).toSize().expandedTo(needed).boundedTo(room));
}

// Moves `window`, shown, back into the available area of its screen where its
// frame reaches beyond it, as far as it fits there.
void MoveOntoScreen(QWidget* window) {
    const QScreen* shownOn = window->screen();
    if (shownOn == nullptr) {
        return;
    }
    const QRect area = shownOn->availableGeometry();
    // Until the window manager tells the frame, Qt may give a frame smaller
    // than the window.
    const QRect frame = window->frameGeometry().united(window->geometry());
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top()) {
        window->move(x, y);  // a window's position is that of its frame
    }
}

}  // namespace

QScrollArea* ContentsScrollArea(const QWidget* window) {
    return window->findChild<QScrollArea*>(kContentsArea, Qt::FindDirectChildrenOnly);
}

void KeepWithinScreen(QWidget* window) {
    const QSize room = Room(window);
    if (!room.isValid()) {
        return;
    }
    QScrollArea* area = ContentsScrollArea(window);
    if (area == nullptr) {
        const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
        if (Fits(minimum, room)) {
            if (window->testAttribute(Qt::WA_Resized) && !Fits(window->size(), room)) {
                window->resize(window->size().boundedTo(room));
            }
            return;
        }
        area = MoveContentsIntoScrollArea(window, minimum);
        if (area == nullptr) {
            return;
        }
    }
    SizeToRoom(window, area, room);
}

void ModalForm::ScrollingBody(QLayout* contents, const QSize& minimum, const QSize& design) {
    QScrollArea* area = NewContentsArea(this, minimum, design);
    area->widget()->setLayout(contents);  // its margins come with it
    const QSize asked = design.expandedTo(contents->sizeHint());
    area->setProperty(kDesign, asked);
    FillWith(this, area);
    setMinimumSize(minimum);
    resize(asked);
}

void ModalForm::GrowWithinScreen(const QSize& more) {
    if (!isVisible()) {
        return;
    }
    const QRect before = geometry();
    const QSize room = Room(this);
    const QSize wanted = size() + more.expandedTo(QSize(0, 0));
    resize((room.isValid() ? wanted.boundedTo(room) : wanted).expandedTo(size()));
    if (size() != before.size()) {
        // It grows around its centre, where it was placed.
        move(pos() + before.center() - geometry().center());
    }
    MoveOntoScreen(this);
}

void ModalForm::CancelOnEscape(QAbstractButton* cancel) {
    cancelOnEscape_ = cancel;
}

void ModalForm::setVisible(bool visible) {
    if (visible && !isVisible()) {
        KeepWithinScreen(this);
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
            if (cancelOnEscape_ != nullptr && cancelOnEscape_->isEnabled()) {
                cancelOnEscape_->click();
                return;
            }
            event->ignore();
            return;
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

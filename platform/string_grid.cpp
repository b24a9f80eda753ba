/*
 * Draws a table of strings kept row-major in one flat vector, with column 0 and row 0 painted as
 * fixed headers and the remaining columns scrolled sideways so that leftCol_ is the first shown
 * after column 0. A horizontal scroll bar along the bottom mirrors leftCol_; the program sets it
 * with signals blocked, so its valueChanged handler only sees the user's moves and records them in
 * scrolledByUser_. Setters repaint the cell area through UpdateCells, and those that change column
 * count or widths refresh the bar through UpdateScrollBar first. Paint draws into any QPainter,
 * and a drawCell_ callback, when set, replaces the default text drawing of each cell.
 */
#include "string_grid.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "platform/core/vector_state.h"

namespace platform {

StringGrid::StringGrid(QWidget* parent)
    : QWidget(parent), scrollBar_(new QScrollBar(Qt::Horizontal, this)) {
    // Paint fills the whole region it is given, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The scroll bar fills its own background, in the colour the grid would
    // give it: an opaque child is painted on its own, and the grid is not
    // painted again below it whenever the bar changes.
    scrollBar_->setAutoFillBackground(true);
    colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
    cells_.resize(static_cast<size_t>(colCount_ * rowCount_));
    // The program sets the bar with its signals blocked: what arrives here
    // is the user's.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        // An unchanged value causes no repaint and no change of the flag.
        if (leftCol_ != value) {
            leftCol_ = value;
            scrolledByUser_ = true;
            UpdateCells();
        }
    });
    // Sets the range, page step and visibility before the grid is first shown.
    UpdateScrollBar();
}

// Counts below 1 become 1. Cells are copied row by row because the row stride changes: with 2 rows
// going from 3 to 2 columns, cell (1,1) moves from index 4 to 3. New columns get the default
// width.
void StringGrid::SetColCount(int count) {
    count = std::max(count, 1);
    if (count == colCount_) {
        return;
    }
    std::vector<QString> cells(static_cast<size_t>(count * rowCount_));
    for (int r = 0; r < rowCount_; ++r) {
        for (int c = 0; c < std::min(count, colCount_); ++c) {
            cells[static_cast<size_t>(r * count + c)] =
                cells_[static_cast<size_t>(r * colCount_ + c)];
        }
    }
    cells_ = std::move(cells);
    colWidths_.resize(static_cast<size_t>(count), defaultColWidth_);
    colCount_ = count;
    // With one column this gives 1; UpdateScrollBar then narrows leftCol_ to the last page.
    leftCol_ = std::clamp(leftCol_, 1, std::max(1, colCount_ - 1));
    UpdateScrollBar();
    UpdateCells();
}

void StringGrid::SetRowCount(int count) {
    count = std::max(count, 1);
    if (count == rowCount_) {
        return;
    }
    // Rows are stored one after another, so resizing keeps existing rows and adds or drops them at
    // the end; rows do not scroll, so the bar stays as it is.
    cells_.resize(static_cast<size_t>(colCount_ * count));
    rowCount_ = count;
    UpdateCells();
}

void StringGrid::SetCell(int col, int row, const QString& text) {
    // Out-of-range cells are ignored, as Cell returns an empty string for them.
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) {
        return;
    }
    cells_[static_cast<size_t>(row * colCount_ + col)] = text;
    UpdateCells();
}

QString StringGrid::Cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) {
        return QString();
    }
    return cells_[static_cast<size_t>(row * colCount_ + col)];
}

void StringGrid::ClearCells() {
    std::fill(cells_.begin(), cells_.end(), QString());
    UpdateCells();
}

void StringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    // Replaces every width, column 0 and those set by SetColWidth included.
    std::fill(colWidths_.begin(), colWidths_.end(), width);
    UpdateScrollBar();
    UpdateCells();
}

void StringGrid::SetColWidth(int col, int width) {
    if (col >= 0 && col < colCount_) {
        colWidths_[static_cast<size_t>(col)] = width;
        UpdateScrollBar();
        UpdateCells();
    }
}

int StringGrid::ColWidth(int col) const {
    return (col >= 0 && col < colCount_) ? colWidths_[static_cast<size_t>(col)] : 0;
}

void StringGrid::SetDefaultRowHeight(int height) {
    rowHeight_ = height;
    UpdateCells();
}

int StringGrid::ScrollBarValue() const {
    return scrollBar_->value();
}

int StringGrid::ScrollBarHeight() const {
    return scrollBar_->sizeHint().height();
}

void StringGrid::SetLeftCol(int col) {
    // Never beyond the last page: the last column stays at the right edge and
    // the scroll bar can show where the grid is.
    leftCol_ = std::clamp(col, 1, LastLeftCol());
    // A move by the program clears the flag; wheelEvent sets it again after calling this.
    scrolledByUser_ = false;
    scrollBar_->blockSignals(true);
    scrollBar_->setValue(leftCol_);
    scrollBar_->blockSignals(false);
    UpdateCells();
}

// All scrollable columns are counted at column 1's width: a width of 500 with column 0 at 60 and
// column 1 at 63 gives (500 - 60) / 64 = 6. With one column ColWidth(1) is 0, giving 0.
int StringGrid::FullyVisibleColumns() const {
    // Every column is followed by a one-pixel line.
    const int first = ColWidth(1);
    return first > 0 ? std::max(0, (width() - ColWidth(0)) / (first + 1)) : 0;
}

int StringGrid::LastLeftCol() const {
    // 20 columns with 6 visible give 14, so columns 14 to 19 fill the last page.
    return std::max(1, colCount_ - std::max(1, FullyVisibleColumns()));
}

int StringGrid::VisibleScrollableColumns() const {
    return std::max(1, FullyVisibleColumns());
}

QRect StringGrid::CellRect(int col, int row) const {
    // Empty for cells out of range, columns scrolled off to the left, and cells wholly below the
    // cell area.
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_ || (col > 0 && col < leftCol_)) {
        return QRect();
    }
    // Every column and row is followed by a one-pixel line.
    int x = 0;
    if (col > 0) {
        // With column 0 at 60, leftCol_ 3 and widths of 63, column 5 starts at 61 + 64 + 64 = 189.
        x = ColWidth(0) + 1;
        for (int c = leftCol_; c < col; ++c) {
            x += ColWidth(c) + 1;
        }
    }
    const QRect cell(x, row * (rowHeight_ + 1), ColWidth(col), rowHeight_);
    return cell.intersects(QRect(0, 0, width(), CellsHeight())) ? cell : QRect();
}

int StringGrid::CellsHeight() const {
    return height() - (scrollBar_->isHidden() ? 0 : scrollBar_->height());
}

void StringGrid::UpdateCells() {
    // The scroll bar repaints itself when it changes: a refresh of the texts
    // leaves it be.
    update(0, 0, width(), CellsHeight());
}

void StringGrid::UpdateScrollBar() {
    const int last = LastLeftCol();
    // The last page depends on width and column widths, so leftCol_ is pulled back whenever they
    // change.
    leftCol_ = std::min(leftCol_, last);
    scrollBar_->blockSignals(true);
    scrollBar_->setRange(1, last);
    scrollBar_->setPageStep(VisibleScrollableColumns());
    scrollBar_->setValue(leftCol_);
    scrollBar_->blockSignals(false);
    // Only column 0 means nothing to scroll.
    scrollBar_->setVisible(colCount_ > 1);
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = scrollBar_->sizeHint().height();
    // The bar spans the bottom at its hinted height; a new width changes how many columns fit, so
    // the range is recomputed.
    scrollBar_->setGeometry(0, height() - h, width(), h);
    UpdateScrollBar();
}

void StringGrid::wheelEvent(QWheelEvent* event) {
    // 120 units make one wheel step; turning down gives y = -120, so steps is -1 and leftCol_
    // grows by one.
    const int steps = event->angleDelta().y() / 120 + event->angleDelta().x() / 120;
    SetLeftCol(leftCol_ - steps);
    scrolledByUser_ = true;
    event->accept();
}

void StringGrid::DrawCellText(CellContext& cell, const QString& text, int x) {
    cell.painter.fillRect(cell.rect, cell.background);
    cell.painter.setPen(cell.text);
    const int ascent = cell.painter.fontMetrics().ascent();
    // The baseline is 2 pixels below the top plus the font's ascent; x is the inset from the left
    // edge.
    cell.painter.drawText(cell.rect.left() + x, cell.rect.top() + 2 + ascent, text);
}

void StringGrid::Paint(QPainter& painter) {
    Paint(painter, QRegion(rect()));
}

void StringGrid::Paint(QPainter& painter, const QRegion& region) {
    const QColor fixedBack = palette().color(QPalette::Button);
    const QColor back = palette().color(QPalette::Base);
    const QColor ink = palette().color(QPalette::Text);
    const QColor lines = palette().color(QPalette::Mid);
    const int gridHeight = height() - (scrollBar_->isVisible() ? scrollBar_->height() : 0);
    const QRect area = region.boundingRect();
    // Space beyond the last column or row keeps the window colour.
    painter.fillRect(area.intersected(rect()), palette().color(QPalette::Window));
    painter.save();
    // Cells never paint over the scroll bar.
    painter.setClipRect(0, 0, width(), gridHeight);

    std::vector<int> columns{0};
    int x = ColWidth(0);
    for (int c = leftCol_; c < colCount_ && x < width(); ++c) {
        columns.push_back(c);
        x += ColWidth(c);
    }
    const int linesBottom = rowCount_ * (rowHeight_ + 1);
    x = 0;
    for (int c : columns) {
        const int w = ColWidth(c);
        // A column covers its cells and the line at its right edge.
        if (x + w < area.left() || x > area.right()) {
            x += w + 1;
            continue;
        }
        for (int r = 0; r < rowCount_; ++r) {
            const QRect cellRect(x, r * (rowHeight_ + 1), w, rowHeight_);
            if (cellRect.top() > gridHeight) {
                break;
            }
            // A cell covers its rectangle and the line below it.
            if (!region.intersects(QRect(x, cellRect.top(), w + 1, rowHeight_ + 1))) {
                continue;
            }
            // Row 0 and column 0 use the button colour as fixed headers; the rest use the base
            // colour.
            PaintCell(painter, cellRect, c, r, {c == 0 || r == 0 ? fixedBack : back, ink},
                      gridHeight);
            painter.setPen(lines);
            painter.drawLine(cellRect.left(), cellRect.bottom() + 1, cellRect.right() + 1,
                             cellRect.bottom() + 1);
        }
        // The vertical line at the column's right edge runs down to below the last row.
        if (region.intersects(QRect(x + w, 0, 1, linesBottom + 1))) {
            painter.setPen(lines);
            painter.drawLine(x + w, 0, x + w, linesBottom);
        }
        x += w + 1;
    }
    painter.restore();
}

void StringGrid::PaintCell(QPainter& painter, const QRect& cellRect, int col, int row,
                           const std::pair<QColor, QColor>& colors, int gridHeight) {
    CellContext cell{painter, cellRect, col, row, colors.first, colors.second};
    painter.save();
    // The clip keeps long text or a custom drawer inside its cell, and save and restore keep its
    // pen and clip changes from reaching the next cell.
    painter.setClipRect(cellRect.intersected(QRect(0, 0, width(), gridHeight)));
    if (drawCell_) {
        drawCell_(cell);
    } else {
        DrawCellText(cell, Cell(col, row), 3);
    }
    painter.restore();
}

void StringGrid::paintEvent(QPaintEvent* event) {
    ClearVectorState();  // see vector_state.h: the painter is SSE code
    QPainter painter(this);
    Paint(painter, event->region());
}

}  // namespace platform

#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QScrollBar;

namespace platform {

// A grid of texts with one fixed column at the left and one fixed row at the
// top; the other columns scroll horizontally. Every cell is drawn through a
// drawing callback that may pick the cell's colours and draws its text.
class StringGrid : public QWidget {
    Q_OBJECT
  public:
    explicit StringGrid(QWidget* parent = nullptr);

    void SetColCount(int count);
    int ColCount() const { return colCount_; }
    void SetRowCount(int count);
    int RowCount() const { return rowCount_; }

    void SetCell(int col, int row, const QString& text);
    QString Cell(int col, int row) const;
    void ClearCells();

    void SetDefaultColWidth(int width);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetColWidth(int col, int width);
    int ColWidth(int col) const;
    void SetDefaultRowHeight(int height);
    int DefaultRowHeight() const { return rowHeight_; }

    // First scrollable column shown (1 = scrolled to the start), never beyond
    // the last page.
    void SetLeftCol(int col);
    int LeftCol() const { return leftCol_; }
    // Whether the user moved the columns last (scroll bar or wheel) rather
    // than the program.
    bool ScrolledByUser() const { return scrolledByUser_; }
    int LastLeftCol() const;
    // Scrollable columns of the width of column 1 that fit whole beside
    // column 0.
    int FullyVisibleColumns() const;
    int ScrollBarValue() const;
    int ScrollBarHeight() const;
    // Width available for the columns.
    int ClientWidth() const { return width(); }
    // Where a cell is drawn (without the lines after it); empty for a cell
    // scrolled out of view.
    QRect CellRect(int col, int row) const;

    // Cell drawing: the callback gets the painter with the cell's default
    // colours set (brush = background, pen = text), may change them, and
    // draws the cell with DrawCellText. Without a callback the text is drawn
    // left-aligned.
    struct CellContext {
        QPainter& painter;
        QRect rect;
        int col;
        int row;
        QColor background;
        QColor text;
    };
    using DrawCell = std::function<void(CellContext&)>;
    void SetDrawCell(DrawCell draw) { drawCell_ = std::move(draw); }

    // Fills the cell with the background and writes the text at x (relative to
    // the cell's left edge), 2 pixels below its top.
    static void DrawCellText(CellContext& cell, const QString& text, int x);

    // Paints the visible part of the grid (the same code as on screen).
    void Paint(QPainter& painter);
    // Paints the cells and lines of the visible part that `region` touches;
    // what lies outside it may be left as it was.
    void Paint(QPainter& painter, const QRegion& region);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void UpdateScrollBar();
    // Height of the cells: the grid above its scroll bar.
    int CellsHeight() const;
    // Schedules a repaint of the cells.
    void UpdateCells();
    int VisibleScrollableColumns() const;
    // One cell through the drawing callback, in its default colours
    // (background, text), clipped to the cell and the cells' height.
    void PaintCell(QPainter& painter, const QRect& cellRect, int col, int row,
                   const std::pair<QColor, QColor>& colors, int gridHeight);

    int colCount_ = 5;
    int rowCount_ = 5;
    int defaultColWidth_ = 64;
    int rowHeight_ = 24;
    int leftCol_ = 1;
    bool scrolledByUser_ = false;
    std::vector<int> colWidths_;
    std::vector<QString> cells_;
    DrawCell drawCell_;
    QScrollBar* scrollBar_;
};

}  // namespace platform

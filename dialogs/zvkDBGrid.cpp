/*
 * Implements the data-aware grid: TzvkDBGrid builds a platform::DataSetModel over the data set and
 * its columns and keeps the view's current cell and the data set's current record in step both
 * ways. SyncCurrentRow pushes the record into the view, and currentChanged moves the record after
 * the view. A private delegate paints BoolSwitch cells as check boxes, hides the highlight while
 * the grid lacks the focus, and creates the in-place QLineEdit. The grid reaches that editor
 * through the delegate in UpdateData, CancelEditor and its Enter-key filter. Moves, toggles and
 * applied text run through platform::RunHandler, and the delegate's applying_ flag stops a
 * refusing box from applying the text again.
 */
#include "zvkDBGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "platform/core/dataset.h"
#include "platform/dataset_model.h"
#include "platform/messages.h"
#include "platform/modal_form.h"

namespace dialogs {

TzvkColumn::TzvkColumn(QString field, QString title, int width)
    : Field(std::move(field)), Title(std::move(title)), Width(width) {}

// Switching off leaves disableEditor_ as it is, so a column switched on and then off still opens
// no text editor until SetDisableEditor(false).
void TzvkColumn::SetBoolSwitch(bool on) {
    boolSwitch_ = on;
    if (on) {
        disableEditor_ = true;
    }
}

// Paints the check boxes of BoolSwitch columns and edits text cells with a
// plain line editor; keeps track of the open editor.
class TzvkGridDelegate : public QStyledItemDelegate {
  public:
    // Parented to the grid, so Qt deletes the delegate with it.
    explicit TzvkGridDelegate(TzvkDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* Editor() const { return editor_; }

    // Puts the editor's text into the field (Null for an empty text).
    void Apply(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
        // The cast holds because createEditor makes only QLineEdit editors.
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // A text of only spaces is not empty and goes into the field as it stands.
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& given,
               const QModelIndex& index) const override {
        QStyleOptionViewItem option(given);
        // Without the focus the cell is shown unselected: the selected state is dropped and the
        // cell is refilled with the Base brush over the highlight the view drew.
        if ((option.state & QStyle::State_Selected) && !grid_->ShowsSelection()) {
            // The view has laid the highlight under the cell already.
            option.state &= ~QStyle::State_Selected;
            painter->fillRect(option.rect,
                              option.palette.brush(ColorGroup(option.state), QPalette::Base));
        }
        if (!grid_->Column(index.column()).BoolSwitch()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The base paint is skipped for BoolSwitch cells, so their highlight is filled here.
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(option.rect,
                              option.palette.brush(ColorGroup(option.state), QPalette::Highlight));
        }
        QStyleOptionButton box;
        box.rect = TzvkDBGrid::CheckBoxRect(option.rect, grid_->StdImageSize());
        // The box takes only the Enabled bit of the cell state plus On or Off, so a disabled grid
        // draws disabled boxes.
        box.state = (option.state & QStyle::State_Enabled) |
                    (grid_->IsChecked(index) ? QStyle::State_On : QStyle::State_Off);
        box.palette = option.palette;
        grid_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, grid_);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& /*index*/) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // The QPointer empties itself if the editor is deleted elsewhere, so Editor() never
        // returns a dead widget.
        editor_ = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The editor starts from the displayed text, not the edit-role value, so it shows what the
        // cell showed.
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
    }

    // Runs `apply`, which puts the editor's text into the field, as a
    // handler; false when it failed (its box has been shown). A box refusing
    // the text takes the focus from the editor: meanwhile that neither
    // applies the text a second time (a second box) nor closes the editor,
    // which keeps the text for the user to mend.
    template <class F>
    bool RunApply(F&& apply) const {
        if (applying_) {
            return false;  // the box refusing this text is open
        }
        applying_ = true;
        bool applied = false;
        // If apply throws, RunHandler takes it and `applied` stays false.
        platform::RunHandler([&] {
            apply();
            applied = true;
        });
        // Cleared after either outcome, so the next commit or Enter can apply again.
        applying_ = false;
        return applied;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // A commit started by the view, such as moving to another cell, goes through the same
        // guard as Enter in the editor.
        RunApply([&] { Apply(editor, model, index); });
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        // While a refusing box is open, the focus loss is kept from the base filter, which would
        // commit the text a second time and close the editor; returning false still lets the
        // editor get the event.
        if (applying_ && event->type() == QEvent::FocusOut) {
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Only the tracked editor clears the pointer, so destroying an older editor later does not
        // forget a newer one.
        if (editor_ == editor) {
            editor_ = nullptr;
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

  private:
    // Disabled state maps to Disabled; otherwise an active window paints Normal and an inactive
    // one Inactive.
    static QPalette::ColorGroup ColorGroup(QStyle::State state) {
        if (!(state & QStyle::State_Enabled)) {
            return QPalette::Disabled;
        }
        return (state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
    }

    TzvkDBGrid* grid_;
    mutable QPointer<QWidget> editor_;
    mutable bool applying_ = false;
};

TzvkDBGrid::TzvkDBGrid(QWidget* parent) : QTableView(parent) {
    delegate_ = new TzvkGridDelegate(this);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // These triggers can open an editor anywhere; the edit override still refuses cells that
    // CanOpenEditor rejects.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(18);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
}

void TzvkDBGrid::SetDataSet(platform::DataSet* dataSet, std::vector<TzvkColumn> columns) {
    dataSet_ = dataSet;
    columns_ = std::move(columns);
    BuildModel();
}

void TzvkDBGrid::BuildModel() {
    // The old model is deleted only after setModel moved the view to the new one (or to none), so
    // the view never holds a deleted model.
    platform::DataSetModel* old = model_;
    model_ = nullptr;
    if (dataSet_ != nullptr) {
        std::vector<platform::DataSetModel::Column> modelColumns;
        for (const TzvkColumn& c : columns_) {
            modelColumns.push_back(
                {c.Field, c.Title, c.Width, c.ReadOnly, c.Calculated, c.Numeric, c.Alignment});
        }
        model_ = new platform::DataSetModel(*dataSet_, std::move(modelColumns), this);
    }
    setModel(model_);
    delete old;
    FitColumns();
    // A new model has no current cell yet; this puts it on the data set's record.
    SyncCurrentRow();
}

void TzvkDBGrid::FitColumns() {
    for (int i = 0; i < ColumnCount(); ++i) {
        platform::SetColumnWidthForTitle(this, i, Column(i).Width);
    }
    updateGeometry();  // the size hint follows the columns
}

void TzvkDBGrid::SetRowsInSizeHint(int rows) {
    rowsInSizeHint_ = rows;
    updateGeometry();
}

QSize TzvkDBGrid::sizeHint() const {
    return rowsInSizeHint_ > 0 ? platform::GridSizeFor(this, rowsInSizeHint_)
                               : QTableView::sizeHint();
}

bool TzvkDBGrid::ShowsSelection() const {
    const QWidget* editor = delegate_->Editor();
    return hasFocus() || (editor != nullptr && editor->hasFocus());
}

void TzvkDBGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // Painting depends on ShowsSelection, so the whole viewport is repainted when the focus comes
    // or goes.
    viewport()->update();
}

void TzvkDBGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void TzvkDBGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // A new font changes the width the titles need, so the columns are fitted again.
    if (event->type() == QEvent::FontChange && model_ != nullptr) {
        FitColumns();
    }
}

void TzvkDBGrid::SetOptions(TzvkGridOptions options) {
    options_ = options;
    // dgEditing is not shown here; CanChange reads it at each edit.
    horizontalHeader()->setVisible(options.testFlag(dgTitles));
    verticalHeader()->setVisible(options.testFlag(dgIndicator));
}

void TzvkDBGrid::SetStdImageSize(int size) {
    stdImageSize_ = size;
    viewport()->update();
}

void TzvkDBGrid::Refresh() {
    if (model_ != nullptr) {
        model_->Reset();
    }
    SyncCurrentRow();
}

void TzvkDBGrid::SyncCurrentRow() {
    // No model, no rows or a data set at Eof leaves nothing to point at. A model exists only with
    // a data set, so dataSet_ is non-null past this test.
    if (model_ == nullptr || model_->rowCount() == 0 || dataSet_->Eof()) {
        UpdateIndicator();
        return;
    }
    // The current column is kept while the row follows the record; with no current cell it starts
    // at column 0.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex index = model_->index(dataSet_->RecNo(), column);
    // Setting only on a change avoids a needless currentChanged.
    if (index != currentIndex()) {
        setCurrentIndex(index);
    }
    UpdateIndicator();
}

void TzvkDBGrid::UpdateIndicator() {
    if (model_ != nullptr && model_->rowCount() > 0) {
        // The whole vertical header is repainted so the indicator moves to the current row.
        emit model_->headerDataChanged(Qt::Vertical, 0, model_->rowCount() - 1);
    }
}

void TzvkDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // An open editor puts its text into the row being left first.
    QTableView::currentChanged(current, previous);
    // When SyncCurrentRow sets the index, the row already equals RecNo, so nothing is moved again.
    if (current.isValid() && dataSet_ != nullptr && current.row() != dataSet_->RecNo()) {
        bool moved = false;
        platform::RunHandler([&] {
            dataSet_->MoveTo(current.row());
            moved = true;
        });
        if (!moved) {
            // The row being left could not be posted: stay on it.
            QMetaObject::invokeMethod(this, &TzvkDBGrid::SyncCurrentRow, Qt::QueuedConnection);
        }
    }
    UpdateIndicator();
}

void TzvkDBGrid::UpdateData() {
    QWidget* editor = delegate_->Editor();
    if (editor == nullptr) {
        return;
    }
    // Apply is called directly, not through RunApply: an exception reaches the caller and
    // closeEditor is skipped, so the editor stays open with its text.
    delegate_->Apply(editor, model_, currentIndex());
    // NoHint: the editor closes without moving to another cell.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TzvkDBGrid::CancelEditor() {
    if (QWidget* editor = delegate_->Editor()) {
        // RevertModelCache closes the editor with its text discarded.
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

QWidget* TzvkDBGrid::InplaceEditor() const {
    return delegate_->Editor();
}

bool TzvkDBGrid::CanChange(const QModelIndex& index) const {
    return index.isValid() && dataSet_ != nullptr && options_.testFlag(dgEditing) &&
           !Column(index.column()).ReadOnly && dataSet_->CanModify();
}

bool TzvkDBGrid::CanOpenEditor(const QModelIndex& index) const {
    // BoolSwitch columns fail this test, since switching on disables the editor, yet CanChange
    // still lets them be toggled.
    return CanChange(index) && !Column(index.column()).DisableEditor();
}

bool TzvkDBGrid::IsChecked(const QModelIndex& index) const {
    // Any non-zero value reads checked; a Null field converts to 0 and reads unchecked.
    return model_->data(index, Qt::EditRole).toInt() != 0;
}

void TzvkDBGrid::Toggle(const QModelIndex& index) {
    // A field reading 5 is checked and becomes 0; a Null field becomes 1.
    model_->setData(index, IsChecked(index) ? 0 : 1, Qt::EditRole);
}

// Example: a 40x30 cell at (10,20) with size 16 gives dx 12, dy 7 and the corners (22,27) and
// (37,42), a 16x16 box. With an odd leftover, as a 41-wide cell, the box is one pixel wider, 17.
QRect TzvkDBGrid::CheckBoxRect(const QRect& cell, int size) {
    const int dx = (cell.width() - size) / 2;
    const int dy = (cell.height() - size) / 2;
    // Left/top inclusive, right/bottom exclusive, as the cell's own edges.
    const int right = cell.left() + cell.width();
    const int bottom = cell.top() + cell.height();
    return QRect(QPoint(cell.left() + dx, cell.top() + dy),
                 QPoint(right - dx - 1, bottom - dy - 1));
}

bool TzvkDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // An invalid index is left to the base class.
    if (index.isValid() && !CanOpenEditor(index)) {
        return false;
    }
    const bool editing = QTableView::edit(index, trigger, event);
    if (QWidget* editor = delegate_->Editor()) {
        // Installed after the view's own filter, so it sees the keys first.
        editor->installEventFilter(this);
    }
    return editing;
}

bool TzvkDBGrid::eventFilter(QObject* watched, QEvent* event) {
    // Other events, and events of other objects, go to the view's own filter.
    if (event->type() != QEvent::KeyPress || watched != delegate_->Editor()) {
        return QTableView::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        // Other keys are reported and then reach the editor unchanged.
        emit keyPress(key);
        return false;
    }
    // Enter is consumed either way, so the view does not handle it too; keyPress follows only a
    // successful apply, and a failure leaves the editor open.
    if (delegate_->RunApply([this] { UpdateData(); })) {
        emit keyPress(key);
    }
    return true;
}

void TzvkDBGrid::keyPressEvent(QKeyEvent* event) {
    // Emitted before the base handling, so listeners see the key before the view moves.
    emit keyPress(event->key());
    QTableView::keyPressEvent(event);
}

bool TzvkDBGrid::IsToggleClick(const QMouseEvent* event, const QModelIndex& index) const {
    // Only the data set's current row toggles: when the double click lands on another row and the
    // move there fails, the row differs and nothing switches.
    return event->button() == Qt::LeftButton && index.isValid() &&
           Column(index.column()).BoolSwitch() && CanChange(index) &&
           index.row() == dataSet_->RecNo();
}

void TzvkDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The view makes the cell current first when no press came before.
    const QPersistentModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (IsToggleClick(event, index)) {
        // An error of the data set while toggling goes through RunHandler.
        platform::RunHandler([&] { Toggle(index); });
    }
}

}  // namespace dialogs

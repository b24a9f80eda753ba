#pragma once

#include <QFlags>
#include <QTableView>
#include <functional>
#include <vector>

namespace platform {
class DataSet;
class DataSetModel;
}  // namespace platform

namespace dialogs {

// One column of a TzvkDBGrid: the field it shows and how it may be changed.
class TzvkColumn {
  public:
    TzvkColumn() = default;
    TzvkColumn(QString field, QString title, int width = 64);

    QString Field;
    QString Title;
    int Width = 64;  // at least: a title that needs more widens the column
    bool ReadOnly = false;
    // A calculated column shows this text of a row instead of a field.
    std::function<QString(const platform::DataSet& dataSet, int row)> Calculated;
    // A floating-point field, shown and typed in the locale's form.
    bool Numeric = false;
    Qt::Alignment Alignment = {};

    // No in-place text editor opens in the column.
    bool DisableEditor() const { return disableEditor_; }
    void SetDisableEditor(bool disable) { disableEditor_ = disable; }
    // The column shows its field as a check box that a left double click
    // switches between 0 and 1. Switching on also disables the text editor.
    bool BoolSwitch() const { return boolSwitch_; }
    void SetBoolSwitch(bool on);

  private:
    bool disableEditor_ = false;
    bool boolSwitch_ = false;
};

enum TzvkGridOption {
    dgEditing = 0x1,    // cells may be changed
    dgTitles = 0x2,     // title row
    dgIndicator = 0x4,  // row indicator at the left
};
Q_DECLARE_FLAGS(TzvkGridOptions, TzvkGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TzvkGridOptions)

class TzvkGridDelegate;

// A data-aware grid over a DataSet. Its current row is the data set's
// current row: moving in the grid moves the data set, which posts a pending
// edit of the row being left. Text cells are edited in place; a column with
// BoolSwitch shows a check box instead of its text. Enter in the in-place
// editor puts its text into the field and closes it.
class TzvkDBGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TzvkDBGrid(QWidget* parent = nullptr);

    // Shows `dataSet` (which must outlive the grid) in `columns`.
    void SetDataSet(platform::DataSet* dataSet, std::vector<TzvkColumn> columns);
    platform::DataSet* Data() const { return dataSet_; }
    platform::DataSetModel* Model() const { return model_; }

    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TzvkColumn& Column(int index) { return columns_[static_cast<size_t>(index)]; }
    const TzvkColumn& Column(int index) const { return columns_[static_cast<size_t>(index)]; }

    TzvkGridOptions Options() const { return options_; }
    void SetOptions(TzvkGridOptions options);

    // The grid asks for room for every column and `rows` rows whole (its
    // size hint); 0, the default, asks for what any scroll area asks for.
    void SetRowsInSizeHint(int rows);
    QSize sizeHint() const override;

    // Side of the check box of BoolSwitch columns, centred in the cell.
    int StdImageSize() const { return stdImageSize_; }
    void SetStdImageSize(int size);

    // Call after the data set was opened, closed or changed other than through
    // the grid: reloads the rows and follows the data set's current row.
    void Refresh();
    // Makes the data set's current row the grid's current row.
    void SyncCurrentRow();
    // Puts the text of an open in-place editor into the field and closes the
    // editor; the row stays in edit. Throws what the data set throws.
    void UpdateData();
    // Closes an open in-place editor without putting its text into the field.
    void CancelEditor();
    // The open in-place editor, if any.
    QWidget* InplaceEditor() const;

    // Whether the cell may be changed: editing on, data set modifiable,
    // column not read-only.
    bool CanChange(const QModelIndex& index) const;
    // Whether a BoolSwitch cell is drawn checked.
    bool IsChecked(const QModelIndex& index) const;
    // Switches a BoolSwitch cell: 1 for a field that reads 0, else 0; the row
    // stays in edit. Throws what the data set throws.
    void Toggle(const QModelIndex& index);

    // The selected cell is highlighted only while the grid (or its in-place
    // editor) has the focus.
    bool ShowsSelection() const;

    // The check box of a cell: the cell shrunk by (cell side - size) / 2 on
    // each side.
    static QRect CheckBoxRect(const QRect& cell, int size);

  signals:
    // A key pressed in the grid or in its in-place editor; for Enter in the
    // editor, after the editor's text went into the field.
    void keyPress(int key);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    void BuildModel();
    // Each column its width, or wider where its title needs more.
    void FitColumns();
    void UpdateIndicator();
    bool CanOpenEditor(const QModelIndex& index) const;
    bool IsToggleClick(const QMouseEvent* event, const QModelIndex& index) const;

    platform::DataSet* dataSet_ = nullptr;
    platform::DataSetModel* model_ = nullptr;
    TzvkGridDelegate* delegate_ = nullptr;
    std::vector<TzvkColumn> columns_;
    TzvkGridOptions options_ = dgEditing | dgTitles | dgIndicator;
    int stdImageSize_ = 16;
    int rowsInSizeHint_ = 0;
};

}  // namespace dialogs

#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

namespace platform {

class DataSet;

// A table model over a DataSet, for the grids of the dialogs. Each column
// shows one field, or a text calculated from the row. Editing a cell moves the
// data set to that row (which posts a pending edit of another row) and puts
// the new value into the row's edit; nothing is written before the data set
// posts.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        QString field;
        QString title;
        int width = 64;
        bool readOnly = false;
        // A calculated column: shows this text of a row and is never edited.
        std::function<QString(const DataSet& dataSet, int row)> calculated = nullptr;
        // A floating-point field: shown, and typed, in the locale's form (its
        // decimal separator, no grouping); an empty text is Null, a text that
        // is no number is refused with an error.
        bool numeric = false;
        Qt::Alignment alignment = {};  // default: the view's
    };

    DataSetModel(DataSet& dataSet, std::vector<Column> columns, QObject* parent = nullptr);
    ~DataSetModel() override;

    // Call after the data set was opened, closed or changed other than
    // through this model. Rows the data set has not read yet are read in
    // pieces, one piece a pass of the event loop after the views have
    // painted the rows read (and when a view scrolls to them): where the
    // data set reads its rest on a thread of its own, they are taken as they
    // arrive, and the event loop never waits for the database.
    void Reset();
    // The same around `change`, which closes, opens or runs the data set
    // again: the views let go of the old rows before and take the new ones
    // after it, also when it throws.
    void Reset(const std::function<void()>& change);
    // Makes `row` the data set's current row (posting a pending edit of
    // another row, which may throw) and moves the row marker to it.
    void SetCurrentRow(int row);

    DataSet& Data() const { return dataSet_; }
    const Column& ColumnAt(int column) const { return columns_[static_cast<size_t>(column)]; }
    int FieldIndexOf(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    bool event(QEvent* e) override;

  private:
    // Reads at most `rows` more rows of the data set (or, where it reads its
    // rest on a thread of its own, takes those that arrived) and shows them
    // as inserted; true when more are waiting. An error goes to the
    // application's error box.
    bool ReadMore(int rows);
    void ReadRestWhenIdle();
    // The next piece of the rest at the next pass of the event loop.
    void PostReadPiece();
    // Rows that arrived from another thread: taken now, or once the pause
    // after the last take is over.
    void TakeArrivedRowsWhenDue();
    void TakeArrivedRows();
    // Shows the rows read after the first `before` as inserted, or all of
    // them anew when the data set replaced its rows since `generation`.
    void AnnounceRowsFrom(int before, quint64 generation);

    int unannounced_ = 0;  // rows read but not yet announced to the views
    QTimer takePause_;
    QElapsedTimer lastTake_;
    DataSet& dataSet_;
    std::vector<Column> columns_;
};

}  // namespace platform

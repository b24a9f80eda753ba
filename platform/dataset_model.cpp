#include "dataset_model.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <cmath>

#include "handlers.h"
#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/core/numbers.h"

namespace platform {

namespace {

constexpr int kFetchBlock = 256;  // rows read when a view scrolls to the end
// Rows of the rest read here in one pass of the event loop: a few
// milliseconds of work at most, so that the views answer in between.
constexpr int kPieceRows = 2000;
// Rows read on another thread are taken at most every kTakePauseMs, up to
// kTakeRows at a time: each take has the views lay out and paint anew, and a
// dialog that paints less often keeps more of the machine for answering.
constexpr int kTakePauseMs = 30;
constexpr int kTakeRows = 8000;

QLocale PlainLocale() {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator |
                            QLocale::RejectGroupSeparator);
    return locale;
}

// Text of a number field: 15 significant digits in the locale's form.
QString NumberText(const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || value.typeId() == QMetaType::QString) {
        return value.toString();  // whatever the file holds that is no number
    }
    return PlainLocale().toString(number, 'g', 15);
}

// Typed text into a number field's value.
QVariant NumberValue(const QVariant& typed) {
    if (typed.isNull() || !typed.isValid()) {
        return QVariant(QMetaType::fromType<double>());
    }
    if (typed.typeId() != QMetaType::QString) {
        return typed.toDouble();
    }
    const QString text = typed.toString().trimmed();
    if (text.isEmpty()) {
        return QVariant(QMetaType::fromType<double>());
    }
    bool ok = false;
    const double number = PlainLocale().toDouble(text, &ok);
    // A number beyond those the programs compute with is refused as well.
    if (!ok || !IsUsableNumber(number)) {
        throw Error(QStringLiteral("«%1» не является числом.").arg(typed.toString()));
    }
    return number;
}

}  // namespace

DataSetModel::DataSetModel(DataSet& dataSet, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet), columns_(std::move(columns)) {
    takePause_.setSingleShot(true);
    connect(&takePause_, &QTimer::timeout, this, [this] { TakeArrivedRows(); });
}

DataSetModel::~DataSetModel() {
    dataSet_.StopArrivalNotices();  // the data set outlives the model
}

void DataSetModel::Reset() {
    Reset([] {});
}

void DataSetModel::Reset(const std::function<void()>& change) {
    beginResetModel();
    unannounced_ = 0;
    try {
        change();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
    lastTake_.invalidate();  // the first rows of the rest are taken at once
    ReadRestWhenIdle();
}

namespace {

// Posted below the priority of the windows' update requests (Qt's low
// priority), so that the views paint the rows read so far first.
const QEvent::Type kReadRestEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr int kAfterPainting = Qt::LowEventPriority - 1;

}  // namespace

void DataSetModel::ReadRestWhenIdle() {
    if (dataSet_.HasUnreadRows()) {
        PostReadPiece();
    }
}

void DataSetModel::PostReadPiece() {
    QCoreApplication::postEvent(this, new QEvent(kReadRestEvent), kAfterPainting);
}

bool DataSetModel::event(QEvent* e) {
    if (e->type() == kReadRestEvent) {
        // Once the rows read are painted, the rest is read on a thread of
        // its own where it can be, and its rows are taken as they arrive;
        // otherwise it is read here, a piece at a time.
        if (dataSet_.ReadingInBackground()) {
            TakeArrivedRowsWhenDue();
        } else if (dataSet_.HasUnreadRows() &&
                   !dataSet_.ReadRestInBackground([this] { PostReadPiece(); }) &&
                   ReadMore(kPieceRows)) {
            PostReadPiece();
        }
        return true;
    }
    return QAbstractTableModel::event(e);
}

void DataSetModel::TakeArrivedRowsWhenDue() {
    if (takePause_.isActive()) {
        return;  // a take is due already
    }
    const qint64 since = lastTake_.isValid() ? lastTake_.elapsed() : kTakePauseMs;
    if (since >= kTakePauseMs) {
        TakeArrivedRows();
    } else {
        takePause_.start(static_cast<int>(kTakePauseMs - since));
    }
}

void DataSetModel::TakeArrivedRows() {
    lastTake_.start();
    if (dataSet_.ReadingInBackground() && ReadMore(kTakeRows)) {
        takePause_.start(kTakePauseMs);
    }
}

bool DataSetModel::ReadMore(int rows) {
    if (!dataSet_.HasUnreadRows()) {
        return false;
    }
    const int before = dataSet_.RecordCount();
    const quint64 generation = dataSet_.Generation();
    bool more = false;
    RunHandler([&] {
        try {
            if (dataSet_.ReadingInBackground()) {
                more = dataSet_.TakeArrivedRows(rows);
            } else {
                dataSet_.ReadRows(before + rows);
                more = dataSet_.HasUnreadRows();
            }
        } catch (...) {
            AnnounceRowsFrom(before, generation);  // what was read before the error
            throw;
        }
        AnnounceRowsFrom(before, generation);
    });
    return more;
}

void DataSetModel::AnnounceRowsFrom(int before, quint64 generation) {
    if (dataSet_.Generation() != generation) {
        // The rows shown were replaced.
        beginResetModel();
        unannounced_ = 0;
        endResetModel();
        return;
    }
    const int after = dataSet_.RecordCount();
    if (after > before) {
        unannounced_ = after - before;
        beginInsertRows(QModelIndex(), before, after - 1);
        unannounced_ = 0;
        endInsertRows();
    }
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && dataSet_.Active() && dataSet_.HasUnreadRows();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) {
        ReadMore(kFetchBlock);
    }
}

void DataSetModel::SetCurrentRow(int row) {
    if (row == dataSet_.RecNo()) {
        return;
    }
    dataSet_.MoveTo(row);
    if (rowCount() > 0) {
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
}

int DataSetModel::FieldIndexOf(int column) const {
    return dataSet_.FieldIndex(ColumnAt(column).field);
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !dataSet_.Active() ? 0 : dataSet_.RecordCount() - unannounced_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    const Column& column = ColumnAt(index.column());
    if (role == Qt::TextAlignmentRole) {
        return column.alignment ? QVariant(int(column.alignment)) : QVariant();
    }
    if (column.calculated) {
        return role == Qt::DisplayRole || role == Qt::EditRole
                   ? QVariant(column.calculated(dataSet_, index.row()))
                   : QVariant();
    }
    const int field = FieldIndexOf(index.column());
    if (field < 0) {
        return QVariant();
    }
    const QVariant value = dataSet_.Value(index.row(), field);
    switch (role) {
        case Qt::DisplayRole:
            if (value.isNull()) {
                return QString();
            }
            return column.numeric ? NumberText(value) : value.toString();
        case Qt::EditRole:
            return value;
        default:
            return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const Column* column = index.isValid() ? &ColumnAt(index.column()) : nullptr;
    if (role != Qt::EditRole || column == nullptr || column->readOnly || column->calculated) {
        return false;
    }
    const QVariant stored = column->numeric ? NumberValue(value) : value;
    if (dataSet_.RecNo() != index.row()) {
        dataSet_.MoveTo(index.row());
    }
    dataSet_.SetField(column->field, stored);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !ColumnAt(index.column()).readOnly &&
        !ColumnAt(index.column()).calculated && dataSet_.CanModify()) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return QVariant();
    }
    if (orientation == Qt::Horizontal) {
        return section < columnCount() ? ColumnAt(section).title : QVariant();
    }
    return section == dataSet_.RecNo() ? QStringLiteral("▶") : QString();
}

}  // namespace platform

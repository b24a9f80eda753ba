#include "dataset_model.h"

#include "dataset.h"

namespace platform {

DataSetModel::DataSetModel(DataSet& dataSet, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet), columns_(std::move(columns)) {}

void DataSetModel::Reset() {
    beginResetModel();
    endResetModel();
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
    return parent.isValid() || !dataSet_.Active() ? 0 : dataSet_.RecordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    const int field = FieldIndexOf(index.column());
    if (field < 0) {
        return QVariant();
    }
    const QVariant value = dataSet_.Value(index.row(), field);
    switch (role) {
        case Qt::DisplayRole:
            return value.isNull() ? QString() : value.toString();
        case Qt::EditRole:
            return value;
        default:
            return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || ColumnAt(index.column()).readOnly) {
        return false;
    }
    if (dataSet_.RecNo() != index.row()) {
        dataSet_.MoveTo(index.row());
    }
    dataSet_.SetField(ColumnAt(index.column()).field, value);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !ColumnAt(index.column()).readOnly && dataSet_.CanModify()) {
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

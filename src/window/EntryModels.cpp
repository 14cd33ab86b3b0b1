/*
 * Serves list rows to Qt's views straight from two callbacks and, once built, changes its row
 * count only between Qt's begin and end calls. The source must change before the notification, as
 * appends and resets read the new count from it.
 */
#include "EntryModels.h"

TEntryListModel::TEntryListModel(TRowSource rows, TDataSource data, QObject* parent)
    : QAbstractListModel(parent), rows_(std::move(rows)), data_(std::move(data)) {
    shownRows_ = rows_();
}

int TEntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

QVariant TEntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shownRows_) return {};
    return data_(index.row(), role);
}

void TEntryListModel::rowsAppended() {
    const int rows = rows_();
    if (rows <= shownRows_) return;
    // With 3 rows shown and 5 in the source, rows 3 to 4 are announced.
    beginInsertRows({}, shownRows_, rows - 1);
    shownRows_ = rows;
    endInsertRows();
}

void TEntryListModel::rowRemoved(int row) {
    beginRemoveRows({}, row, row);
    --shownRows_;
    endRemoveRows();
}

void TEntryListModel::rowsChanged(int first, int last) {
    if (first <= last) emit dataChanged(index(first), index(last));
}

void TEntryListModel::reset() {
    beginResetModel();
    shownRows_ = rows_();
    endResetModel();
}

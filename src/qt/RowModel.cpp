/*
 * Serves the policy's rows to the views and turns each change the policy reports into the matching
 * model signals. data() fetches a row afresh on each call that needs one, within the count last
 * announced. follow() has to come after the policy's list has changed, since appending and
 * resetting read the new count from it.
 */
#include "RowModel.h"

#include <QColor>

namespace {

QColor QtColour(TRowTone tone) {
    const TColour colour = ToneColour(tone);
    return QColor(colour.red, colour.green, colour.blue);
}

}  // namespace

TRowModel::TRowModel(const TWindowPolicy& policy, TList list, QObject* parent)
    : QAbstractListModel(parent), policy_(policy), list_(list) {
    shownRows_ = int(policy_.rowCount(list_));
}

int TRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

QVariant TRowModel::data(const QModelIndex& index, int role) const {
    // Checked against the announced count, not the policy's: rows it has added but follow() has
    // not yet announced stay hidden.
    if (!index.isValid() || index.row() >= shownRows_) return {};
    // A view asks for a dozen roles per row it paints; only these say anything here. A screen
    // reader hears the row's text, and its tooltip as the description.
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::ForegroundRole:
        case Qt::AccessibleTextRole:
        case Qt::AccessibleDescriptionRole: break;
        default: return {};
    }
    const TRow row = policy_.row(list_, std::size_t(index.row()));
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return QString::fromStdString(row.text);
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return row.toolTip.empty() ? QVariant() : QVariant(QString::fromStdString(row.toolTip));
        // Only the foreground role gets this far. An empty answer for a plain row leaves the view
        // its own text colour.
        default: return row.tone == TRowTone::Plain ? QVariant() : QVariant(QtColour(row.tone));
    }
}

void TRowModel::follow(const TRowsChange& change) {
    switch (change.kind) {
        case TRowsChange::Appended: {
            // With 5 rows shown and 8 in the policy, rows 5 to 7 are inserted. One call catches up
            // with everything added so far, so a later notice may find nothing left to do.
            const int rows = int(policy_.rowCount(list_));
            if (rows <= shownRows_) return;
            beginInsertRows({}, shownRows_, rows - 1);
            shownRows_ = rows;
            endInsertRows();
            return;
        }
        case TRowsChange::Removed:
            beginRemoveRows({}, int(change.first), int(change.last));
            // Both ends are included: removing 2 to 4 takes away 3 rows.
            shownRows_ -= int(change.last - change.first + 1);
            endRemoveRows();
            return;
        case TRowsChange::Changed:
            if (change.first <= change.last) {
                emit dataChanged(index(int(change.first)), index(int(change.last)));
            }
            return;
        case TRowsChange::Reset:
            beginResetModel();
            shownRows_ = int(policy_.rowCount(list_));
            endResetModel();
            return;
    }
}

// Qt's model/view over the session's entries. The model keeps no copy of the entries: it reads
// them when a view asks, and remembers only how many rows it has told the views about, so that
// the views never see the count change without the matching signal.
#pragma once

#include <QAbstractListModel>
#include <functional>

class TEntryListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using TRowSource = std::function<int()>;
    using TDataSource = std::function<QVariant(int row, int role)>;

    TEntryListModel(TRowSource rows, TDataSource data, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Tell the views what just changed in the source.
    void rowsAppended();  // rows were added at the end
    void rowRemoved(int row);
    void rowsChanged(int first, int last);
    void reset();  // anything else, such as a list emptied

private:
    TRowSource rows_;
    TDataSource data_;
    int shownRows_ = 0;
};

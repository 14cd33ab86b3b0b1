// Qt's model/view over one of the policy's two lists. The model keeps no copy of the rows: it asks
// the policy for a row when a view (or a screen reader) wants it, and remembers only how many rows
// it has told the views about, so that the views never see the count change without the matching
// signal.
#pragma once

#include <QAbstractListModel>

#include "WindowPolicy.h"

class TRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    TRowModel(const TWindowPolicy& policy, TList list, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // What the policy says changed in its list.
    void follow(const TRowsChange& change);

private:
    const TWindowPolicy& policy_;
    TList list_;
    int shownRows_ = 0;
};

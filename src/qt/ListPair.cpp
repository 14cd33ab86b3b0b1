// The two lists side by side: each a view over the policy's rows, one row height for both, long
// paths shortened in the middle, several rows selectable; a selection made in either goes to the
// policy, which says what both select; scrolling either scrolls the other.
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "CheckMD5.h"
#include "RowModel.h"

namespace {

// Every row of both lists gets the same height, whatever glyphs its text falls back on, and no
// width of its own: a row is as wide as its list, and a long path is shortened to fit instead of
// widening the list.
class TRowDelegate : public QStyledItemDelegate {
public:
    TRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, height_};
    }

private:
    int height_;
};

TSelection SelectionOf(const QListView* list) {
    std::vector<TRowRange> ranges;
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        ranges.push_back({std::size_t(range.top()), std::size_t(range.bottom())});
    }
    const QModelIndex current = list->selectionModel()->currentIndex();
    return TSelection::Normalised(std::move(ranges), current.isValid() ? current.row() : -1,
                                  std::size_t(list->model()->rowCount()));
}

}  // namespace

QListView* TMD5FormQt::list(TList which) const {
    return static_cast<QListView*>(
        control(which == TList::Files ? TControl::NeedCheckFileList : TControl::FileResultList));
}

void TMD5FormQt::setUpLists() {
    files_ = new TRowModel(policy_, TList::Files, this);
    results_ = new TRowModel(policy_, TList::Results, this);
    // A result stands beside its file only while both lists have the same rows at the same
    // heights and the same first row: one font, one row height, no horizontal bar to take height
    // from one of them, and scrolling either scrolls the other.
    auto* rows =
        new TRowDelegate(std::max(WindowDescription().rowHeight, fontMetrics().height()), this);
    for (const TList which : {TList::Files, TList::Results}) {
        QListView* shown = list(which);
        shown->setModel(which == TList::Files ? files_ : results_);
        shown->setFont(font());
        shown->setItemDelegate(rows);
        shown->setUniformItemSizes(true);
        shown->setTextElideMode(Qt::ElideMiddle);
        shown->setSelectionMode(QAbstractItemView::ExtendedSelection);
        shown->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // By pixel, as the result list may scroll past its own last row (below).
        shown->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        shown->verticalScrollBar()->setSingleStep(rows->sizeHint({}, {}).height());
        QItemSelectionModel* selection = shown->selectionModel();
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                [this, which] { listSelectionChanged(which); });
        connect(selection, &QItemSelectionModel::currentChanged, this,
                [this, which] { listSelectionChanged(which); });
    }
    QScrollBar* filesBar = list(TList::Files)->verticalScrollBar();
    QScrollBar* resultsBar = list(TList::Results)->verticalScrollBar();
    connect(filesBar, &QScrollBar::valueChanged, this,
            [this, resultsBar](int value) { followScroll(resultsBar, value); });
    connect(resultsBar, &QScrollBar::valueChanged, this,
            [this, filesBar](int value) { followScroll(filesBar, value); });
    // During a run the result list is shorter than the file list; it takes the file list's range
    // all the same, so that it can follow wherever the file list goes. Set from its own
    // rangeChanged, the wider range is in place before the bar would clamp its value.
    connect(filesBar, &QScrollBar::rangeChanged, resultsBar, &QScrollBar::setRange);
    connect(resultsBar, &QScrollBar::rangeChanged, this, [filesBar, resultsBar](int low, int high) {
        if (low != filesBar->minimum() || high != filesBar->maximum()) {
            resultsBar->setRange(filesBar->minimum(), filesBar->maximum());
        }
    });
}

void TMD5FormQt::followScroll(QScrollBar* follower, int value) {
    if (scrollingByCode_) return;
    scrollingByCode_ = true;
    follower->setValue(value);
    scrollingByCode_ = false;
}

void TMD5FormQt::rowsChanged(TList which, const TRowsChange& change) {
    // The views drop or move their selections with the rows; that is not the user selecting.
    const bool wasSelectingByCode = selectingByCode_;
    selectingByCode_ = true;
    (which == TList::Files ? files_ : results_)->follow(change);
    selectingByCode_ = wasSelectingByCode;
}

void TMD5FormQt::listSelectionChanged(TList which) {
    if (selectingByCode_ || ending_) return;
    const TSelection selection = SelectionOf(list(which));
    if (which == TList::Files) {
        policy_.NeedCheckFileListClick(selection);
    } else {
        policy_.FileResultListClick(selection);
    }
}

void TMD5FormQt::showSelection(TList which, const TSelection& selection) {
    QListView* shown = list(which);
    if (SelectionOf(shown) == selection) return;
    selectingByCode_ = true;
    QAbstractItemModel* model = shown->model();
    QItemSelection rows;
    for (const TRowRange& range : selection.ranges) {
        rows.select(model->index(int(range.first), 0), model->index(int(range.last), 0));
    }
    shown->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    const QModelIndex current =
        selection.current >= 0 ? model->index(int(selection.current), 0) : QModelIndex();
    shown->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    if (current.isValid()) shown->scrollTo(current);
    selectingByCode_ = false;
}

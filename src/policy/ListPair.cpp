// The two lists side by side: their rows, their selections (which follow each other), deleting
// and clearing, copying from them and comparing with a pasted digest.
#include <algorithm>

#include "Algorithms.h"
#include "Verdict.h"
#include "WindowPolicy.h"
#include "WindowTexts.h"
#include "Wording.h"

// ---- selections

std::size_t TSelection::count() const {
    std::size_t rows = 0;
    for (const TRowRange& range : ranges) rows += range.last - range.first + 1;
    return rows;
}

bool TSelection::contains(std::size_t row) const {
    const auto after =
        std::upper_bound(ranges.begin(), ranges.end(), row,
                         [](std::size_t at, const TRowRange& range) { return at < range.first; });
    return after != ranges.begin() && row <= std::prev(after)->last;
}

std::vector<std::size_t> TSelection::rows() const {
    std::vector<std::size_t> all;
    all.reserve(count());
    for (const TRowRange& range : ranges) {
        for (std::size_t row = range.first; row <= range.last; ++row) all.push_back(row);
    }
    return all;
}

TSelection TSelection::One(long row) {
    if (row < 0) return {};
    return {{{std::size_t(row), std::size_t(row)}}, row};
}

TSelection TSelection::Normalised(std::vector<TRowRange> ranges, long current,
                                  std::size_t rowCount) {
    TSelection selection;
    for (TRowRange& range : ranges) {
        if (range.first > range.last) std::swap(range.first, range.last);
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const TRowRange& a, const TRowRange& b) { return a.first < b.first; });
    for (TRowRange range : ranges) {
        if (range.first >= rowCount) break;
        range.last = std::min(range.last, rowCount - 1);
        if (!selection.ranges.empty() && range.first <= selection.ranges.back().last + 1) {
            selection.ranges.back().last = std::max(selection.ranges.back().last, range.last);
        } else {
            selection.ranges.push_back(range);
        }
    }
    selection.current = current >= 0 && std::size_t(current) < rowCount ? current : -1;
    return selection;
}

namespace {

// The part of a selection that lies within a list of rowCount rows.
TSelection Within(const TSelection& selection, std::size_t rowCount) {
    return TSelection::Normalised(selection.ranges, selection.current, rowCount);
}

// The marks of a checked folder's rows, beside ✓ and ✗: a file its check files do not name, and
// a listed file found under another name.
constexpr char NewMark[] = "✚ ";
constexpr char MovedMark[] = "➜ ";

}  // namespace

// ---- rows

std::size_t TWindowPolicy::rowCount(TList list) const {
    return list == TList::Files ? session_.entries().size() : display_.resultRows;
}

TRow TWindowPolicy::row(TList list, std::size_t index) const {
    const TEntry& entry = session_.entries()[index];
    TRow row;
    if (list == TList::Files) {
        row.text = DisplayTextOf(entry.path);
        row.toolTip = row.text;
        if (entry.expected) {
            row.toolTip += '\n';
            row.toolTip += Text(TTextId::ExpectedTip, {FactsOf(entry.expected->algorithm).name,
                                                       AnyDigestToText(*entry.expected)});
            // Marked from the moment it has a digest to be compared with, until a result of its
            // algorithm says how the comparison went.
            if (entry.result.outcome == TOutcome::Pending ||
                (entry.result.outcome == TOutcome::Digested &&
                 VerdictOf(entry) == TVerdict::Unchecked)) {
                row.tone = TRowTone::Awaiting;
            }
        }
        switch (VerdictOf(entry)) {
            case TVerdict::New:
                row.text = NewMark + row.text;
                row.tone = TRowTone::New;
                row.toolTip += '\n' + Text(TTextId::NewFileTip);
                break;
            case TVerdict::MovedHere:
                row.text = MovedMark + row.text;
                row.tone = TRowTone::Moved;
                row.toolTip += '\n' + Text(TTextId::MovedFrom, {DisplayTextOf(entry.movedFrom)});
                break;
            case TVerdict::Moved:
                row.tone = TRowTone::Moved;
                row.toolTip += '\n' + Text(TTextId::MovedTo, {DisplayTextOf(entry.movedTo)});
                break;
            default: break;
        }
        return row;
    }
    if (entry.result.outcome == TOutcome::Pending) {
        row.text = Text(TTextId::NotCalculated);
        row.tone = TRowTone::NotDone;
        return row;
    }
    const std::string line = ResultRowText(entry.result);
    switch (VerdictOf(entry)) {
        case TVerdict::Unchecked: row.text = line; break;
        case TVerdict::Matched:
            row.text = "✓ " + line;
            row.tone = TRowTone::Matched;
            break;
        case TVerdict::Mismatched:
            row.text = "✗ " + line;
            row.tone = TRowTone::Mismatched;
            break;
        case TVerdict::Unreadable:
            row.text = line;
            row.tone = TRowTone::Unreadable;
            break;
        case TVerdict::New:
            row.text = NewMark + line;
            row.tone = TRowTone::New;
            break;
        case TVerdict::MovedHere:
            row.text = MovedMark + line;
            row.tone = TRowTone::Moved;
            row.toolTip = Text(TTextId::MovedFrom, {DisplayTextOf(entry.movedFrom)});
            break;
        case TVerdict::Moved:
            row.text = MovedMark + Text(TTextId::MovedTo, {DisplayTextOf(entry.movedTo)});
            row.tone = TRowTone::Moved;
            break;
    }
    if (entry.expected) {
        row.toolTip = Text(TTextId::ExpectedAndActualTip, {DigestRowText(*entry.expected), line});
    }
    return row;
}

void TWindowPolicy::setResultRows(std::size_t rows) {
    if (rows == display_.resultRows) return;
    const bool grew = rows > display_.resultRows;
    const std::size_t before = display_.resultRows;
    display_.resultRows = rows;
    face_.rowsChanged(TList::Results,
                      {grew ? TRowsChange::Appended : TRowsChange::Reset, 0, 0, rows});
    // A file waiting for its result to be compared is marked until the result comes.
    if (grew) awaitingRowsChanged(before, rows);
}

void TWindowPolicy::awaitingRowsChanged(std::size_t first, std::size_t end) {
    const std::vector<TEntry>& entries = session_.entries();
    end = std::min(end, entries.size());
    while (first < end && !entries[first].expected) ++first;
    while (end > first && !entries[end - 1].expected) --end;
    if (first < end) face_.rowsChanged(TList::Files, {TRowsChange::Changed, first, end - 1, 0});
}

// ---- selecting

void TWindowPolicy::selectFiles(const TSelection& selection) {
    view_.selectedFiles = Within(selection, session_.entries().size());
    view_.selectedResults = Within(selection, display_.resultRows);
}

void TWindowPolicy::NeedCheckFileListClick(const TSelection& selection) {
    selectFiles(selection);
    show();
}

void TWindowPolicy::FileResultListClick(const TSelection& selection) {
    // A result stands for its file: selecting it selects the file beside it too.
    view_.selectedResults = Within(selection, display_.resultRows);
    view_.selectedFiles = Within(selection, session_.entries().size());
    show();
}

// ---- deleting and clearing

void TWindowPolicy::DeleteBtnClick() {
    if (!enabled(TCommand::Delete) || view_.selectedFiles.empty()) return;
    const bool pairedResults = display_.resultRows > 0;
    // Once there are results, a file goes only together with its result, so that the two lists
    // stay paired line by line.
    if (pairedResults && display_.resultRows != session_.entries().size()) return;
    const std::vector<TRowRange> ranges = view_.selectedFiles.ranges;
    if (!session_.removeRows(view_.selectedFiles.rows())) return;
    // Highest first, so that each change's rows are still where the face has them.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        if (pairedResults) {
            face_.rowsChanged(TList::Results, {TRowsChange::Removed, range->first, range->last});
        }
        face_.rowsChanged(TList::Files, {TRowsChange::Removed, range->first, range->last});
    }
    if (pairedResults) display_.resultRows = session_.entries().size();
    view_.selectedFiles = view_.selectedResults = {};
    // The verdicts counted in the third panel go with the files they were about.
    if (display_.showingVerdicts) {
        if (CountVerdicts(session_.entries()).any()) {
            showVerdictCounts();
        } else {
            display_.showingVerdicts = false;
            showFigures(Text(TTextId::Welcome), false);
        }
    }
    show();
}

void TWindowPolicy::ClearBtnClick() {
    if (!enabled(TCommand::Clear) || !session_.clear()) return;
    display_.resultRows = 0;
    face_.rowsChanged(TList::Files, {TRowsChange::Reset});
    face_.rowsChanged(TList::Results, {TRowsChange::Reset});
    intake_.checkFilesNotWalked.clear();
    for (const TCommand button : {TCommand::Calculate, TCommand::Delete, TCommand::Save}) {
        buttons_[std::size_t(button)] = false;
    }
    view_.currentBar = view_.allBar = 0;
    view_.selectedFiles = view_.selectedResults = {};
    view_.statusText = Text(TTextId::Ready);
    display_.showingVerdicts = false;
    showFigures(Text(TTextId::Welcome), false);
    show();
}

// ---- copying and comparing

std::string TWindowPolicy::copyText(TCopy what) const {
    std::string text;
    const auto addLine = [&](const std::string& line) {
        if (!text.empty()) text += '\n';
        text += line;
    };
    if (what == TCopy::Path) {
        for (const std::size_t row : view_.selectedFiles.rows()) {
            addLine(DisplayTextOf(session_.entries()[row].path));
        }
        return text;
    }
    for (const TRowRange& range : view_.selectedResults.ranges) {
        for (std::size_t row = range.first; row <= range.last && row < session_.resultCount();
             ++row) {
            const TEntry& entry = session_.entries()[row];
            if (entry.result.outcome != TOutcome::Digested) continue;
            if (what == TCopy::Digest) {
                addLine(AnyDigestToText(entry.result.digest));
                continue;
            }
            // As the digest's tool writes the line (md5sum, sha256sum, ...), without its end.
            std::string line;
            AppendCheckLine(line, entry.result.digest, entry.path);
            line.pop_back();
            addLine(line);
        }
    }
    return text;
}

void TWindowPolicy::CompareWithClipboard(const std::string& text) {
    if (busy() || view_.selectedFiles.count() != 1) return;
    const TPastedDigest pasted = DigestFromPastedText(text);
    if (!pasted.digest) {
        showBox(TBoxKind::Information, PasteProblemText(pasted));
        return;
    }
    const std::size_t index = view_.selectedFiles.ranges.front().first;
    const TEntry& entry = session_.entries()[index];
    if (entry.expected && !entry.expectedByUser) {
        compareWithPublished(entry, *pasted.digest);
        return;
    }
    const bool replaced = entry.expected && *entry.expected != *pasted.digest;
    const std::string_view replacedAlgorithm =
        FactsOf(replaced ? entry.expected->algorithm : pasted.digest->algorithm).name;
    session_.setExpected(index, *pasted.digest, true);
    face_.rowsChanged(TList::Files, {TRowsChange::Changed, index, index, 0});
    // A result to compare with at once; a digest of another algorithm is not one, and the
    // file is compared at the next run.
    const bool hasResult = index < session_.resultCount() &&
                           !(entry.result.outcome == TOutcome::Digested &&
                             entry.result.digest.algorithm != pasted.digest->algorithm);
    if (index < display_.resultRows) {
        face_.rowsChanged(TList::Results, {TRowsChange::Changed, index, index, 0});
    }
    const std::string name = DisplayTextOf(NameOf(entry.path));
    if (hasResult) showVerdictCounts();
    // An earlier paste of the user's own is replaced, and they hear so.
    if (replaced) {
        showFigures(Text(TTextId::PasteReplaced, {name, replacedAlgorithm}), true);
    } else if (!hasResult) {
        showFigures(Text(TTextId::PasteSet, {name, FactsOf(pasted.digest->algorithm).name}), true);
    }
    show();
}

void TWindowPolicy::compareWithPublished(const TEntry& entry, const TAnyDigest& pasted) {
    // Compared with the file's own digest where it has one of the pasted algorithm, else with the
    // published one; the answer is short enough for the panel, and whole in its tooltip.
    TTextId answer;
    if (entry.result.outcome == TOutcome::Digested &&
        entry.result.digest.algorithm == pasted.algorithm) {
        answer = entry.result.digest == pasted ? TTextId::ClipboardMatchesFile
                                               : TTextId::ClipboardDiffersFromFile;
    } else if (entry.expected->algorithm == pasted.algorithm) {
        answer = *entry.expected == pasted ? TTextId::ClipboardMatchesListed
                                           : TTextId::ClipboardDiffersFromListed;
    } else {
        answer = TTextId::ClipboardOtherAlgorithm;
    }
    const std::string text =
        Text(answer, {FactsOf(pasted.algorithm).name, FactsOf(entry.expected->algorithm).name});
    display_.showingVerdicts = false;
    view_.figuresText = text;
    view_.figuresToolTip = Text(TTextId::ClipboardComparedTip,
                                {DisplayTextOf(NameOf(entry.path)), text, DigestRowText(pasted)});
    show();
}

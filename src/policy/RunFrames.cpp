// The run as the window shows it: its start, a frame at a time while it goes on, its end and
// what the user hears of it.
#include <algorithm>

#include "RunFigures.h"
#include "Verdict.h"
#include "WindowPolicy.h"
#include "WindowTexts.h"
#include "Wording.h"

namespace {

constexpr double FiguresEverySeconds = 0.5;  // the run's speed and time left, twice a second
// Once every file's size is known, the overall bar counts bytes, in this many steps.
constexpr int ByteSteps = 1000;

}  // namespace

void TWindowPolicy::CalculateBtnClick() {
    // While a run or an add goes on, the button stops it.
    if (busy()) {
        EscapeKeyPress();
        return;
    }
    if (!enabled(TCommand::Calculate)) return;
    TRunOptions options;
    options.algorithm = algorithm_;
    // Called by the last worker: the face brings the end to its own thread.
    options.onEnded = [&face = face_] { face.wake(); };
    if (!session_.start(std::move(options))) return;
    view_.currentBar = 0;
    // A bar whose minimum equals its maximum is drawn as busy forever; an empty list shows an
    // empty bar instead. Until every size is known, the bar counts files.
    view_.allBarMaximum = int(std::max<std::size_t>(session_.entries().size(), 1));
    view_.allBar = 0;
    display_.sizesKnown = false;
    view_.selectedFiles = TSelection::One(session_.entries().empty() ? -1 : 0);
    view_.selectedResults = {};
    view_.statusText = Text(TTextId::Calculating);
    display_.showingVerdicts = false;
    showFigures("", false);
    display_.figuresShownAt = -FiguresEverySeconds;
    display_.resultRows = 0;
    face_.rowsChanged(TList::Results, {TRowsChange::Reset, 0, 0, 0});
    awaitingRowsChanged(0, session_.entries().size());
    show();
    face_.setFrameTimer(true);
}

void TWindowPolicy::EscapeKeyPress() {
    stopAdding();
    session_.requestStop();
}

void TWindowPolicy::frame() {
    if (intake_.adding) {
        addingFrame();
        return;
    }
    if (!Calculating()) return;  // the run's last word came after the frame that ended it
    const TSession::TUpdate update = session_.poll();
    const TRunProgress& progress = update.progress;
    if (session_.resultCount() > display_.resultRows) {
        setResultRows(session_.resultCount());
        view_.selectedResults = TSelection::One(long(display_.resultRows) - 1);
    }
    // One big file among small ones would leave a bar that counts files empty to the very end;
    // bytes show how far the run really is, once it knows how many there are.
    if (progress.totalKnown && progress.bytesTotal > 0) {
        display_.sizesKnown = true;
        view_.allBarMaximum = ByteSteps;
        view_.allBar = int(std::min<std::uint64_t>(
            ByteSteps, progress.bytesDone * ByteSteps / progress.bytesTotal));
    } else if (!display_.sizesKnown) {
        view_.allBar = int(progress.filesFinished);
    }
    if (update.ended) {
        finishRun(update);
        return;
    }
    if (progress.firstUnfinished < progress.fileCount) {
        view_.selectedFiles = TSelection::One(long(progress.firstUnfinished));
    }
    view_.currentBar = progress.currentFileSteps;
    if (progress.seconds - display_.figuresShownAt >= FiguresEverySeconds) {
        view_.figuresText = RunningFigures(progress, false);
        view_.figuresToolTip = RunningFigures(progress, true);
        display_.figuresShownAt = progress.seconds;
    }
    show();
}

void TWindowPolicy::finishRun(const TSession::TUpdate& last) {
    face_.setFrameTimer(false);
    buttons_.fill(true);
    // A listed file found missing may be one of a checked folder's new files: both rows say so.
    if (session_.findMoves() > 0) {
        const std::size_t files = session_.entries().size();
        face_.rowsChanged(TList::Files, {TRowsChange::Changed, 0, files - 1, 0});
        if (display_.resultRows > 0) {
            face_.rowsChanged(TList::Results,
                              {TRowsChange::Changed, 0, display_.resultRows - 1, 0});
        }
    }
    showFigures(SummaryFigures(last.progress), true);
    const auto count = session_.entries().size();
    if (last.stopped) {
        if (!display_.sizesKnown) view_.allBar = int(session_.resultCount());
        view_.statusText = Text(TTextId::Stopped);
        // The files it did not come to get a row that says so, beside each of them.
        setResultRows(count);
    } else {
        if (count > 0) view_.selectedFiles = TSelection::One(long(count) - 1);
        view_.currentBar = 100;
        // An empty list leaves an empty bar (its maximum is 1 only so that it is not drawn busy).
        view_.allBar = count == 0 ? 0 : view_.allBarMaximum;
        view_.statusText = Text(TTextId::Finished);
    }
    showVerdictCounts();
    // Asked to quit when the run is over; or asked to close, with the question whether to stop
    // the run still up: the run is over all the same, and closing an idle window ends it without
    // a question, so the program ends as the user asked. Nobody is waiting for the run's boxes.
    if (closing_.quitWhenOver || closing_.askingToQuit) {
        show();
        endProgram();
        return;
    }
    show();
    reportRun(last);
    addWaitingPaths();
}

void TWindowPolicy::reportRun(const TSession::TUpdate& last) {
    const TVerdictCounts counts = CountVerdicts(session_.entries());
    if (!last.stopped && counts.audited()) {
        showBox(TBoxKind::Warning,
                CountText(TTextId::AuditReport, counts.checked() + counts.moved,
                          {std::to_string(counts.matched), std::to_string(counts.mismatched),
                           std::to_string(counts.unreadable), std::to_string(counts.added),
                           std::to_string(counts.moved)}));
    } else if (!last.stopped && counts.checked() > 0) {
        if (counts.matched == counts.checked()) {
            showBox(TBoxKind::Information, CountText(TTextId::AllMatched, counts.matched));
        } else {
            showBox(TBoxKind::Warning,
                    CountText(TTextId::SomeMismatched, counts.checked(),
                              {std::to_string(counts.matched), std::to_string(counts.mismatched),
                               std::to_string(counts.unreadable)}));
        }
    }
    const std::vector<std::size_t> failed = session_.failures();
    if (failed.empty()) return;
    std::string text;
    for (std::size_t i = 0; i < failed.size() && i < ItemsListed; ++i) {
        text += FailureMessage(session_.entries()[failed[i]]) + "\n";
    }
    if (failed.size() > ItemsListed) text += "……\n";
    text += CountText(TTextId::FilesUnreadable, failed.size());
    showErrorBox(text);
}

void TWindowPolicy::showVerdictCounts() {
    const TVerdictCounts counts = CountVerdicts(session_.entries());
    if (!counts.any()) return;
    const std::string matched = std::to_string(counts.matched),
                      mismatched = std::to_string(counts.mismatched),
                      unreadable = std::to_string(counts.unreadable);
    display_.showingVerdicts = true;
    if (counts.audited()) {
        const std::string added = std::to_string(counts.added),
                          moved = std::to_string(counts.moved);
        view_.figuresText =
            Text(TTextId::AuditCounts, {matched, mismatched, unreadable, added, moved});
        view_.figuresToolTip =
            Text(TTextId::AuditCountsFull, {matched, mismatched, unreadable, added, moved});
        return;
    }
    // Short enough for the narrow panel; the tooltip says it in full.
    view_.figuresText = Text(TTextId::VerdictCounts, {matched, mismatched, unreadable});
    view_.figuresToolTip = Text(TTextId::VerdictCountsFull, {matched, mismatched, unreadable});
    display_.showingVerdicts = true;
}

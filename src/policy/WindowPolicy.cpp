#include "WindowPolicy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "CheckFile.h"
#include "FolderWalk.h"
#include "ResultsFile.h"
#include "UriList.h"
#include "Verdict.h"
#include "Wording.h"

namespace {

constexpr char ApplicationTitle[] = "云杼 MD5校验工具";
constexpr char ReadyText[] = "准备就绪";
constexpr char WelcomeText[] = "欢迎使用云杼 MD5校验工具！";
constexpr char CalculateText[] = "计算";
constexpr char StopText[] = "停止";
constexpr char CalculateToolTip[] = "计算 (F5)";
constexpr char StopToolTip[] = "停止 (F5 或 Esc)";
constexpr double FiguresEverySeconds = 0.5;  // the run's speed and time left, twice a second
constexpr std::size_t FailuresListed = 20;
constexpr std::size_t ProblemsListed = 20;
constexpr std::size_t CheckFileFilter = 1;  // the save dialog's second filter

const TFileFilter AllFiles{"所有文件 (*)", {"*"}};
const TFileFilter CheckFilesToOpen{"MD5 校验文件 (*.md5 MD5SUMS md5sum.txt)",
                                   {"*.md5", "MD5SUMS", "md5sum.txt"}};
const TFileFilter TextFiles{"文本文件 (*.txt)", {"*.txt"}};
const TFileFilter CheckFiles{"MD5 校验文件 (*.md5)", {"*.md5"}};

std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Bytes in decimal units, as disks and speeds are quoted: "980 B", "4.0 GB", "620 MB".
std::string ByteText(double bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    int unit = 0;
    while (bytes >= 999.5 && unit < 5) {
        bytes /= 1000;
        ++unit;
    }
    const bool decimal = unit > 0 && bytes < 99.95;
    return Formatted(decimal ? "%.1f " : "%.0f ", bytes) + units[unit];
}

std::string DurationText(double seconds) {
    const long long whole = std::llround(seconds);
    if (whole >= 3600) {
        return std::to_string(whole / 3600) + " 小时 " + std::to_string(whole % 3600 / 60) + " 分";
    }
    if (whole >= 60) {
        return std::to_string(whole / 60) + " 分 " + std::to_string(whole % 60) + " 秒";
    }
    if (seconds < 10) return Formatted("%.1f", seconds) + " 秒";
    return std::to_string(whole) + " 秒";
}

std::string SpeedText(const TRunProgress& progress) {
    if (progress.seconds <= 0) return {};
    return ByteText(double(progress.bytesDone) / progress.seconds) + "/s";
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) joined += separator;
        joined += part;
    }
    return joined;
}

// The third panel is narrow: while a run goes on it shows only the figures, in short; the tooltip
// says them in full.
std::string RunningFigures(const TRunProgress& progress, bool full) {
    std::vector<std::string> parts{full ? "已读 " + ByteText(double(progress.bytesDone)) + "，共 " +
                                              ByteText(double(progress.bytesTotal))
                                        : ByteText(double(progress.bytesDone)) + "/" +
                                              ByteText(double(progress.bytesTotal))};
    if (progress.seconds >= 0.25 && progress.bytesDone > 0) {
        parts.push_back(SpeedText(progress));
        if (progress.totalKnown && progress.bytesTotal >= progress.bytesDone) {
            const double left = double(progress.bytesTotal - progress.bytesDone) *
                                progress.seconds / double(progress.bytesDone);
            parts.push_back((full ? "剩余 " : "剩 ") + DurationText(left));
        }
    }
    if (full) parts.push_back("按 Esc 或“停止”可停止");
    return Joined(parts, full ? " · " : " ");
}

std::string SummaryFigures(const TRunProgress& progress) {
    std::vector<std::string> parts{"共 " + ByteText(double(progress.bytesDone)),
                                   "用时 " + DurationText(progress.seconds)};
    if (progress.seconds > 0) parts.push_back("平均 " + SpeedText(progress));
    return Joined(parts, " · ");
}

std::string NameOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t last = path.find_last_of("/\\");
#else
    const std::size_t last = path.rfind('/');
#endif
    return last == std::string::npos ? path : path.substr(last + 1);
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - long(end.size()), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// Names that say "check file": what md5sum users call them, and what download pages publish.
bool LooksLikeCheckFile(const std::string& path) {
    const std::string name = NameOf(path);
    return EndsWithIgnoringCase(name, ".md5") || name == "MD5SUMS" || name == "md5sum.txt";
}

// The error box's text: the message with a full stop added when its last character sorts after
// "." (a letter, a digit, a Chinese character), so that a sentence never ends bare.
std::string ErrorBoxText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

}  // namespace

// What an add brings in, made on a thread of its own: a folder of a hundred thousand files, or a
// check file on a slow share, must not hold up the window. The policy takes the paths in at its
// frames. Shared with that thread, so that letting go of an add never waits for it.
struct TWindowPolicy::TAdding {
    struct TItem {
        std::string path;
        std::optional<TCheckFile> checkFile;  // with a check file: what it lists
    };
    struct TUnreadable {
        std::string folder;
        std::uint32_t error;
    };

    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<std::size_t> found{0};

    std::mutex lock;  // guards what follows
    std::vector<TItem> items;
    std::vector<TUnreadable> unreadable;
    std::size_t unreadableCount = 0;
    std::function<void()> wake;  // cleared when the policy lets go

    // Items go over in batches, so that a folder of a hundred thousand files costs a few hundred
    // turns of the lock, not a hundred thousand.
    std::vector<TItem> batch;

    void push(TItem item) {
        batch.push_back(std::move(item));
        if (batch.size() >= 1024) handOver();
    }

    void handOver() {
        const std::lock_guard guard(lock);
        found.fetch_add(batch.size(), std::memory_order_relaxed);
        if (items.empty()) {
            items.swap(batch);
        } else {
            std::move(batch.begin(), batch.end(), std::back_inserter(items));
            batch.clear();
        }
    }

    void bringIn(const std::vector<std::string>& paths, bool asCheckFiles) {
        TWalkListener listener;
        listener.file = [this](std::string path) { push({std::move(path), std::nullopt}); };
        listener.unreadable = [this](const std::string& folder, std::uint32_t error) {
            const std::lock_guard guard(lock);
            if (unreadable.size() < FailuresListed) unreadable.push_back({folder, error});
            ++unreadableCount;
        };
        for (const std::string& path : paths) {
            if (stop.load(std::memory_order_relaxed)) break;
            if (asCheckFiles || LooksLikeCheckFile(path)) {
                // Names in a check file the user opened mean files beside it.
                push({path, ReadCheckFile(path)});
            } else if (KindOfPointedPath(path) == TPointedKind::Folder) {
                WalkFolder(path, listener, stop);
            } else {
                // Whatever else it is, it is listed: the run says what it found there.
                push({path, std::nullopt});
            }
        }
        handOver();
        done.store(true, std::memory_order_release);
        const std::lock_guard guard(lock);
        if (wake) wake();
    }
};

const TFixedTexts& FixedTexts() {
    static const TFixedTexts texts{
        ApplicationTitle,
        "需校验的文件",
        "文件校验结果",
        "当前进度：",
        "整体进度：",
        {"添加文件", "删除文件", "清空列表", CalculateText, "保存结果", "退出"},
        {"添加文件或文件夹 (Ctrl+O)", "删除选中的文件 (Delete)", "清空两个列表", CalculateToolTip,
         "保存结果 (Ctrl+S)", "退出 (Ctrl+Q)"},
        "云杼软件 出品",
        "MD5校验工具",
        "添加文件夹…",
        "导入校验文件…",
        "与剪贴板中的 MD5 比较",
        "复制路径",
        "打开所在文件夹",
        "复制 MD5",
        "复制为 md5sum 行",
        "https://www.orlix.example/",
    };
    return texts;
}

TWindowPolicy::TWindowPolicy(IWindowFace& face) : face_(face), proposedSavePath_("OrlixMD5.txt") {
    view_.calculateText = CalculateText;
    view_.calculateToolTip = CalculateToolTip;
    view_.statusText = ReadyText;
    view_.figuresText = WelcomeText;
}

TWindowPolicy::~TWindowPolicy() {
    if (!adding_) return;
    adding_->stop = true;
    const std::lock_guard guard(adding_->lock);
    adding_->wake = nullptr;
}

std::size_t TWindowPolicy::rowCount(TList list) const {
    return list == TList::Files ? session_.entries().size() : resultRows_;
}

TRow TWindowPolicy::row(TList list, std::size_t index) const {
    const TEntry& entry = session_.entries()[index];
    TRow row;
    if (list == TList::Files) {
        row.text = DisplayTextOf(entry.path);
        row.toolTip = row.text;
        if (entry.expected) row.toolTip += "\n预期 MD5：" + DigestToText(*entry.expected);
        return row;
    }
    if (entry.result.outcome == TOutcome::Pending) {
        row.text = "未计算";
        row.tone = TRowTone::NotDone;
        return row;
    }
    const std::string line = ResultLine(entry.result);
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
    }
    if (entry.expected) row.toolTip = "预期 " + DigestToText(*entry.expected) + "\n实际 " + line;
    return row;
}

void TWindowPolicy::show() { face_.showView(view_); }

void TWindowPolicy::showBox(TBoxKind kind, const std::string& text) {
    face_.showBox({kind, ApplicationTitle, text});
}

void TWindowPolicy::showErrorBox(const std::string& message) {
    showBox(TBoxKind::Error, ErrorBoxText(message));
}

void TWindowPolicy::showFigures(const std::string& text, bool withToolTip) {
    view_.figuresText = text;
    view_.figuresToolTip = withToolTip ? text : std::string();
}

void TWindowPolicy::setResultRows(std::size_t rows) {
    if (rows == resultRows_) return;
    const bool grew = rows > resultRows_;
    resultRows_ = rows;
    face_.rowsChanged(TList::Results,
                      {grew ? TRowsChange::Appended : TRowsChange::Reset, 0, 0, rows});
}

// ---- bringing files in

void TWindowPolicy::AddBtnClick() {
    if (!view_.enabled[std::size_t(TButton::Add)]) return;
    TFileQuestion question;
    question.title = "请选择需要计算的文件";
    question.filters = {AllFiles, CheckFilesToOpen};
    question.proposedPath = proposedOpenPath_;
    question.several = true;
    face_.askForFiles(question);
}

void TWindowPolicy::AddFolderClick() {
    if (!view_.enabled[std::size_t(TButton::Add)]) return;
    TFileQuestion question;
    question.title = "请选择需要计算的文件夹";
    question.proposedPath = proposedOpenPath_.empty() ? "" : FolderOf(proposedOpenPath_);
    question.folder = true;
    face_.askForFiles(question);
}

void TWindowPolicy::ImportCheckFileClick() {
    if (!view_.enabled[std::size_t(TButton::Add)]) return;
    TFileQuestion question;
    question.title = "导入校验文件";
    question.filters = {AllFiles, CheckFilesToOpen};
    question.selectedFilter = 1;
    question.proposedPath = proposedOpenPath_;
    face_.askForCheckFile(question);
}

void TWindowPolicy::filesChosen(const std::vector<std::string>& paths) {
    if (!paths.empty()) proposedOpenPath_ = paths.front();
    addPaths(paths);
}

void TWindowPolicy::checkFileChosen(const std::string& path) {
    if (path.empty()) return;
    proposedOpenPath_ = path;
    addPaths({path}, true);
}

void TWindowPolicy::addPaths(std::vector<std::string> paths, bool asCheckFiles) {
    if (Calculating() || Adding()) {
        if (!paths.empty()) waitingPaths_.emplace_back(std::move(paths), asCheckFiles);
        return;
    }
    adding_ = std::make_shared<TAdding>();
    adding_->wake = [&face = face_] { face.wake(); };
    knownPaths_.clear();
    for (std::size_t i = 0; i < session_.entries().size(); ++i) {
        knownPaths_.emplace(std::hash<std::string>()(session_.entries()[i].path), i);
    }
    addedBefore_ = session_.entries().size();
    skipped_ = 0;
    viewBeforeAdding_ = view_;
    view_.enabled.fill(false);
    view_.enabled[std::size_t(TButton::Calculate)] = true;
    view_.calculateText = StopText;
    view_.calculateToolTip = StopToolTip;
    view_.statusText = "正在添加文件…";
    show();
    face_.setFrameTimer(true);
    std::thread([adding = adding_, paths = std::move(paths), asCheckFiles] {
        adding->bringIn(paths, asCheckFiles);
    }).detach();
}

void TWindowPolicy::Dropped(const std::string& uriList) {
    TDroppedPaths dropped = PathsFromUriList(uriList);
    if (!dropped.others.empty()) {
        std::string text = "只能添加本机上的文件，这些没有添加：";
        for (std::size_t i = 0; i < dropped.others.size() && i < FailuresListed; ++i) {
            // Appended in two steps: g++ 12 warns falsely about a "\n" + std::string.
            text += '\n';
            text += DisplayTextOf(dropped.others[i]);
        }
        if (dropped.others.size() > FailuresListed) text += "\n……";
        showBox(TBoxKind::Information, text);
    }
    if (!dropped.paths.empty()) addPaths(std::move(dropped.paths));
}

void TWindowPolicy::addWaitingPaths() {
    if (waitingPaths_.empty()) return;
    auto [paths, asCheckFiles] = std::move(waitingPaths_.front());
    waitingPaths_.erase(waitingPaths_.begin());
    addPaths(std::move(paths), asCheckFiles);
}

void TWindowPolicy::takeAdded() {
    std::vector<TAdding::TItem> items;
    {
        const std::lock_guard guard(adding_->lock);
        items.swap(adding_->items);
    }
    const auto listed = [&](const std::string& path) -> std::optional<std::size_t> {
        const auto [first, last] = knownPaths_.equal_range(std::hash<std::string>()(path));
        for (auto candidate = first; candidate != last; ++candidate) {
            if (session_.entries()[candidate->second].path == path) return candidate->second;
        }
        return std::nullopt;
    };
    const auto append = [&](std::string path, const std::optional<TDigest>& expected) {
        if (const std::optional<std::size_t> index = listed(path)) {
            // Listed already: a check file's digest is still taken, so that the file is checked.
            if (expected) {
                session_.setExpected(*index, *expected);
                face_.rowsChanged(TList::Files, {TRowsChange::Changed, *index, *index, 0});
            } else {
                ++skipped_;
            }
            return;
        }
        knownPaths_.emplace(std::hash<std::string>()(path), session_.entries().size());
        session_.append(std::move(path), expected);
    };
    const std::size_t before = session_.entries().size();
    for (TAdding::TItem& item : items) {
        if (!item.checkFile) {
            append(std::move(item.path), std::nullopt);
            continue;
        }
        const TCheckFile& checkFile = *item.checkFile;
        if (!checkFile.usable()) {
            showErrorBox(CheckFileErrorText(item.path, checkFile));
            continue;
        }
        for (const TCheckItem& listedItem : checkFile.items) {
            append(listedItem.path, listedItem.expected);
        }
        if (checkFile.problemCount == 0) continue;
        std::string text = DisplayTextOf(NameOf(item.path)) + " 中有 " +
                           std::to_string(checkFile.problemCount) + " 行没有用上：";
        for (std::size_t i = 0; i < checkFile.problems.size() && i < ProblemsListed; ++i) {
            const TCheckProblem& problem = checkFile.problems[i];
            text += "\n第 " + std::to_string(problem.line) + " 行：" + CheckProblemText(problem);
        }
        if (checkFile.problemCount > ProblemsListed) text += "\n……";
        showBox(TBoxKind::Warning, text);
    }
    const std::size_t count = session_.entries().size();
    if (count > before) face_.rowsChanged(TList::Files, {TRowsChange::Appended, 0, 0, count});
}

void TWindowPolicy::finishAdding() {
    const std::shared_ptr<TAdding> adding = std::move(adding_);
    const bool stopped = adding->stop.load();
    std::vector<TAdding::TUnreadable> unreadable;
    std::size_t unreadableCount;
    {
        const std::lock_guard guard(adding->lock);
        adding->wake = nullptr;
        unreadable.swap(adding->unreadable);
        unreadableCount = adding->unreadableCount;
    }
    knownPaths_ = {};
    face_.setFrameTimer(false);

    const std::size_t count = session_.entries().size();
    const std::size_t added = count - addedBefore_;
    if (count == 0) {
        // Nothing listed, nothing to enable: the window is as it was before.
        view_.enabled = viewBeforeAdding_.enabled;
        view_.statusText = viewBeforeAdding_.statusText;
    } else {
        // Even with nothing added (a cancelled dialog), the buttons and the count are brought up
        // to date.
        view_.enabled.fill(true);
        view_.statusText = "待计算的文件总数:" + std::to_string(count);
        if (skipped_ > 0) view_.statusText += "（" + std::to_string(skipped_) + " 个重复）";
    }
    view_.calculateText = CalculateText;
    view_.calculateToolTip = CalculateToolTip;
    if (stopped) {
        showFigures("添加已停止，新添加 " + std::to_string(added) + " 个文件", false);
    } else if (added > 0) {
        showFigures(WelcomeText, false);
    }
    show();
    if (unreadableCount > 0) {
        std::string text = "以下文件夹无法读取，其中的文件没有添加：";
        for (const TAdding::TUnreadable& folder : unreadable) {
            text += "\n“" + DisplayTextOf(folder.folder) + "”：" + ReasonText(folder.error);
        }
        if (unreadableCount > unreadable.size()) text += "\n……";
        text += "\n共 " + std::to_string(unreadableCount) + " 个文件夹";
        showBox(TBoxKind::Warning, text);
    }
    addWaitingPaths();
}

void TWindowPolicy::CompareWithClipboard(const std::string& clipboardText) {
    const long row = view_.selectedFile;
    if (Calculating() || Adding() || row < 0) return;
    const TPastedDigest pasted = DigestFromPastedText(clipboardText);
    if (!pasted.digest) {
        showBox(TBoxKind::Information, PasteProblemText(pasted));
        return;
    }
    const auto index = std::size_t(row);
    session_.setExpected(index, *pasted.digest);
    face_.rowsChanged(TList::Files, {TRowsChange::Changed, index, index, 0});
    if (index < resultRows_) {
        face_.rowsChanged(TList::Results, {TRowsChange::Changed, index, index, 0});
        showVerdictCounts();
        show();
    }
}

std::string TWindowPolicy::copyText(TCopy what) const {
    if (what == TCopy::Path) {
        if (view_.selectedFile < 0) return {};
        return DisplayTextOf(session_.entries()[std::size_t(view_.selectedFile)].path);
    }
    const long row = view_.selectedResult;
    if (row < 0 || std::size_t(row) >= session_.resultCount()) return {};
    const TEntry& entry = session_.entries()[std::size_t(row)];
    if (entry.result.outcome != TOutcome::Digested) return {};
    const std::string digest = DigestToText(entry.result.digest);
    if (what == TCopy::Digest) return digest;
    // As md5sum writes the line: a name that would break it is escaped, and the line marked.
    const bool escaped = entry.path.find_first_of("\\\n\r") != std::string::npos;
    return (escaped ? "\\" : "") + digest + "  " + (escaped ? EscapedName(entry.path) : entry.path);
}

std::string TWindowPolicy::selectedFileFolder() const {
    if (view_.selectedFile < 0) return {};
    return FolderOf(session_.entries()[std::size_t(view_.selectedFile)].path);
}

void TWindowPolicy::DeleteBtnClick() {
    const long row = view_.selectedFile;
    if (!view_.enabled[std::size_t(TButton::Delete)] || row < 0) return;
    const bool pairedResult = resultRows_ > 0;
    // Once there are results, a file goes only together with its result, so that the two lists
    // stay paired line by line.
    if (pairedResult && (view_.selectedResult < 0 || resultRows_ != session_.entries().size())) {
        return;
    }
    if (!session_.removeAt(std::size_t(row))) return;
    if (pairedResult) {
        --resultRows_;
        face_.rowsChanged(TList::Results, {TRowsChange::Removed, std::size_t(row)});
    }
    face_.rowsChanged(TList::Files, {TRowsChange::Removed, std::size_t(row)});
    view_.selectedFile = view_.selectedResult = -1;
    show();
}

void TWindowPolicy::ClearBtnClick() {
    if (!view_.enabled[std::size_t(TButton::Clear)] || !session_.clear()) return;
    resultRows_ = 0;
    face_.rowsChanged(TList::Files, {TRowsChange::Reset});
    face_.rowsChanged(TList::Results, {TRowsChange::Reset});
    for (const TButton button : {TButton::Calculate, TButton::Delete, TButton::Save}) {
        view_.enabled[std::size_t(button)] = false;
    }
    view_.currentBar = view_.allBar = 0;
    view_.selectedFile = view_.selectedResult = -1;
    view_.statusText = ReadyText;
    showFigures(WelcomeText, false);
    show();
}

void TWindowPolicy::NeedCheckFileListClick(long row) {
    view_.selectedFile = row;
    if (row < long(resultRows_)) view_.selectedResult = row;
    show();
}

void TWindowPolicy::FileResultListClick(long row) {
    view_.selectedResult = row;
    if (row < long(session_.entries().size())) view_.selectedFile = row;
    show();
}

// ---- the window

void TWindowPolicy::MD5LogoClick() { face_.openWebPage(FixedTexts().homePage); }

bool TWindowPolicy::FormClose(bool sessionEnding) {
    if (!Calculating()) return true;
    if (sessionEnding) EscapeKeyPress();
    return false;
}

// ---- the run

void TWindowPolicy::CalculateBtnClick() {
    // While a run or an add goes on, the button stops it.
    if (Calculating() || Adding()) {
        EscapeKeyPress();
        return;
    }
    if (!view_.enabled[std::size_t(TButton::Calculate)]) return;
    TRunOptions options;
    // Called by the last worker: the face brings the end to its own thread.
    options.onEnded = [&face = face_] { face.wake(); };
    if (!session_.start(std::move(options))) return;
    view_.enabled.fill(false);
    view_.enabled[std::size_t(TButton::Calculate)] = true;
    view_.calculateText = StopText;
    view_.calculateToolTip = StopToolTip;
    view_.currentBar = 0;
    // A bar whose minimum equals its maximum is drawn as busy forever; an empty list shows an
    // empty bar instead.
    view_.allBarMaximum = int(std::max<std::size_t>(session_.entries().size(), 1));
    view_.allBar = 0;
    view_.busyCursor = true;
    view_.selectedFile = session_.entries().empty() ? -1 : 0;
    view_.selectedResult = -1;
    view_.statusText = "正在计算，请稍候。";
    showFigures("", false);
    figuresShownAt_ = -FiguresEverySeconds;
    resultRows_ = 0;
    face_.rowsChanged(TList::Results, {TRowsChange::Reset, 0, 0, 0});
    show();
    face_.setFrameTimer(true);
}

void TWindowPolicy::EscapeKeyPress() {
    if (adding_) adding_->stop = true;
    session_.requestStop();
}

void TWindowPolicy::frame() {
    if (adding_) {
        takeAdded();
        if (adding_->done.load(std::memory_order_acquire)) {
            takeAdded();  // what came between the first look and the end
            finishAdding();
            return;
        }
        view_.statusText = "正在添加… 已找到 " +
                           std::to_string(adding_->found.load(std::memory_order_relaxed)) + " 个";
        show();
        return;
    }
    if (!Calculating()) return;  // the run's last word came after the frame that ended it
    const TSession::TUpdate update = session_.poll();
    const TRunProgress& progress = update.progress;
    if (session_.resultCount() > resultRows_) {
        setResultRows(session_.resultCount());
        view_.selectedResult = long(resultRows_) - 1;
    }
    if (update.ended) {
        finishRun(update);
        return;
    }
    if (progress.firstUnfinished < progress.fileCount) {
        view_.selectedFile = long(progress.firstUnfinished);
    }
    view_.currentBar = progress.currentFileSteps;
    view_.allBar = int(progress.filesFinished);
    if (progress.seconds - figuresShownAt_ >= FiguresEverySeconds) {
        view_.figuresText = RunningFigures(progress, false);
        view_.figuresToolTip = RunningFigures(progress, true);
        figuresShownAt_ = progress.seconds;
    }
    show();
}

void TWindowPolicy::finishRun(const TSession::TUpdate& last) {
    face_.setFrameTimer(false);
    view_.busyCursor = false;
    view_.enabled.fill(true);
    view_.calculateText = CalculateText;
    view_.calculateToolTip = CalculateToolTip;
    showFigures(SummaryFigures(last.progress), true);
    const auto count = session_.entries().size();
    if (last.stopped) {
        view_.allBar = int(session_.resultCount());
        view_.statusText = "已停止";
        // The files it did not come to get a row that says so, beside each of them.
        setResultRows(count);
    } else {
        if (count > 0) view_.selectedFile = long(count) - 1;
        view_.currentBar = 100;
        view_.allBar = int(count);
        view_.statusText = "计算完毕";
    }
    showVerdictCounts();
    show();
    reportRun(last);
    addWaitingPaths();
}

void TWindowPolicy::reportRun(const TSession::TUpdate& last) {
    const TVerdictCounts counts = CountVerdicts(session_.entries());
    if (!last.stopped && counts.checked() > 0) {
        if (counts.matched == counts.checked()) {
            showBox(TBoxKind::Information,
                    "全部 " + std::to_string(counts.matched) + " 个文件与校验值一致。");
        } else {
            showBox(TBoxKind::Warning, std::to_string(counts.checked()) + " 个文件中，" +
                                           std::to_string(counts.matched) + " 个一致，" +
                                           std::to_string(counts.mismatched) + " 个不一致，" +
                                           std::to_string(counts.unreadable) +
                                           " 个缺失或无法读取。");
        }
    }
    const std::vector<std::size_t> failed = session_.failures();
    if (failed.empty()) return;
    std::string text;
    for (std::size_t i = 0; i < failed.size() && i < FailuresListed; ++i) {
        text += FailureMessage(session_.entries()[failed[i]]) + "\n";
    }
    if (failed.size() > FailuresListed) text += "……\n";
    text += "共 " + std::to_string(failed.size()) + " 个文件无法读取";
    showErrorBox(text);
}

void TWindowPolicy::showVerdictCounts() {
    const TVerdictCounts counts = CountVerdicts(session_.entries());
    if (counts.checked() == 0) return;
    // Short enough for the narrow panel; the tooltip says it in full.
    view_.figuresText = "一致 " + std::to_string(counts.matched) + " · 不一致 " +
                        std::to_string(counts.mismatched) + " · 缺失或无法读取 " +
                        std::to_string(counts.unreadable);
    view_.figuresToolTip = "校验结果：" + std::to_string(counts.matched) + " 个一致，" +
                           std::to_string(counts.mismatched) + " 个不一致，" +
                           std::to_string(counts.unreadable) + " 个缺失或无法读取";
}

// ---- save

void TWindowPolicy::SaveBtnClick() {
    if (!view_.enabled[std::size_t(TButton::Save)]) return;
    const std::size_t missing = session_.entries().size() - session_.resultCount();
    // A results file pairs every listed file with its result, or it is not written at all; the
    // user hears so before choosing a name.
    if (missing > 0) {
        showBox(TBoxKind::Warning, "还有 " + std::to_string(missing) +
                                       " 个文件没有校验结果，请先点击“计算”，再保存结果。");
        return;
    }
    TFileQuestion question;
    question.title = "结果另存为";
    question.filters = {TextFiles, CheckFiles};
    question.proposedPath = proposedSavePath_;
    question.save = true;
    face_.askForSaveTarget(question);
}

void TWindowPolicy::saveTargetChosen(const std::string& path, std::size_t filter) {
    if (Calculating() || Adding() || path.empty()) return;
    proposedSavePath_ = path;
    std::size_t leftOut = 0, mismatched = 0;
    std::string unwritable;
    const std::string contents =
        filter == CheckFileFilter
            ? CheckFileBytes(session_.entries(), FolderOf(path), leftOut, &mismatched)
            : ResultsFileBytes(session_.entries(), ResultLine, &unwritable);
    if (!unwritable.empty()) {
        showErrorBox(UnwritableNameText(unwritable));
        return;
    }
    if (const std::uint32_t error = WriteFileWholeOrNothing(path, contents)) {
        showErrorBox(SaveErrorText(path, error));
        return;
    }
    std::string notes;
    if (mismatched > 0) {
        notes = std::to_string(mismatched) +
                " 个文件与预期的 MD5 不一致：校验文件中写入的是预期的值，不是这些文件现在的值。";
    }
    if (leftOut > 0) {
        if (!notes.empty()) notes += "\n";
        notes += std::to_string(leftOut) + " 个文件没有 MD5 值，没有写入校验文件。";
    }
    if (!notes.empty()) showBox(mismatched > 0 ? TBoxKind::Warning : TBoxKind::Information, notes);
}

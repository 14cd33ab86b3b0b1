#include "WindowPolicy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "CheckFile.h"
#include "ResultsFile.h"
#include "Verdict.h"
#include "Wording.h"

namespace {

constexpr char ApplicationTitle[] = "云杼 MD5校验工具";
constexpr char ReadyText[] = "准备就绪";
constexpr char WelcomeText[] = "欢迎使用云杼 MD5校验工具！";
constexpr char StopHint[] = "按 Esc 停止";
constexpr double FiguresEverySeconds = 0.5;  // the run's speed and time left, twice a second
constexpr std::size_t FailuresListed = 20;
constexpr std::size_t ProblemsListed = 20;
constexpr std::size_t CheckFileFilter = 1;  // the save dialog's second filter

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

std::string RunningFigures(const TRunProgress& progress) {
    std::vector<std::string> parts{ByteText(double(progress.bytesDone)) + " / " +
                                   ByteText(double(progress.bytesTotal))};
    if (progress.seconds >= 0.25 && progress.bytesDone > 0) {
        parts.push_back(SpeedText(progress));
        if (progress.totalKnown && progress.bytesTotal >= progress.bytesDone) {
            const double left = double(progress.bytesTotal - progress.bytesDone) *
                                progress.seconds / double(progress.bytesDone);
            parts.push_back("剩余 " + DurationText(left));
        }
    }
    parts.push_back(StopHint);
    return Joined(parts, " · ");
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

const TFixedTexts& FixedTexts() {
    static const TFixedTexts texts{
        ApplicationTitle,
        "需校验的文件",
        "文件校验结果",
        "当前进度：",
        "整体进度：",
        {"添加文件", "删除文件", "清空列表", "计算", "保存结果", "退出"},
        "云杼软件 出品",
        "MD5校验工具",
        "导入校验文件…",
        "与剪贴板中的 MD5 比较",
        "https://www.orlix.example/",
    };
    return texts;
}

TWindowPolicy::TWindowPolicy(IWindowFace& face) : face_(face), proposedSavePath_("OrlixMD5.txt") {
    view_.statusText = ReadyText;
    view_.figuresText = WelcomeText;
}

TWindowPolicy::~TWindowPolicy() = default;

std::size_t TWindowPolicy::rowCount(TList list) const {
    return list == TList::Files ? session_.entries().size() : session_.resultCount();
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
    if (entry.expected) row.toolTip = "预期：" + DigestToText(*entry.expected) + "\n实际：" + line;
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
    // The panel is narrow and its text long: the whole of it is a hover away.
    view_.figuresText = text;
    view_.figuresToolTip = withToolTip ? text : std::string();
}

// ---- the lists

void TWindowPolicy::AddBtnClick() {
    if (Calculating()) return;
    TFileQuestion question;
    question.title = "请选择需要计算的文件";
    question.proposedPath = proposedOpenPath_;
    question.several = true;
    face_.askForFiles(question);
}

void TWindowPolicy::filesChosen(const std::vector<std::string>& paths) {
    if (Calculating()) return;
    const std::size_t rowsBefore = session_.entries().size();
    if (!paths.empty()) proposedOpenPath_ = paths.front();
    for (const std::string& path : paths) {
        if (LooksLikeCheckFile(path)) {
            importCheckFile(path);
        } else {
            session_.append(path);
        }
    }
    filesAdded(rowsBefore);
}

void TWindowPolicy::filesAdded(std::size_t rowsBefore) {
    const std::size_t count = session_.entries().size();
    if (count != rowsBefore) face_.rowsChanged(TList::Files, {TRowsChange::Appended, 0, 0, count});
    // Even with nothing added (a cancelled dialog), the buttons and the count are brought up to
    // date.
    if (count == 0) return;
    for (const TButton button :
         {TButton::Calculate, TButton::Delete, TButton::Clear, TButton::Save}) {
        view_.enabled[std::size_t(button)] = true;
    }
    view_.statusText = "待计算的文件总数:" + std::to_string(count);
    showFigures(WelcomeText, false);
    show();
}

void TWindowPolicy::ImportCheckFileClick() {
    if (Calculating()) return;
    TFileQuestion question;
    question.title = "导入校验文件";
    face_.askForCheckFile(question);
}

void TWindowPolicy::checkFileChosen(const std::string& path) {
    if (Calculating() || path.empty()) return;
    const std::size_t rowsBefore = session_.entries().size();
    importCheckFile(path);
    filesAdded(rowsBefore);
}

void TWindowPolicy::importCheckFile(const std::string& path) {
    // Names in a check file the user opened mean files beside it.
    const TCheckFile checkFile = ReadCheckFile(path);
    if (!checkFile.usable()) {
        showErrorBox(CheckFileErrorText(path, checkFile));
        return;
    }
    for (const TCheckItem& item : checkFile.items) session_.append(item.path, item.expected);
    if (checkFile.problemCount == 0) return;
    std::string text = DisplayTextOf(NameOf(path)) + " 中有 " +
                       std::to_string(checkFile.problemCount) + " 行没有用上：";
    for (std::size_t i = 0; i < checkFile.problems.size() && i < ProblemsListed; ++i) {
        const TCheckProblem& problem = checkFile.problems[i];
        text += "\n第 " + std::to_string(problem.line) + " 行：" + CheckProblemText(problem);
    }
    if (checkFile.problemCount > ProblemsListed) text += "\n……";
    showBox(TBoxKind::Warning, text);
}

void TWindowPolicy::CompareWithClipboard(const std::string& clipboardText) {
    const long row = view_.selectedFile;
    if (Calculating() || row < 0) return;
    const TPastedDigest pasted = DigestFromPastedText(clipboardText);
    if (!pasted.digest) {
        showBox(TBoxKind::Information, PasteProblemText(pasted));
        return;
    }
    const auto index = std::size_t(row);
    session_.setExpected(index, *pasted.digest);
    face_.rowsChanged(TList::Files, {TRowsChange::Changed, index, index, 0});
    if (index < session_.resultCount()) {
        face_.rowsChanged(TList::Results, {TRowsChange::Changed, index, index, 0});
        showVerdictCounts();
        show();
    }
}

void TWindowPolicy::DeleteBtnClick() {
    const long row = view_.selectedFile;
    if (Calculating() || row < 0) return;
    const bool pairedResult = session_.resultCount() > 0;
    // Once there are results, a file goes only together with its result, so that the two lists
    // stay paired line by line.
    if (pairedResult &&
        (view_.selectedResult < 0 || session_.resultCount() != session_.entries().size())) {
        return;
    }
    if (!session_.removeAt(std::size_t(row))) return;
    if (pairedResult) face_.rowsChanged(TList::Results, {TRowsChange::Removed, std::size_t(row)});
    face_.rowsChanged(TList::Files, {TRowsChange::Removed, std::size_t(row)});
    view_.selectedFile = view_.selectedResult = -1;
    show();
}

void TWindowPolicy::ClearBtnClick() {
    if (!session_.clear()) return;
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
    if (row < long(rowCount(TList::Results))) view_.selectedResult = row;
    show();
}

void TWindowPolicy::FileResultListClick(long row) {
    view_.selectedResult = row;
    if (row < long(rowCount(TList::Files))) view_.selectedFile = row;
    show();
}

// ---- the window

void TWindowPolicy::MD5LogoClick() { face_.openWebPage(FixedTexts().homePage); }

bool TWindowPolicy::FormClose() { return !Calculating(); }

// ---- the run

void TWindowPolicy::CalculateBtnClick() {
    TRunOptions options;
    // Called by the last worker: the face brings the end to its own thread.
    options.onEnded = [&face = face_] { face.wake(); };
    if (!session_.start(std::move(options))) return;
    view_.enabled.fill(false);
    view_.currentBar = 0;
    // A bar whose minimum equals its maximum is drawn as busy forever; an empty list shows an
    // empty bar instead.
    view_.allBarMaximum = int(std::max<std::size_t>(session_.entries().size(), 1));
    view_.allBar = 0;
    view_.busyCursor = true;
    view_.selectedResult = -1;
    view_.statusText = "正在计算，请稍候。";
    showFigures(StopHint, false);
    figuresShownAt_ = 0;
    face_.rowsChanged(TList::Results, {TRowsChange::Reset, 0, 0, 0});
    show();
    face_.setFrameTimer(true);
}

void TWindowPolicy::EscapeKeyPress() { session_.requestStop(); }

void TWindowPolicy::frame() {
    if (!Calculating()) return;  // the run's last word came after the frame that ended it
    const TSession::TUpdate update = session_.poll();
    const TRunProgress& progress = update.progress;
    const std::size_t results = session_.resultCount();
    if (results > update.firstNewResult) {
        face_.rowsChanged(TList::Results, {TRowsChange::Appended, 0, 0, results});
        view_.selectedResult = long(results) - 1;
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
        showFigures(RunningFigures(progress), true);
        figuresShownAt_ = progress.seconds;
    }
    show();
}

void TWindowPolicy::finishRun(const TSession::TUpdate& last) {
    face_.setFrameTimer(false);
    view_.busyCursor = false;
    view_.enabled.fill(true);
    showFigures(SummaryFigures(last.progress), true);
    const auto count = session_.entries().size();
    if (last.stopped) {
        view_.allBar = int(session_.resultCount());
        view_.statusText = "已停止";
    } else {
        if (count > 0) view_.selectedFile = long(count) - 1;
        view_.currentBar = 100;
        view_.allBar = int(count);
        view_.statusText = "计算完毕";
    }
    showVerdictCounts();
    show();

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
    showFigures("校验结果：" + std::to_string(counts.matched) + " 个一致，" +
                    std::to_string(counts.mismatched) + " 个不一致，" +
                    std::to_string(counts.unreadable) + " 个缺失或无法读取",
                true);
}

// ---- save

void TWindowPolicy::SaveBtnClick() {
    if (Calculating()) return;
    const std::size_t missing = session_.entries().size() - session_.resultCount();
    // A results file pairs every listed file with its result, or it is not written at all.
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
    if (Calculating() || path.empty()) return;
    proposedSavePath_ = path;
    std::size_t leftOut = 0;
    std::string unwritable;
    const std::string contents =
        filter == CheckFileFilter ? CheckFileBytes(session_.entries(), FolderOf(path), leftOut)
                                  : ResultsFileBytes(session_.entries(), ResultLine, &unwritable);
    if (!unwritable.empty()) {
        showErrorBox(UnwritableNameText(unwritable));
    } else if (const std::uint32_t error = WriteFileWholeOrNothing(path, contents)) {
        showErrorBox(SaveErrorText(path, error));
    } else if (leftOut > 0) {
        showBox(TBoxKind::Information,
                std::to_string(leftOut) + " 个文件没有 MD5 值，没有写入校验文件。");
    }
}

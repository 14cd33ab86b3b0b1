#include "CheckMD5.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <cmath>

#include "CheckFile.h"
#include "Desktop.h"
#include "EntryModels.h"
#include "FileAccess.h"
#include "ResultsFile.h"
#include "SessionEnd.h"
#include "Verdict.h"
#include "Wording.h"
#include "ui_CheckMD5.h"

namespace {

constexpr int FadeOutMilliseconds = 500;
constexpr int FrameMilliseconds = 33;          // the run's progress is drawn at 30 frames a second
constexpr int FiguresEveryMilliseconds = 500;  // its speed and time left, twice a second
constexpr int FailuresListed = 20;
constexpr int RowHeight = 13;  // of both lists, which must show their rows side by side

const QString WelcomeText = QStringLiteral("欢迎使用云杼 MD5校验工具！");
const QString TextFilter = QStringLiteral("文本文件 (*.txt)");
const QString CheckFileFilter = QStringLiteral("MD5 校验文件 (*.md5)");
constexpr int ProblemsListed = 20;

// Names that say "check file": what md5sum users call them, and what download pages publish.
bool LooksLikeCheckFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.endsWith(QLatin1String(".md5"), Qt::CaseInsensitive) ||
           name == QLatin1String("MD5SUMS") || name == QLatin1String("md5sum.txt");
}

QString hexText(const TDigest& digest) { return QString::fromStdString(DigestToText(digest)); }

// The result list's look for a verdict: a mark and a colour that need no reading of digits.
QVariant resultData(const TEntry& entry, int role) {
    const TVerdict verdict = VerdictOf(entry);
    const QString line = QString::fromStdString(ResultLine(entry.result));
    switch (role) {
        case Qt::DisplayRole:
            if (verdict == TVerdict::Matched) return QStringLiteral("✓ ") + line;
            if (verdict == TVerdict::Mismatched) return QStringLiteral("✗ ") + line;
            return line;
        case Qt::ForegroundRole:
            if (verdict == TVerdict::Matched) return QColor(0x1A, 0x7F, 0x37);
            if (verdict == TVerdict::Mismatched) return QColor(0xC6, 0x28, 0x28);
            if (verdict == TVerdict::Unreadable) return QColor(0xC2, 0x5E, 0x00);
            return {};
        case Qt::ToolTipRole:
            if (!entry.expected) return {};
            return QStringLiteral("预期：%1\n实际：%2").arg(hexText(*entry.expected), line);
        default: return {};
    }
}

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

int selectedRow(const QListView* list) {
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QLabel* addStatusPanel(QStatusBar* statusBar, const char* name, const QString& text, int width) {
    auto* panel = new QLabel(text, statusBar);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (width > 0) {
        panel->setFixedWidth(width);
        statusBar->addWidget(panel);
    } else {
        statusBar->addWidget(panel, 1);
    }
    return panel;
}

// Bytes in decimal units, as disks and speeds are quoted: "980 B", "4.0 GB", "620 MB".
QString byteText(double bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    int unit = 0;
    while (bytes >= 999.5 && unit < 5) {
        bytes /= 1000;
        ++unit;
    }
    const int decimals = unit > 0 && bytes < 99.95 ? 1 : 0;
    return QStringLiteral("%1 %2").arg(bytes, 0, 'f', decimals).arg(QLatin1String(units[unit]));
}

QString durationText(double seconds) {
    const qint64 whole = std::llround(seconds);
    if (whole >= 3600) {
        return QStringLiteral("%1 小时 %2 分").arg(whole / 3600).arg(whole % 3600 / 60);
    }
    if (whole >= 60) return QStringLiteral("%1 分 %2 秒").arg(whole / 60).arg(whole % 60);
    if (seconds < 10) return QStringLiteral("%1 秒").arg(seconds, 0, 'f', 1);
    return QStringLiteral("%1 秒").arg(whole);
}

QString speedText(const TRunProgress& progress) {
    if (progress.seconds <= 0) return {};
    return byteText(double(progress.bytesDone) / progress.seconds) + QStringLiteral("/s");
}

QString runningFigures(const TRunProgress& progress) {
    QStringList parts;
    parts << byteText(double(progress.bytesDone)) + QStringLiteral(" / ") +
                 byteText(double(progress.bytesTotal));
    if (progress.seconds >= 0.25 && progress.bytesDone > 0) {
        parts << speedText(progress);
        if (progress.totalKnown && progress.bytesTotal >= progress.bytesDone) {
            const double left = double(progress.bytesTotal - progress.bytesDone) *
                                progress.seconds / double(progress.bytesDone);
            parts << QStringLiteral("剩余 ") + durationText(left);
        }
    }
    parts << QStringLiteral("按 Esc 停止");
    return parts.join(QStringLiteral(" · "));
}

QString summaryFigures(const TRunProgress& progress) {
    QStringList parts;
    parts << QStringLiteral("共 ") + byteText(double(progress.bytesDone))
          << QStringLiteral("用时 ") + durationText(progress.seconds);
    if (progress.seconds > 0) parts << QStringLiteral("平均 ") + speedText(progress);
    return parts.join(QStringLiteral(" · "));
}

// The path's bytes as the file system holds them. Qt decodes names that are not valid UTF-8
// with replacement characters, so such a path is matched again, folder by folder, against the
// names the file system really has.
std::string pathBytesOf(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    if (!path.contains(QChar::ReplacementCharacter)) return encoded.toStdString();
    const QStringList parts = path.split(QLatin1Char('/'));
    std::string found = QFile::encodeName(parts.first()).toStdString();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        std::string match = QFile::encodeName(part).toStdString();
        if (part.contains(QChar::ReplacementCharacter)) {
            int matches = 0;
            for (const std::string& name : NamesIn(found.empty() ? "/" : found)) {
                if (QFile::decodeName(QByteArray::fromStdString(name)) == part) {
                    match = name;
                    ++matches;
                }
            }
            // Two names that look alike cannot be told apart; the plain encoding then stands,
            // and the run says that nothing is there.
            if (matches != 1) return encoded.toStdString();
        }
        found += '/' + match;
    }
    return found;
}

}  // namespace

TMD5Form::TMD5Form(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TMD5Form>()) {
    ui->setupUi(this);

    // The layout is drawn for one size and one small font; nothing in it may stretch.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(688, 540);
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(11);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
    setWindowIcon(QIcon(QStringLiteral(":/CheckMD5.png")));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    ui->MD5StatusBar->setContentsMargins(0, 0, 0, 0);
    StatusPanel = addStatusPanel(ui->MD5StatusBar, "StatusPanel", QStringLiteral("准备就绪"), 200);
    addStatusPanel(ui->MD5StatusBar, "MakerPanel", QStringLiteral("云杼软件 出品"), 260);
    WelcomePanel = addStatusPanel(ui->MD5StatusBar, "WelcomePanel", WelcomeText, 0);

    OpenDialog = new QFileDialog(this, QStringLiteral("请选择需要计算的文件"));
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);

    SaveDialog = new QFileDialog(this, QStringLiteral("结果另存为"));
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setNameFilters({TextFilter, CheckFileFilter});
    SaveDialog->selectNameFilter(TextFilter);
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog->selectFile(QStringLiteral("OrlixMD5.txt"));

    ImportDialog = new QFileDialog(this, QStringLiteral("导入校验文件"));
    ImportDialog->setObjectName(QStringLiteral("ImportDialog"));
    ImportDialog->setFileMode(QFileDialog::ExistingFile);
    ImportDialog->setAcceptMode(QFileDialog::AcceptOpen);

    const auto& entries = session_.entries();
    files_ = new TEntryListModel(
        [this] { return int(session_.entries().size()); },
        [&entries](int row, int role) -> QVariant {
            const TEntry& entry = entries[size_t(row)];
            if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
            QString text = QString::fromStdString(DisplayTextOf(entry.path));
            // The list shows a long path shortened; the tip shows all of it.
            if (role == Qt::ToolTipRole && entry.expected) {
                text += QStringLiteral("\n预期 MD5：") + hexText(*entry.expected);
            }
            return text;
        },
        this);
    results_ = new TEntryListModel(
        [this] { return int(session_.resultCount()); },
        [&entries](int row, int role) { return resultData(entries[size_t(row)], role); }, this);
    ui->NeedCheckFileList->setModel(files_);
    ui->FileResultList->setModel(results_);
    setupPairedLists();

    fadeOut_ = new QPropertyAnimation(this, "windowOpacity", this);
    fadeOut_->setDuration(FadeOutMilliseconds);
    fadeOut_->setEndValue(0.0);

    frameTimer_.setInterval(FrameMilliseconds);
    // The program has this one window: the system's requests to end reach it.
    connect(new TSessionEnd(this), &TSessionEnd::requested, this, &TMD5Form::SessionEndRequested);
#ifndef QT_NO_SESSIONMANAGER
    // The session manager says the session is about to end, and quits the program afterwards
    // unless the user cancels the logout: no run is to hold that up.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this] { sessionEnding_ = true; });
#endif
    setupContextMenu();
    ui->MD5Logo->installEventFilter(this);
    connectHandlers();
}

TMD5Form::~TMD5Form() = default;

void TMD5Form::connectHandlers() {
    const auto onClick = [this](QPushButton* button, void (TMD5Form::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(ui->AddBtn, &TMD5Form::AddBtnClick);
    onClick(ui->DeleteBtn, &TMD5Form::DeleteBtnClick);
    onClick(ui->ClearBtn, &TMD5Form::ClearBtnClick);
    onClick(ui->CalculateBtn, &TMD5Form::CalculateBtnClick);
    onClick(ui->SaveBtn, &TMD5Form::SaveBtnClick);
    onClick(ui->QuitBtn, &TMD5Form::QuitBtnClick);
    connect(ui->NeedCheckFileList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                if (!selectingByCode_) NeedCheckFileListClick();
            });
    connect(ui->FileResultList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                if (!selectingByCode_) FileResultListClick();
            });
    connect(OpenDialog, &QFileDialog::finished, this, &TMD5Form::OpenDialogFinished);
    connect(SaveDialog, &QFileDialog::finished, this, &TMD5Form::SaveDialogFinished);
    connect(ImportDialog, &QFileDialog::finished, this, &TMD5Form::ImportDialogFinished);
    connect(&frameTimer_, &QTimer::timeout, this, &TMD5Form::ShowRunProgress);
    connect(fadeOut_, &QPropertyAnimation::finished, this, [this] {
        fadedOut_ = true;
        closeAndQuit();
        fadedOut_ = false;
        setEnabled(true);
        setWindowOpacity(1.0);
    });
}

void TMD5Form::setupPairedLists() {
    // A result stands beside its file only while both lists have the same rows at the same
    // heights and the same first row: one font, one row height, no horizontal bar to take height
    // from one of them, and scrolling either scrolls the other.
    QListView* const lists[] = {ui->NeedCheckFileList, ui->FileResultList};
    auto* rows = new TRowDelegate(std::max(RowHeight, fontMetrics().height()), this);
    for (QListView* list : lists) {
        list->setFont(font());
        list->setItemDelegate(rows);
        list->setUniformItemSizes(true);
        list->setTextElideMode(Qt::ElideMiddle);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // By pixel, as the result list may scroll past its own last row (below).
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->verticalScrollBar()->setSingleStep(rows->sizeHint({}, {}).height());
    }
    QScrollBar* filesBar = ui->NeedCheckFileList->verticalScrollBar();
    QScrollBar* resultsBar = ui->FileResultList->verticalScrollBar();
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

void TMD5Form::followScroll(QScrollBar* follower, int value) {
    if (scrollingByCode_) return;
    scrollingByCode_ = true;
    follower->setValue(value);
    scrollingByCode_ = false;
}

// ---- window

void TMD5Form::closeEvent(QCloseEvent* event) { FormClose(event); }

void TMD5Form::FormClose(QCloseEvent* event) {
    if (Calculating()) {
        // A run is not cut short by a close; at the end of the session it is stopped, and the
        // program ends once the workers have let go of their files.
        if (sessionEnding_) {
            quitAfterRun_ = true;
            session_.requestStop();
        }
        event->ignore();
        return;
    }
    if (fadedOut_ || !isVisible()) {
        fadedOut_ = false;
        event->accept();
        return;
    }
    // The close goes ahead once the window has faded out; input is ignored meanwhile.
    event->ignore();
    if (fadeOut_->state() != QAbstractAnimation::Running) {
        setEnabled(false);
        fadeOut_->setStartValue(windowOpacity());
        fadeOut_->start();
    }
}

void TMD5Form::QuitBtnClick() { close(); }

void TMD5Form::closeAndQuit() {
    if (close()) QCoreApplication::quit();
}

void TMD5Form::SessionEndRequested() {
    sessionEnding_ = true;
    // A hidden window closes at once; a shown one fades out first and quits after.
    closeAndQuit();
}

bool TMD5Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->MD5Logo && event->type() == QEvent::Enter) {
        MD5LogoMouseEnter();
    } else if (watched == ui->MD5Logo && event->type() == QEvent::MouseButtonRelease) {
        // Released over the logo, as a button would count it.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint where = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton && ui->MD5Logo->rect().contains(where)) {
            MD5LogoClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMD5Form::keyPressEvent(QKeyEvent* event) {
    // The lists pass Esc on to the window, wherever the focus is.
    if (event->key() == Qt::Key_Escape) {
        EscapeKeyPress();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        CompareWithClipboard();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMD5Form::MD5LogoMouseEnter() { ui->MD5Logo->setCursor(Qt::PointingHandCursor); }

void TMD5Form::MD5LogoClick() { OpenWebPage(QString::fromUtf8(HomePageAddress)); }

// ---- the lists

void TMD5Form::AddBtnClick() { OpenDialog->open(); }

void TMD5Form::OpenDialogFinished(int result) {
    QStringList chosen;
    if (result == QDialog::Accepted) {
        chosen = OpenDialog->selectedFiles();
        if (!chosen.isEmpty()) OpenDialog->selectFile(chosen.first());
    }
    AddPaths(chosen);
}

void TMD5Form::AddPaths(const QStringList& paths) {
    if (Calculating()) return;
    for (const QString& path : paths) {
        if (LooksLikeCheckFile(path)) {
            ImportCheckFile(path);
        } else {
            session_.append(pathBytesOf(QDir::toNativeSeparators(path)));
        }
    }
    filesAdded();
}

void TMD5Form::filesAdded() {
    files_->rowsAppended();
    // Even with nothing added, the buttons and the count are brought up to date.
    const auto count = session_.entries().size();
    if (count == 0) return;
    for (QPushButton* enabled : {ui->CalculateBtn, ui->DeleteBtn, ui->ClearBtn, ui->SaveBtn}) {
        enabled->setEnabled(true);
    }
    StatusPanel->setText(QStringLiteral("待计算的文件总数:%1").arg(count));
    showFigures(WelcomeText);
}

// ---- checking

void TMD5Form::setupContextMenu() {
    auto* import = new QAction(QStringLiteral("导入校验文件…"), ui->NeedCheckFileList);
    import->setObjectName(QStringLiteral("ImportAction"));
    connect(import, &QAction::triggered, this, [this] {
        if (!Calculating()) ImportDialog->open();
    });
    auto* compare = new QAction(QStringLiteral("与剪贴板中的 MD5 比较"), ui->NeedCheckFileList);
    compare->setObjectName(QStringLiteral("CompareAction"));
    compare->setShortcut(QKeySequence::Paste);
    // Ctrl+V itself reaches the window as a key press; the menu only shows it.
    compare->setShortcutContext(Qt::WidgetShortcut);
    connect(compare, &QAction::triggered, this, &TMD5Form::CompareWithClipboard);
    ui->NeedCheckFileList->addActions({import, compare});
    ui->NeedCheckFileList->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TMD5Form::ImportDialogFinished(int result) {
    if (result != QDialog::Accepted || ImportDialog->selectedFiles().isEmpty()) return;
    ImportCheckFile(ImportDialog->selectedFiles().first());
    filesAdded();
}

void TMD5Form::ImportCheckFile(const QString& path) {
    if (Calculating()) return;
    const TCheckFile checkFile = ReadCheckFile(pathBytesOf(QDir::toNativeSeparators(path)));
    if (!checkFile.usable()) {
        ShowErrorBox(this, QString::fromStdString(CheckFileErrorText(
                               pathBytesOf(QDir::toNativeSeparators(path)), checkFile)));
        return;
    }
    for (const TCheckItem& item : checkFile.items) session_.append(item.path, item.expected);
    if (checkFile.problemCount == 0) return;
    QStringList lines{QStringLiteral("%1 中有 %2 行没有用上：")
                          .arg(QFileInfo(path).fileName())
                          .arg(checkFile.problemCount)};
    for (std::size_t i = 0; i < checkFile.problems.size() && i < ProblemsListed; ++i) {
        const TCheckProblem& problem = checkFile.problems[i];
        lines << QStringLiteral("第 %1 行：%2")
                     .arg(problem.line)
                     .arg(QString::fromStdString(CheckProblemText(problem)));
    }
    if (checkFile.problemCount > ProblemsListed) lines << QStringLiteral("……");
    ShowMessageBox(this, QMessageBox::Warning, lines.join(QLatin1Char('\n')));
}

void TMD5Form::CompareWithClipboard() {
    const int row = selectedRow(ui->NeedCheckFileList);
    if (Calculating() || row < 0) return;
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    const TPastedDigest pasted = DigestFromPastedText(text);
    if (!pasted.digest) {
        ShowMessageBox(this, QMessageBox::Information,
                       QString::fromStdString(PasteProblemText(pasted)));
        return;
    }
    session_.setExpected(size_t(row), *pasted.digest);
    files_->rowsChanged(row, row);
    if (size_t(row) < session_.resultCount()) {
        results_->rowsChanged(row, row);
        showVerdict();
    }
}

void TMD5Form::DeleteBtnClick() {
    const int row = selectedRow(ui->NeedCheckFileList);
    if (row < 0) return;
    const bool pairedResult = session_.resultCount() > 0;
    // Once there are results, a file goes only together with its result, so that the two lists
    // stay paired line by line.
    if (pairedResult && (selectedRow(ui->FileResultList) < 0 ||
                         session_.resultCount() != session_.entries().size())) {
        return;
    }
    if (!session_.removeAt(size_t(row))) return;
    selectingByCode_ = true;
    if (pairedResult) results_->rowRemoved(row);
    files_->rowRemoved(row);
    ui->FileResultList->selectionModel()->clear();
    ui->NeedCheckFileList->selectionModel()->clear();
    selectingByCode_ = false;
}

void TMD5Form::ClearBtnClick() {
    if (!session_.clear()) return;
    files_->reset();
    results_->reset();
    for (QPushButton* disabled : {ui->CalculateBtn, ui->DeleteBtn, ui->SaveBtn}) {
        disabled->setEnabled(false);
    }
    ui->CurrentProgressBar->setValue(0);
    ui->AllProgressBar->setValue(0);
    StatusPanel->setText(QStringLiteral("准备就绪"));
    showFigures(WelcomeText);
}

void TMD5Form::selectRow(QListView* list, int row) {
    selectingByCode_ = true;
    if (row < 0 || row >= list->model()->rowCount()) {
        list->selectionModel()->clear();
    } else {
        const QModelIndex index = list->model()->index(row, 0);
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        list->scrollTo(index);
    }
    selectingByCode_ = false;
}

void TMD5Form::NeedCheckFileListClick() {
    const int row = selectedRow(ui->NeedCheckFileList);
    if (row < results_->rowCount()) selectRow(ui->FileResultList, row);
}

void TMD5Form::FileResultListClick() {
    const int row = selectedRow(ui->FileResultList);
    if (row < files_->rowCount()) selectRow(ui->NeedCheckFileList, row);
}

// ---- the run

void TMD5Form::setButtonsEnabled(bool enabled) {
    for (QPushButton* button :
         {ui->CalculateBtn, ui->AddBtn, ui->DeleteBtn, ui->ClearBtn, ui->SaveBtn, ui->QuitBtn}) {
        button->setEnabled(enabled);
    }
}

void TMD5Form::CalculateBtnClick() {
    sessionEnding_ = false;  // a logout that was cancelled: the user carries on
    TRunOptions options;
    options.onEnded = [this] {
        QMetaObject::invokeMethod(this, &TMD5Form::ShowRunProgress, Qt::QueuedConnection);
    };
    if (!session_.start(std::move(options))) return;
    const int fileCount = int(session_.entries().size());
    setButtonsEnabled(false);
    ui->CurrentProgressBar->setValue(0);
    // A bar whose minimum equals its maximum is drawn as busy forever; an empty list shows an
    // empty bar instead.
    ui->AllProgressBar->setRange(0, std::max(fileCount, 1));
    ui->AllProgressBar->setValue(0);
    results_->reset();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusPanel->setText(QStringLiteral("正在计算，请稍候。"));
    showFigures(QStringLiteral("按 Esc 停止"));
    panelShown_.start();
    frameTimer_.start();
}

void TMD5Form::EscapeKeyPress() { session_.requestStop(); }

void TMD5Form::ShowRunProgress() {
    if (!Calculating()) return;  // the run's last word came after the frame that ended it
    const TSession::TUpdate update = session_.poll();
    const TRunProgress& progress = update.progress;
    const int newResults = int(session_.resultCount()) - int(update.firstNewResult);
    if (newResults > 0) {
        results_->rowsAppended();
        selectRow(ui->FileResultList, int(session_.resultCount()) - 1);
    }
    if (update.ended) {
        FinishRun(update);
        return;
    }
    if (progress.firstUnfinished < progress.fileCount) {
        selectRow(ui->NeedCheckFileList, int(progress.firstUnfinished));
    }
    ui->CurrentProgressBar->setValue(progress.currentFileSteps);
    ui->AllProgressBar->setValue(int(progress.filesFinished));
    if (panelShown_.elapsed() >= FiguresEveryMilliseconds) {
        showFigures(runningFigures(progress));
        panelShown_.start();
    }
}

void TMD5Form::FinishRun(const TSession::TUpdate& last) {
    frameTimer_.stop();
    QApplication::restoreOverrideCursor();
    setButtonsEnabled(true);
    showFigures(summaryFigures(last.progress));
    if (last.stopped) {
        ui->AllProgressBar->setValue(int(session_.resultCount()));
        StatusPanel->setText(QStringLiteral("已停止"));
    } else {
        if (!session_.entries().empty()) {
            selectRow(ui->NeedCheckFileList, int(session_.entries().size()) - 1);
        }
        ui->CurrentProgressBar->setValue(100);
        ui->AllProgressBar->setValue(int(session_.entries().size()));
        StatusPanel->setText(QStringLiteral("计算完毕"));
    }
    if (quitAfterRun_) {
        quitAfterRun_ = false;  // no box to answer: nobody is there to read it
        closeAndQuit();
        return;
    }
    showVerdict();
    const TVerdictCounts counts = CountVerdicts(session_.entries());
    if (!last.stopped && counts.checked() > 0) {
        const bool allMatched = counts.matched == counts.checked();
        ShowMessageBox(this, allMatched ? QMessageBox::Information : QMessageBox::Warning,
                       allMatched
                           ? QStringLiteral("全部 %1 个文件与校验值一致。").arg(counts.matched)
                           : QStringLiteral("%1 个文件中，%2 个一致，%3 个不一致，"
                                            "%4 个缺失或无法读取。")
                                 .arg(counts.checked())
                                 .arg(counts.matched)
                                 .arg(counts.mismatched)
                                 .arg(counts.unreadable));
    }
    showRunFailures();
}

void TMD5Form::showFigures(const QString& text) {
    // The panel is narrow and its text long: the whole of it is a hover away.
    WelcomePanel->setText(text);
    WelcomePanel->setToolTip(text == WelcomeText ? QString() : text);
}

void TMD5Form::showVerdict() {
    const TVerdictCounts counts = CountVerdicts(session_.entries());
    if (counts.checked() == 0) return;
    showFigures(QStringLiteral("校验结果：%1 个一致，%2 个不一致，%3 个缺失或无法读取")
                    .arg(counts.matched)
                    .arg(counts.mismatched)
                    .arg(counts.unreadable));
}

void TMD5Form::showRunFailures() {
    const std::vector<std::size_t> failed = session_.failures();
    if (failed.empty()) return;
    QStringList lines;
    for (std::size_t i = 0; i < failed.size() && i < FailuresListed; ++i) {
        lines << QString::fromStdString(FailureMessage(session_.entries()[failed[i]]));
    }
    if (failed.size() > FailuresListed) lines << QStringLiteral("……");
    lines << QStringLiteral("共 %1 个文件无法读取").arg(failed.size());
    ShowErrorBox(this, lines.join(QLatin1Char('\n')));
}

// ---- save

void TMD5Form::SaveBtnClick() {
    const std::size_t missing = session_.entries().size() - session_.resultCount();
    // A results file pairs every listed file with its result, or it is not written at all.
    if (missing > 0) {
        ShowMessageBox(this, QMessageBox::Warning,
                       QStringLiteral("还有 %1 个文件没有校验结果，请先点击“计算”，再保存结果。")
                           .arg(missing));
        return;
    }
    SaveDialog->open();
}

void TMD5Form::SaveDialogFinished(int result) {
    if (result != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
    const QString target = SaveDialog->selectedFiles().first();
    SaveDialog->selectFile(target);
    const std::string targetBytes = QFile::encodeName(target).toStdString();
    std::size_t leftOut = 0;
    const bool asCheckFile = SaveDialog->selectedNameFilter() == CheckFileFilter;
    std::string unwritable;
    const std::string contents =
        asCheckFile ? CheckFileBytes(session_.entries(), FolderOf(targetBytes), leftOut)
                    : ResultsFileBytes(session_.entries(), ResultLine, &unwritable);
    std::string error;
    if (!unwritable.empty()) {
        error = UnwritableNameText(unwritable);
    } else if (const std::uint32_t code = WriteFileWholeOrNothing(targetBytes, contents)) {
        error = SaveErrorText(targetBytes, code);
    }
    if (!error.empty()) {
        ShowErrorBox(this, QString::fromStdString(error));
    } else if (leftOut > 0) {
        ShowMessageBox(this, QMessageBox::Information,
                       QStringLiteral("%1 个文件没有 MD5 值，没有写入校验文件。").arg(leftOut));
    }
}

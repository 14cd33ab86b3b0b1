#include "CheckMD5.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QShortcut>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QUrl>

#include "Desktop.h"
#include "EntryModels.h"
#include "FileAccess.h"
#include "SessionEnd.h"
#include "ui_CheckMD5.h"

namespace {

constexpr int FadeOutMilliseconds = 500;
constexpr int FrameMilliseconds = 33;  // the run's progress is drawn at 30 frames a second
constexpr int RowHeight = 13;          // of both lists, which must show their rows side by side

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString Text(const char* text) { return QString::fromUtf8(text); }

QColor ToneColour(TRowTone tone) {
    switch (tone) {
        case TRowTone::Plain: break;
        case TRowTone::Matched: return QColor(0x1A, 0x7F, 0x37);
        case TRowTone::Mismatched: return QColor(0xC6, 0x28, 0x28);
        case TRowTone::Unreadable: return QColor(0xC2, 0x5E, 0x00);
        case TRowTone::NotDone: return QColor(0x80, 0x80, 0x80);
    }
    return {};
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

long selectedRow(const QListView* list) {
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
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

std::vector<std::string> pathBytesOf(const QStringList& paths) {
    std::vector<std::string> bytes;
    bytes.reserve(std::size_t(paths.size()));
    for (const QString& path : paths) bytes.push_back(pathBytesOf(QDir::toNativeSeparators(path)));
    return bytes;
}

QStringList nameFilters(const TFileQuestion& question) {
    QStringList filters;
    for (const TFileFilter& filter : question.filters) filters << Text(filter.description);
    return filters;
}

// A dialog set up as the question says: its title, filters, and the folder and name it offers
// (the home folder the first time).
void ask(QFileDialog* dialog, const TFileQuestion& question) {
    dialog->setWindowTitle(Text(question.title));
    dialog->setNameFilters(nameFilters(question));
    if (!question.filters.empty()) {
        dialog->selectNameFilter(Text(question.filters[question.selectedFilter].description));
    }
    const QString proposed = QFile::decodeName(QByteArray::fromStdString(question.proposedPath));
    const QFileInfo where(proposed);
    if (question.folder) {
        dialog->setDirectory(proposed.isEmpty() ? QDir::homePath() : proposed);
    } else if (proposed.isEmpty()) {
        dialog->setDirectory(QDir::homePath());
    } else {
        if (where.isAbsolute()) dialog->setDirectory(where.absolutePath());
        dialog->selectFile(where.fileName());
    }
    dialog->open();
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
    setAcceptDrops(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    ui->MD5StatusBar->setContentsMargins(0, 0, 0, 0);
    StatusPanel = addStatusPanel(ui->MD5StatusBar, "StatusPanel", {}, 200);
    addStatusPanel(ui->MD5StatusBar, "MakerPanel", Text(FixedTexts().makerPanel), 260);
    WelcomePanel = addStatusPanel(ui->MD5StatusBar, "WelcomePanel", {}, 0);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);

    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);

    ImportDialog = new QFileDialog(this);
    ImportDialog->setObjectName(QStringLiteral("ImportDialog"));
    ImportDialog->setFileMode(QFileDialog::ExistingFile);
    ImportDialog->setAcceptMode(QFileDialog::AcceptOpen);

    const auto dataOf = [this](TList list) {
        return [this, list](int row, int role) -> QVariant {
            // A view asks for a dozen roles per row it paints; only three say anything here.
            if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::ForegroundRole) {
                return {};
            }
            const TRow shown = policy_.row(list, std::size_t(row));
            switch (role) {
                case Qt::DisplayRole: return Text(shown.text);
                case Qt::ToolTipRole:
                    return shown.toolTip.empty() ? QVariant() : QVariant(Text(shown.toolTip));
                default: return shown.tone == TRowTone::Plain ? QVariant() : ToneColour(shown.tone);
            }
        };
    };
    files_ = new TEntryListModel([this] { return int(policy_.rowCount(TList::Files)); },
                                 dataOf(TList::Files), this);
    results_ = new TEntryListModel([this] { return int(policy_.rowCount(TList::Results)); },
                                   dataOf(TList::Results), this);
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
    setupTexts();
    setupMenus();
    setupKeys();
    ui->MD5Logo->installEventFilter(this);
    connectHandlers();
    showView(policy_.view());
}

TMD5Form::~TMD5Form() = default;

QPushButton* TMD5Form::button(TButton which) const {
    switch (which) {
        case TButton::Add: return ui->AddBtn;
        case TButton::Delete: return ui->DeleteBtn;
        case TButton::Clear: return ui->ClearBtn;
        case TButton::Calculate: return ui->CalculateBtn;
        case TButton::Save: return ui->SaveBtn;
        case TButton::Quit: return ui->QuitBtn;
    }
    return nullptr;
}

void TMD5Form::setupTexts() {
    const TFixedTexts& texts = FixedTexts();
    setWindowTitle(Text(texts.windowTitle));
    ui->CheckFile->setText(Text(texts.filesLabel));
    ui->Result->setText(Text(texts.resultsLabel));
    ui->CurrentProgress->setText(Text(texts.currentProgressLabel));
    ui->AllProgress->setText(Text(texts.allProgressLabel));
    ui->MD5Logo->setToolTip(Text(texts.logoToolTip));
    for (std::size_t i = 0; i < ButtonCount; ++i) {
        QPushButton* shown = button(TButton(i));
        shown->setText(Text(texts.buttons[i]));
        shown->setToolTip(Text(texts.buttonToolTips[i]));
        // Enter presses the button that has the focus, as Space does.
        shown->setAutoDefault(true);
    }
}

void TMD5Form::setupMenus() {
    const TFixedTexts& texts = FixedTexts();
    const auto action = [this](QWidget* list, const char* name, const char* text, auto&& handler) {
        auto* added = new QAction(Text(text), list);
        added->setObjectName(QLatin1String(name));
        connect(added, &QAction::triggered, this, handler);
        list->addAction(added);
        return added;
    };
    QListView* files = ui->NeedCheckFileList;
    action(files, "AddFolderAction", texts.addFolderAction, [this] { policy_.AddFolderClick(); });
    action(files, "ImportAction", texts.importCheckFileAction,
           [this] { policy_.ImportCheckFileClick(); });
    QAction* compare = action(files, "CompareAction", texts.compareWithClipboardAction,
                              [this] { CompareWithClipboard(); });
    // The keys themselves reach the window as key presses; the menus only show them.
    compare->setShortcut(QKeySequence::Paste);
    compare->setShortcutContext(Qt::WidgetShortcut);
    action(files, "CopyPathAction", texts.copyPathAction, [this] { copyToClipboard(TCopy::Path); });
    action(files, "OpenFolderAction", texts.openFolderAction, [this] { openSelectedFolder(); });
    files->setContextMenuPolicy(Qt::ActionsContextMenu);

    QListView* results = ui->FileResultList;
    QAction* copy = action(results, "CopyDigestAction", texts.copyDigestAction,
                           [this] { copyToClipboard(TCopy::Digest); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    action(results, "CopyLineAction", texts.copyMd5sumLineAction,
           [this] { copyToClipboard(TCopy::Md5sumLine); });
    results->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TMD5Form::setupKeys() {
    for (const TButtonKey& key : ButtonKeys) {
        auto* shortcut = new QShortcut(QKeySequence(QLatin1String(key.key)), this);
        shortcut->setObjectName(QStringLiteral("Shortcut") + QLatin1String(key.key));
        // Only what the button itself would do, and only while it may.
        connect(shortcut, &QShortcut::activated, this, [this, which = key.button] {
            QPushButton* pressed = button(which);
            if (pressed->isEnabled()) pressed->click();
        });
    }
}

void TMD5Form::connectHandlers() {
    connect(ui->AddBtn, &QPushButton::clicked, this, [this] { policy_.AddBtnClick(); });
    connect(ui->DeleteBtn, &QPushButton::clicked, this, [this] { policy_.DeleteBtnClick(); });
    connect(ui->ClearBtn, &QPushButton::clicked, this, [this] { policy_.ClearBtnClick(); });
    connect(ui->CalculateBtn, &QPushButton::clicked, this, [this] {
        sessionEnding_ = false;  // a logout that was cancelled: the user carries on
        policy_.CalculateBtnClick();
    });
    connect(ui->SaveBtn, &QPushButton::clicked, this, [this] { policy_.SaveBtnClick(); });
    connect(ui->QuitBtn, &QPushButton::clicked, this, &TMD5Form::QuitBtnClick);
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
    connect(&frameTimer_, &QTimer::timeout, this, &TMD5Form::frame);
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

void TMD5Form::frame() {
    policy_.frame();
    // The session is ending and the run it stopped is over: nobody is left to read its boxes.
    if (quitAfterRun_ && !policy_.Calculating()) {
        quitAfterRun_ = false;
        closeAndQuit();
    }
}

// ---- drawing what the policy says

void TMD5Form::showView(const TWindowView& view) {
    for (std::size_t i = 0; i < ButtonCount; ++i) button(TButton(i))->setEnabled(view.enabled[i]);
    ui->CalculateBtn->setText(Text(view.calculateText));
    ui->CalculateBtn->setToolTip(Text(view.calculateToolTip));
    StatusPanel->setText(Text(view.statusText));
    WelcomePanel->setText(Text(view.figuresText));
    WelcomePanel->setToolTip(Text(view.figuresToolTip));
    ui->CurrentProgressBar->setRange(0, view.currentBarMaximum);
    ui->CurrentProgressBar->setValue(view.currentBar);
    ui->AllProgressBar->setRange(0, view.allBarMaximum);
    ui->AllProgressBar->setValue(view.allBar);
    if (view.busyCursor != busyCursorShown_) {
        if (view.busyCursor) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
        busyCursorShown_ = view.busyCursor;
    }
    if (view.selectedFile != selectedRow(ui->NeedCheckFileList)) {
        selectRow(ui->NeedCheckFileList, view.selectedFile);
    }
    if (view.selectedResult != selectedRow(ui->FileResultList)) {
        selectRow(ui->FileResultList, view.selectedResult);
    }
}

void TMD5Form::rowsChanged(TList list, const TRowsChange& change) {
    TEntryListModel* model = list == TList::Files ? files_ : results_;
    switch (change.kind) {
        case TRowsChange::Appended: model->rowsAppended(); break;
        case TRowsChange::Removed: model->rowRemoved(int(change.first)); break;
        case TRowsChange::Changed: model->rowsChanged(int(change.first), int(change.last)); break;
        case TRowsChange::Reset: model->reset(); break;
    }
}

void TMD5Form::showBox(const TBox& box) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (box.kind == TBoxKind::Warning) icon = QMessageBox::Warning;
    if (box.kind == TBoxKind::Error) icon = QMessageBox::Critical;
    ShowMessageBox(this, icon, Text(box.caption), Text(box.text));
}

void TMD5Form::askForFiles(const TFileQuestion& question) {
    OpenDialog->setFileMode(question.folder    ? QFileDialog::Directory
                            : question.several ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
    OpenDialog->setOption(QFileDialog::ShowDirsOnly, question.folder);
    ask(OpenDialog, question);
}

void TMD5Form::askForCheckFile(const TFileQuestion& question) { ask(ImportDialog, question); }

void TMD5Form::askForSaveTarget(const TFileQuestion& question) { ask(SaveDialog, question); }

void TMD5Form::setFrameTimer(bool on) {
    if (on) {
        frameTimer_.start();
    } else {
        frameTimer_.stop();
    }
}

void TMD5Form::wake() {
    // From a worker: the frame is taken on this window's own thread.
    QMetaObject::invokeMethod(this, &TMD5Form::frame, Qt::QueuedConnection);
}

void TMD5Form::openWebPage(const std::string& address) { OpenWebPage(Text(address)); }

// ---- the user's actions

void TMD5Form::AddPaths(const QStringList& paths) { policy_.addPaths(pathBytesOf(paths)); }

void TMD5Form::OpenDialogFinished(int result) {
    QStringList chosen;
    if (result == QDialog::Accepted) chosen = OpenDialog->selectedFiles();
    // A cancelled dialog too: the buttons and the count are brought up to date.
    policy_.filesChosen(pathBytesOf(chosen));
}

void TMD5Form::ImportDialogFinished(int result) {
    if (result != QDialog::Accepted || ImportDialog->selectedFiles().isEmpty()) return;
    const QString chosen = ImportDialog->selectedFiles().first();
    policy_.checkFileChosen(pathBytesOf(QDir::toNativeSeparators(chosen)));
}

void TMD5Form::SaveDialogFinished(int result) {
    if (result != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
    const std::string target = QFile::encodeName(SaveDialog->selectedFiles().first()).toStdString();
    const qsizetype filter = SaveDialog->nameFilters().indexOf(SaveDialog->selectedNameFilter());
    policy_.saveTargetChosen(target, std::size_t(std::max<qsizetype>(filter, 0)));
}

void TMD5Form::CompareWithClipboard() {
    policy_.CompareWithClipboard(QGuiApplication::clipboard()->text().toStdString());
}

void TMD5Form::copyToClipboard(TCopy what) {
    const std::string text = policy_.copyText(what);
    if (!text.empty()) QGuiApplication::clipboard()->setText(Text(text));
}

void TMD5Form::openSelectedFolder() {
    const std::string folder = policy_.selectedFileFolder();
    if (folder.empty()) return;
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(folder))));
}

void TMD5Form::NeedCheckFileListClick() {
    policy_.NeedCheckFileListClick(selectedRow(ui->NeedCheckFileList));
}

void TMD5Form::FileResultListClick() {
    policy_.FileResultListClick(selectedRow(ui->FileResultList));
}

void TMD5Form::selectRow(QListView* list, long row) {
    selectingByCode_ = true;
    if (row < 0 || row >= list->model()->rowCount()) {
        list->selectionModel()->clear();
    } else {
        const QModelIndex index = list->model()->index(int(row), 0);
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        list->scrollTo(index);
    }
    selectingByCode_ = false;
}

void TMD5Form::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void TMD5Form::dropEvent(QDropEvent* event) {
    // The raw bytes, not QMimeData::urls(): those are decoded as UTF-8, and a name that is not
    // would arrive as another name.
    const QByteArray uriList = event->mimeData()->data(QStringLiteral("text/uri-list"));
    event->acceptProposedAction();
    policy_.Dropped(uriList.toStdString());
}

// ---- the window

void TMD5Form::closeEvent(QCloseEvent* event) { FormClose(event); }

void TMD5Form::FormClose(QCloseEvent* event) {
    if (!policy_.FormClose(sessionEnding_)) {
        // At the end of the session the run was stopped; the program ends with it.
        quitAfterRun_ = sessionEnding_;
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
            policy_.MD5LogoClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMD5Form::keyPressEvent(QKeyEvent* event) {
    // The lists pass Esc on to the window, wherever the focus is.
    if (event->key() == Qt::Key_Escape) {
        policy_.EscapeKeyPress();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        CompareWithClipboard();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMD5Form::MD5LogoMouseEnter() { ui->MD5Logo->setCursor(Qt::PointingHandCursor); }

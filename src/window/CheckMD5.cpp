#include "CheckMD5.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSignalBlocker>

#include "Desktop.h"
#include "ResultsFile.h"
#include "ui_CheckMD5.h"

namespace {

constexpr int FadeOutMilliseconds = 500;

// The selected line, or -1. Selecting by code goes through selectRow, which keeps the list's
// signals quiet, so the two lists' click handlers only ever see the user's own selections.
int selectedRow(const QListWidget* list) {
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void selectRow(QListWidget* list, int row) {
    const QSignalBlocker quiet(list);
    if (row < 0 || row >= list->count()) {
        list->selectionModel()->clear();
    } else {
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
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

QStringList lineTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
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
    addStatusPanel(ui->MD5StatusBar, "WelcomePanel", QStringLiteral("欢迎使用云杼 MD5校验工具！"),
                   0);

    OpenDialog = new QFileDialog(this, QStringLiteral("请选择需要计算的文件"));
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);

    SaveDialog = new QFileDialog(this, QStringLiteral("结果另存为"));
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setNameFilter(QStringLiteral("文本文件 (*.txt)"));
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog->selectFile(QStringLiteral("OrlixMD5.txt"));

    ui->MD5Logo->installEventFilter(this);
    connectHandlers();
}

TMD5Form::~TMD5Form() = default;

void TMD5Form::connectHandlers() {
    const auto onClick = [this](QPushButton* button, void (TMD5Form::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { runHandler(handler); });
    };
    onClick(ui->AddBtn, &TMD5Form::AddBtnClick);
    onClick(ui->DeleteBtn, &TMD5Form::DeleteBtnClick);
    onClick(ui->ClearBtn, &TMD5Form::ClearBtnClick);
    onClick(ui->CalculateBtn, &TMD5Form::CalculateBtnClick);
    onClick(ui->SaveBtn, &TMD5Form::SaveBtnClick);
    onClick(ui->QuitBtn, &TMD5Form::QuitBtnClick);
    connect(ui->NeedCheckFileList, &QListWidget::itemSelectionChanged, this,
            [this] { runHandler(&TMD5Form::NeedCheckFileListClick); });
    connect(ui->FileResultList, &QListWidget::itemSelectionChanged, this,
            [this] { runHandler(&TMD5Form::FileResultListClick); });
}

void TMD5Form::runHandler(void (TMD5Form::*handler)()) {
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromUtf8(error.what()));
    }
}

// ---- window

void TMD5Form::closeEvent(QCloseEvent* event) { FormClose(event); }

void TMD5Form::FormClose(QCloseEvent* event) {
    if (Calculating()) {
        event->ignore();
        return;
    }
    if (isVisible()) FadeOutAndHide(this, FadeOutMilliseconds);
    event->accept();
}

void TMD5Form::QuitBtnClick() { close(); }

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

void TMD5Form::MD5LogoMouseEnter() { ui->MD5Logo->setCursor(Qt::PointingHandCursor); }

void TMD5Form::MD5LogoClick() { OpenWebPage(QString::fromUtf8(HomePageAddress)); }

// ---- the lists

void TMD5Form::AddBtnClick() {
    if (OpenDialog->exec() == QDialog::Accepted) {
        const QStringList chosen = OpenDialog->selectedFiles();
        for (const QString& path : chosen) {
            ui->NeedCheckFileList->addItem(QDir::toNativeSeparators(path));
        }
        if (!chosen.isEmpty()) OpenDialog->selectFile(chosen.first());
    }
    const int count = ui->NeedCheckFileList->count();
    if (count == 0) return;
    for (QPushButton* enabled : {ui->CalculateBtn, ui->DeleteBtn, ui->ClearBtn, ui->SaveBtn}) {
        enabled->setEnabled(true);
    }
    StatusPanel->setText(QStringLiteral("待计算的文件总数:%1").arg(count));
}

void TMD5Form::DeleteBtnClick() {
    try {
        const int row = selectedRow(ui->NeedCheckFileList);
        if (row < 0 || selectedRow(ui->FileResultList) < 0 ||
            ui->NeedCheckFileList->count() != ui->FileResultList->count()) {
            return;
        }
        // The two lists lose the pair together; their selections go with it.
        const QSignalBlocker quietResults(ui->FileResultList);
        const QSignalBlocker quietFiles(ui->NeedCheckFileList);
        delete ui->FileResultList->takeItem(row);
        delete ui->NeedCheckFileList->takeItem(row);
        ui->FileResultList->selectionModel()->clear();
        ui->NeedCheckFileList->selectionModel()->clear();
    } catch (...) {
        // Deleting is never worth an error box.
    }
}

void TMD5Form::ClearBtnClick() {
    removeAllLines(TListId::NeedCheckFile);
    removeAllLines(TListId::FileResult);
    for (QPushButton* disabled : {ui->CalculateBtn, ui->DeleteBtn, ui->SaveBtn}) {
        disabled->setEnabled(false);
    }
    ui->CurrentProgressBar->setValue(0);
    ui->AllProgressBar->setValue(0);
    StatusPanel->setText(QStringLiteral("准备就绪"));
}

void TMD5Form::NeedCheckFileListClick() {
    const int row = selectedRow(ui->NeedCheckFileList);
    if (row < ui->FileResultList->count()) selectRow(ui->FileResultList, row);
}

void TMD5Form::FileResultListClick() {
    const int row = selectedRow(ui->FileResultList);
    if (row < ui->NeedCheckFileList->count()) selectRow(ui->NeedCheckFileList, row);
}

// ---- calculate and save

void TMD5Form::CalculateBtnClick() { run_.CalculateBtnClick(); }

void TMD5Form::SaveBtnClick() {
    const QStringList paths = lineTexts(ui->NeedCheckFileList);
    const QStringList digests = lineTexts(ui->FileResultList);
    // A results file pairs every listed file with its digest, or it is not written at all.
    if (digests.size() < paths.size()) {
        showSaveRefusal(int(paths.size() - digests.size()));
        return;
    }
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
    const QString target = SaveDialog->selectedFiles().first();
    SaveDialog->selectFile(target);
    SaveResultsFile(target, ResultsFileBytes(paths, digests));
}

void TMD5Form::showSaveRefusal(int filesWithoutDigest) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ApplicationTitle),
                    QStringLiteral("还有 %1 个文件没有校验结果，请先点击“计算”，再保存结果。")
                        .arg(filesWithoutDigest),
                    QMessageBox::Ok, this);
    box.exec();
}

// ---- what the batch run drives

QListWidget* TMD5Form::list(TListId id) const {
    return id == TListId::NeedCheckFile ? ui->NeedCheckFileList : ui->FileResultList;
}

QProgressBar* TMD5Form::bar(TBarId id) const {
    return id == TBarId::Current ? ui->CurrentProgressBar : ui->AllProgressBar;
}

QPushButton* TMD5Form::button(TButtonId id) const {
    switch (id) {
        case TButtonId::Calculate: return ui->CalculateBtn;
        case TButtonId::Add: return ui->AddBtn;
        case TButtonId::Delete: return ui->DeleteBtn;
        case TButtonId::Clear: return ui->ClearBtn;
        case TButtonId::Save: return ui->SaveBtn;
        case TButtonId::Quit: return ui->QuitBtn;
    }
    return nullptr;
}

int TMD5Form::lineCount(TListId id) const { return list(id)->count(); }

std::string TMD5Form::lineText(TListId id, int index) const {
    const QString text = list(id)->item(index)->text();
    return (id == TListId::NeedCheckFile ? QFile::encodeName(text) : text.toUtf8()).toStdString();
}

void TMD5Form::appendLine(TListId id, const std::string& text) {
    const QByteArray bytes = QByteArray::fromStdString(text);
    list(id)->addItem(id == TListId::NeedCheckFile ? QFile::decodeName(bytes)
                                                   : QString::fromUtf8(bytes));
}

void TMD5Form::removeAllLines(TListId id) {
    const QSignalBlocker quiet(list(id));
    list(id)->clear();
}

void TMD5Form::selectLine(TListId id, int index) { selectRow(list(id), index); }

void TMD5Form::setBarPosition(TBarId id, int position) { bar(id)->setValue(position); }

void TMD5Form::setBarMinimum(TBarId id, int minimum) { bar(id)->setMinimum(minimum); }

void TMD5Form::setBarMaximum(TBarId id, int maximum) { bar(id)->setMaximum(maximum); }

void TMD5Form::stepBar(TBarId id) {
    QProgressBar* stepped = bar(id);
    if (stepped->value() < stepped->maximum()) stepped->setValue(stepped->value() + 1);
}

void TMD5Form::setStatusText(const std::string& text) {
    StatusPanel->setText(QString::fromStdString(text));
}

void TMD5Form::setButtonEnabled(TButtonId id, bool enabled) { button(id)->setEnabled(enabled); }

void TMD5Form::setBusyCursor(bool busy) {
    if (busy == busyCursorShown_) return;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    busyCursorShown_ = busy;
}

void TMD5Form::handleWaitingEvents() { QCoreApplication::processEvents(); }

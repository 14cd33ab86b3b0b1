// The program's one window: the file list, the result list beside it, the two progress bars and
// the six commands. It is a thin adapter over a TSession: the list and the run live there, the
// window shows them and turns the user's actions into session calls. The run's workers never touch
// a widget; a timer on this thread takes their progress at frame rate.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "Session.h"

namespace Ui {
class TMD5Form;
}
class QFileDialog;
class QLabel;
class QListView;
class QPropertyAnimation;
class QScrollBar;
class TEntryListModel;

// Opened by a click on the logo; one place to change it.
inline constexpr char HomePageAddress[] = "https://www.orlix.example/";

class TMD5Form : public QWidget {
    Q_OBJECT

public:
    explicit TMD5Form(QWidget* parent = nullptr);
    ~TMD5Form() override;

    bool Calculating() const { return session_.running(); }

    // What Add does with the paths the open dialog chose; also the way in for other sources of
    // paths (benchmarks, and later drops and command-line arguments).
    void AddPaths(const QStringList& paths);
    // Puts the files a check file lists into the list, each with the digest it ought to have.
    void ImportCheckFile(const QString& path);
    // The clipboard's digest becomes the selected file's expected one.
    void CompareWithClipboard();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormClose(QCloseEvent* event);
    void MD5LogoClick();
    void MD5LogoMouseEnter();
    void NeedCheckFileListClick();
    void FileResultListClick();
    void AddBtnClick();
    void DeleteBtnClick();
    void ClearBtnClick();
    void CalculateBtnClick();
    void SaveBtnClick();
    void QuitBtnClick();
    void EscapeKeyPress();
    void SessionEndRequested();

    void OpenDialogFinished(int result);
    void ImportDialogFinished(int result);
    void SaveDialogFinished(int result);
    void ShowRunProgress();
    void FinishRun(const TSession::TUpdate& last);
    void showRunFailures();
    void showVerdict();
    void showFigures(const QString& text);  // in the third panel
    void filesAdded();
    void setupContextMenu();
    void setButtonsEnabled(bool enabled);
    // Closing the window ends the program, whatever other window (a message box) is still open.
    void closeAndQuit();
    void setupPairedLists();
    void followScroll(QScrollBar* follower, int value);
    // Selections made here never reach the click handlers, which follow the user's own.
    void selectRow(QListView* list, int row);
    void connectHandlers();

    std::unique_ptr<Ui::TMD5Form> ui;
    QLabel* StatusPanel;   // the first of the status bar's three panels
    QLabel* WelcomePanel;  // the third: welcome text, a run's speed and time left, its summary
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;
    QFileDialog* ImportDialog;

    TSession session_;
    TEntryListModel* files_;
    TEntryListModel* results_;
    QTimer frameTimer_;         // takes the run's progress while it runs
    QElapsedTimer panelShown_;  // when the run's figures were last written
    QPropertyAnimation* fadeOut_;
    bool fadedOut_ = false;
    bool selectingByCode_ = false;
    bool scrollingByCode_ = false;
    // The session is ending: a close no longer waits for the run, it stops it.
    bool sessionEnding_ = false;
    bool quitAfterRun_ = false;
};

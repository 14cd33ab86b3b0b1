// The program's window on Qt: the file list, the result list beside it, the two progress bars and
// the six commands. It is a face over TWindowPolicy, which decides everything the window shows;
// this class only draws the policy's view and rows and hands it the user's actions. The run's
// workers never touch a widget: a timer on this thread asks the policy for a frame.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "WindowPolicy.h"

namespace Ui {
class TMD5Form;
}
class QFileDialog;
class QLabel;
class QListView;
class QPushButton;
class QScrollBar;
class QPropertyAnimation;
class TEntryListModel;

class TMD5Form : public QWidget, public IWindowFace {
    Q_OBJECT

public:
    explicit TMD5Form(QWidget* parent = nullptr);
    ~TMD5Form() override;

    bool Calculating() const { return policy_.Calculating(); }
    const TWindowPolicy& policy() const { return policy_; }

    // Paths as Qt gives them (a dialog, the command line, a second start): they go the one way
    // in that every path takes.
    void AddPaths(const QStringList& paths);
    void AddPathBytes(std::vector<std::string> paths) { policy_.addPaths(std::move(paths)); }

    // IWindowFace
    void showView(const TWindowView& view) override;
    void rowsChanged(TList list, const TRowsChange& change) override;
    void showBox(const TBox& box) override;
    void askForFiles(const TFileQuestion& question) override;
    void askForCheckFile(const TFileQuestion& question) override;
    void askForSaveTarget(const TFileQuestion& question) override;
    void setFrameTimer(bool on) override;
    void wake() override;
    void openWebPage(const std::string& address) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormClose(QCloseEvent* event);
    void QuitBtnClick();
    void SessionEndRequested();
    // Closing the window ends the program, whatever other window (a message box) is still open.
    void closeAndQuit();
    void frame();
    void MD5LogoMouseEnter();
    void NeedCheckFileListClick();
    void FileResultListClick();
    void CompareWithClipboard();
    void copyToClipboard(TCopy what);
    void openSelectedFolder();

    void OpenDialogFinished(int result);
    void ImportDialogFinished(int result);
    void SaveDialogFinished(int result);
    void setupTexts();
    void setupMenus();
    void setupKeys();
    void connectHandlers();
    void setupPairedLists();
    void followScroll(QScrollBar* follower, int value);
    // Selections made here never reach the click handlers, which follow the user's own.
    void selectRow(QListView* list, long row);
    QPushButton* button(TButton which) const;

    std::unique_ptr<Ui::TMD5Form> ui;
    QLabel* StatusPanel;   // the first of the status bar's three panels
    QLabel* WelcomePanel;  // the third: welcome text, a run's figures, its summary
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;
    QFileDialog* ImportDialog;

    TWindowPolicy policy_{*this};
    TEntryListModel* files_;
    TEntryListModel* results_;
    QTimer frameTimer_;  // asks the policy for a frame while it runs or adds
    QPropertyAnimation* fadeOut_;
    bool busyCursorShown_ = false;
    bool fadedOut_ = false;
    bool selectingByCode_ = false;
    bool scrollingByCode_ = false;
    // The session is ending: a close no longer waits for the run, it stops it.
    bool sessionEnding_ = false;
    bool quitAfterRun_ = false;
};

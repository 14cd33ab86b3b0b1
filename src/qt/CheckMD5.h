// The program's window on Qt: a face over TWindowPolicy. Every control, menu row and key is made
// from the window's description (WindowDescription.h); what the window shows comes from the
// policy's view and rows, and whatever the user does goes back to the policy as a command, a
// selection, a drop or a dialog's answer. The run's workers never touch a widget: a timer on this
// thread asks the policy for a frame.
//
// The class's work is spread over files by job: CheckMD5.cpp (the view, the frame, closing),
// Controls.cpp (the controls from the description), ListPair.cpp (the two lists side by side),
// KeysAndMenus.cpp, Dialogs.cpp.
#pragma once

#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "WindowPolicy.h"

class QActionGroup;
class QFileDialog;
class QLabel;
class QListView;
class QMenu;
class QPropertyAnimation;
class QScrollBar;
class QShortcut;
class TRowModel;

class TMD5FormQt : public QWidget, public IWindowFace {
    Q_OBJECT

public:
    // What the program passes the policy: the folder it runs from, where its how-to page is,
    // and the user's settings file.
    static TWindowPolicy::TSettings ProgramSettings();

    explicit TMD5FormQt(TWindowPolicy::TSettings settings = ProgramSettings(),
                        QWidget* parent = nullptr);
    ~TMD5FormQt() override;

    bool Calculating() const { return policy_.Calculating(); }
    const TWindowPolicy& policy() const { return policy_; }
    // The control made for that entry of the window's description.
    QWidget* control(TControl which) const { return controls_[std::size_t(which)]; }
    QListView* list(TList which) const;

    // Paths as Qt gives them (the command line, a second start): they go the one way in that
    // every path takes.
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
    void showFolder(const std::string& folder) override;
    std::string clipboardText() override;
    void setClipboardText(const std::string& text) override;
    void endProgram() override;

signals:
    // The window has begun to fade out: from here on it takes no paths, and a later start opens
    // a window of its own rather than hand them to this one.
    void ending();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Controls.cpp
    void buildWindow();
    void placeWindow();
    void layOut();
    void placeChanged();
    void buildControls();
    void buildStatusBar();
    void setTabOrder();
    // ListPair.cpp
    void setUpLists();
    void followScroll(QScrollBar* follower, int value);
    void listSelectionChanged(TList which);
    void showSelection(TList which, const TSelection& selection);
    // KeysAndMenus.cpp
    void setUpKeys();
    void setUpMenus();
    void keyPressed(const QString& key);
    void popUpMenu(TControl list, const QPoint& at);
    void addMenuRows(QMenu* menu, TControl which, std::span<const TMenuRow> rows,
                     QActionGroup*& choice);
    // Dialogs.cpp
    void setUpDialogs();
    void OpenDialogFinished(int result);
    void ImportDialogFinished(int result);
    void SaveDialogFinished(int result);
    void SaveDialogFilterSelected(const QString& filter);
    // CheckMD5.cpp
    void frame();
    void SessionEndRequested();
    void leave();
    void perform(TCommand command) { policy_.perform(command); }

    std::array<QWidget*, ControlCount> controls_{};
    std::array<QLabel*, PanelCount> panels_{};
    std::array<QMenu*, 2> menus_{};  // the file list's, the result list's
    std::vector<QShortcut*> keys_;
    QPixmap background_;  // as the resources have it; the background control shows it stretched
    QFileDialog* OpenDialog = nullptr;
    QFileDialog* SaveDialog = nullptr;
    QFileDialog* ImportDialog = nullptr;
    QStringList
        saveExtensions_;  // the save dialog's types' extensions, in the order of its filters

    TWindowPolicy policy_;
    TRowModel* files_ = nullptr;
    TRowModel* results_ = nullptr;
    QTimer frameTimer_;  // asks the policy for a frame while it runs or adds
    QPropertyAnimation* fadeOut_ = nullptr;
    bool busyCursorShown_ = false;
    bool selectingByCode_ = false;
    bool scrollingByCode_ = false;
    bool ending_ = false;  // the policy has ended the program: the window fades out and goes
};

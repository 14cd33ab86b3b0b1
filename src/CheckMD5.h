// The program's one window: the file list, the result list beside it, the two progress bars and
// the six commands. It is a thin adapter: the Calculate command's work lives in TBatchRun, which
// drives this window through the TRunSurface operations.
#pragma once

#include <QWidget>
#include <memory>

#include "BatchRun.h"

namespace Ui {
class TMD5Form;
}
class QFileDialog;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// Opened by a click on the logo; one place to change it.
inline constexpr char HomePageAddress[] = "https://www.orlix.example/";

class TMD5Form : public QWidget, private TRunSurface {
    Q_OBJECT

public:
    explicit TMD5Form(QWidget* parent = nullptr);
    ~TMD5Form() override;

    bool Calculating() const { return run_.Calculating(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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

    // Runs a command handler; an error that leaves it is shown in the error box, and the window
    // goes on.
    void runHandler(void (TMD5Form::*handler)());
    void connectHandlers();
    void showSaveRefusal(int filesWithoutDigest);

    // TRunSurface
    int lineCount(TListId list) const override;
    std::string lineText(TListId list, int index) const override;
    void appendLine(TListId list, const std::string& text) override;
    void removeAllLines(TListId list) override;
    void selectLine(TListId list, int index) override;
    void setBarPosition(TBarId bar, int position) override;
    void setBarMinimum(TBarId bar, int minimum) override;
    void setBarMaximum(TBarId bar, int maximum) override;
    void stepBar(TBarId bar) override;
    void setStatusText(const std::string& text) override;
    void setButtonEnabled(TButtonId button, bool enabled) override;
    void setBusyCursor(bool busy) override;
    void handleWaitingEvents() override;

    QListWidget* list(TListId id) const;
    QProgressBar* bar(TBarId id) const;
    QPushButton* button(TButtonId id) const;

    std::unique_ptr<Ui::TMD5Form> ui;
    QLabel* StatusPanel;  // the first of the status bar's three panels; the only one that changes
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;
    TBatchRun run_{*this};
    bool busyCursorShown_ = false;
};

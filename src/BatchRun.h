// The Calculate command: digests every listed file in turn on the user-interface thread,
// reporting through a TRunSurface so that it needs no widget of its own.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

enum class TListId { NeedCheckFile, FileResult };
enum class TBarId { Current, All };
enum class TButtonId { Calculate, Add, Delete, Clear, Save, Quit };

// What the run drives in the window. Texts are UTF-8, except the lines of the file list, which are
// paths in the file system's own bytes.
class TRunSurface {
public:
    virtual ~TRunSurface() = default;

    virtual int lineCount(TListId list) const = 0;
    virtual std::string lineText(TListId list, int index) const = 0;
    virtual void appendLine(TListId list, const std::string& text) = 0;
    virtual void removeAllLines(TListId list) = 0;
    virtual void selectLine(TListId list, int index) = 0;

    virtual void setBarPosition(TBarId bar, int position) = 0;
    virtual void setBarMinimum(TBarId bar, int minimum) = 0;
    virtual void setBarMaximum(TBarId bar, int maximum) = 0;
    virtual void stepBar(TBarId bar) = 0;  // advances the position by one, up to the maximum

    virtual void setStatusText(const std::string& text) = 0;  // the first status panel
    virtual void setButtonEnabled(TButtonId button, bool enabled) = 0;
    virtual void setBusyCursor(bool busy) = 0;  // over the whole application
    virtual void handleWaitingEvents() = 0;     // handles what is waiting, then returns
};

// A failure that ends a run; its message is meant for the error box.
class TRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TBatchRun {
public:
    static constexpr std::size_t ReadChunkSize = 16384;

    explicit TBatchRun(TRunSurface& surface) : surface_(surface) {}

    // Runs the whole batch and returns when it is over. A failure returns the window to idle
    // first, then leaves as a TRunError.
    void CalculateBtnClick();
    // True from the first step of a run to its end; the window refuses to close meanwhile.
    bool Calculating() const { return calculating_; }

private:
    void CalculateFiles();
    void ReturnToIdle();  // default cursor, every button enabled, no longer calculating

    TRunSurface& surface_;
    bool calculating_ = false;
};

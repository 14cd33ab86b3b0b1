// Whether the window can be opened on the display Qt is about to use. Qt's X11 platform aborts
// the process when the display named cannot be opened ("Reinstalling the application may fix
// this problem"); the program says so in one line instead.
#pragma once

#include <string>
#include <vector>

// Whether a window can be shown at all: only with a display (DISPLAY or WAYLAND_DISPLAY) or a Qt
// platform of one's choice (QT_QPA_PLATFORM, -platform); without one Qt would abort.
bool CanShowWindow(const std::vector<std::string>& arguments);

struct xcb_connection_t;

class TDisplayProbe {
public:
    // arguments: main's, after the program's name (Qt's "-platform NAME" among them).
    explicit TDisplayProbe(const std::vector<std::string>& arguments);
    ~TDisplayProbe();
    TDisplayProbe(const TDisplayProbe&) = delete;
    TDisplayProbe& operator=(const TDisplayProbe&) = delete;

    // Empty when the display opens, or when Qt will not use X11 (Wayland, offscreen, ...);
    // otherwise why not, as one line without the program's name.
    const std::string& problem() const { return problem_; }

    // Lets the display go, once Qt holds a connection of its own. An X server with no other
    // client (a bare Xvfb, a kiosk) resets when its last client leaves, and a start beside this
    // one would then find no display: until Qt is connected, the probe stays connected.
    void release();

private:
    xcb_connection_t* connection_ = nullptr;
    std::string problem_;
};

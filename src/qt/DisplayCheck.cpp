#include "DisplayCheck.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The platform Qt will load, as Qt chooses it: "-platform", else QT_QPA_PLATFORM, else Wayland
// in a Wayland session, else X11. A list ("wayland;xcb") is tried in order: its first.
std::string_view PlatformOf(const std::vector<std::string>& arguments) {
    std::string_view platform;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-platform" || arguments[i] == "--platform") {
            platform = arguments[i + 1];
        }
    }
    if (platform.empty()) platform = Environment("QT_QPA_PLATFORM");
    if (platform.empty()) {
        const bool wayland =
            Environment("XDG_SESSION_TYPE") == "wayland" && !Environment("WAYLAND_DISPLAY").empty();
        platform = wayland ? "wayland" : "xcb";
    }
    // Without its options: "xcb:option=value".
    return platform.substr(0, platform.find_first_of(";:"));
}

}  // namespace

bool CanShowWindow(const std::vector<std::string>& arguments) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!Environment(variable).empty()) return true;
    }
    return std::find(arguments.begin(), arguments.end(), "-platform") != arguments.end();
}

TDisplayProbe::TDisplayProbe(const std::vector<std::string>& arguments) {
    if (PlatformOf(arguments) != "xcb") return;
    int screen = 0;
    connection_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection_) == 0) return;
    release();
    const std::string_view display = Environment("DISPLAY");
    problem_ = display.empty()
                   ? "no display to open the window on (DISPLAY is unset)"
                   : "cannot open the display \"" + std::string(display) + "\" (DISPLAY)";
}

TDisplayProbe::~TDisplayProbe() { release(); }

void TDisplayProbe::release() {
    // Even a connection that failed is to be freed.
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = nullptr;
}

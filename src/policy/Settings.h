// What the window remembers from one start to the next, and where it keeps it: a store of named
// texts and numbers, one per platform (QSettings' INI file under the XDG config folder on Linux;
// the registry under HKEY_CURRENT_USER on Windows, or an INI file beside a portable copy). The
// policy reads each value once at start, takes it only where it makes sense, and falls back to the
// first start's choice for anything missing, damaged or written by someone else.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "WindowDescription.h"

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    // nullopt: no value of that name, or one of another kind.
    virtual std::optional<std::string> text(std::string_view name) const = 0;
    virtual std::optional<int> number(std::string_view name) const = 0;
    virtual void setText(std::string_view name, const std::string& value) = 0;
    virtual void setNumber(std::string_view name, int value) = 0;
};

// The names of the values; a store holds no others.
namespace SettingName {
inline constexpr std::string_view Algorithm = "Algorithm";  // its tag: "MD5", "SHA256"
inline constexpr std::string_view AddFolder = "AddFolder";  // where the open dialogs start
inline constexpr std::string_view SaveFolder = "SaveFolder";
// Whether a check file opened brings in its folder's new files (TCommand::ListNewFiles): 0 or 1.
inline constexpr std::string_view ListNewFiles = "ListNewFiles";
// The window's client area: its top left corner in the screens' coordinates, its size at 96 DPI.
inline constexpr std::string_view WindowLeft = "WindowLeft";
inline constexpr std::string_view WindowTop = "WindowTop";
inline constexpr std::string_view WindowWidth = "WindowWidth";
inline constexpr std::string_view WindowHeight = "WindowHeight";
inline constexpr std::string_view WindowMaximised = "WindowMaximised";  // 0 or 1
}  // namespace SettingName

// The store's values as the policy takes them: a number out of its range, a text that is not
// one, a value of the wrong kind are as good as missing. A missing store holds nothing and
// keeps nothing.
class TRememberedValues {
public:
    explicit TRememberedValues(ISettingsStore* store) : store_(store) {}

    std::optional<std::string> text(std::string_view name) const;
    std::optional<int> number(std::string_view name, int lowest, int highest) const;
    // A yes-or-no choice kept as 1 or 0.
    std::optional<bool> flag(std::string_view name) const;
    // A folder that still is one, named by a whole path.
    std::optional<std::string> folder(std::string_view name) const;

    void setText(std::string_view name, const std::string& value);
    void setNumber(std::string_view name, int value);
    void setFlag(std::string_view name, bool value) { setNumber(name, value ? 1 : 0); }

private:
    ISettingsStore* store_;
};

// The window's place: its client area's top left corner in the screens' coordinates (physical
// pixels on Windows, Qt's device-independent ones on Linux), and its size at 96 DPI.
struct TWindowPlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool maximised = false;
    bool operator==(const TWindowPlace&) const = default;
};

// Where a window last seen at `place` (in screen coordinates) opens, given the work areas of the
// screens there are now, the primary one first: on the screen it overlaps most, else on the
// primary one, moved (and made smaller where it is larger than that screen, though never smaller
// than smallestWidth by smallestHeight) so that it lies wholly on it.
TRect KeptOnScreen(const TRect& place, std::span<const TRect> workAreas, int smallestWidth,
                   int smallestHeight);

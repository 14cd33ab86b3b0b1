/*
 * Reads remembered values so that a missing or unusable one comes back as no value, leaving the
 * default to the caller, and fits a remembered window rectangle to the screens there are now. The
 * typed readers build on each other: flag on number, folder on text. Without a store, reads give
 * nothing and writes do nothing.
 */
#include "Settings.h"

#include <algorithm>

#include "CheckNames.h"
#include "FileAccess.h"

std::optional<std::string> TRememberedValues::text(std::string_view name) const {
    if (!store_) return std::nullopt;
    std::optional<std::string> value = store_->text(name);
    // An empty text counts as not remembered, so folder never probes an empty path.
    if (value && value->empty()) return std::nullopt;
    return value;
}

std::optional<int> TRememberedValues::number(std::string_view name, int lowest, int highest) const {
    if (!store_) return std::nullopt;
    const std::optional<int> value = store_->number(name);
    // A number out of range is dropped, not moved to the nearest limit.
    if (!value || *value < lowest || *value > highest) return std::nullopt;
    return value;
}

std::optional<bool> TRememberedValues::flag(std::string_view name) const {
    const std::optional<int> value = number(name, 0, 1);
    if (!value) return std::nullopt;
    return *value == 1;
}

std::optional<std::string> TRememberedValues::folder(std::string_view name) const {
    std::optional<std::string> value = text(name);
    // A relative name would mean wherever the program happens to start; a folder that went
    // (a drive unplugged) would open the dialog nowhere in particular.
    if (!value || !IsAbsoluteName(*value) || ProbePath(*value).kind != TPathKind::NotRegular) {
        return std::nullopt;
    }
    return value;
}

void TRememberedValues::setText(std::string_view name, const std::string& value) {
    if (store_) store_->setText(name, value);
}

void TRememberedValues::setNumber(std::string_view name, int value) {
    if (store_) store_->setNumber(name, value);
}

TRect KeptOnScreen(const TRect& place, std::span<const TRect> workAreas, int smallestWidth,
                   int smallestHeight) {
    // With no areas to choose from the place is returned unchanged; front() below needs at least
    // one.
    if (workAreas.empty()) return place;
    const auto overlap = [&](const TRect& area) {
        const long long width = std::min(place.left + place.width, area.left + area.width) -
                                std::max(place.left, area.left);
        const long long height = std::min(place.top + place.height, area.top + area.height) -
                                 std::max(place.top, area.top);
        // Both sides are tested because two negative ones would multiply to a positive area.
        return width > 0 && height > 0 ? width * height : 0;
    };
    // The first area stands in when the place overlaps none; on a tie the earlier one stays, since
    // only a larger overlap replaces it.
    const TRect* screen = &workAreas.front();
    long long most = 0;
    for (const TRect& area : workAreas) {
        if (overlap(area) > most) {
            most = overlap(area);
            screen = &area;
        }
    }
    // Along one direction: as long as fits, not shorter than the smallest, from where it was
    // but no further out than the screen's far edge, nor before its near one.
    const auto fit = [](int start, int length, int smallest, int areaStart, int areaLength) {
        // The smallest length wins even over an area shorter than it, and the window then sticks
        // out at the far edge.
        const int fitted = std::max(std::min(length, areaLength), smallest);
        // The near edge is applied last, so it wins. A start of 1800 and length 800 in an area
        // from 0 to 1920 gives min(1800, 1120) = 1120.
        const int placed = std::max(std::min(start, areaStart + areaLength - fitted), areaStart);
        return std::pair{placed, fitted};
    };
    const auto [left, width] =
        fit(place.left, place.width, smallestWidth, screen->left, screen->width);
    const auto [top, height] =
        fit(place.top, place.height, smallestHeight, screen->top, screen->height);
    return {left, top, width, height};
}

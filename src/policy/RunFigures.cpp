/*
 * Turns a run's progress counters into the short texts shown for it. ByteText and DurationText
 * format single values, SpeedText builds on the first, and RunningFigures and SummaryFigures
 * gather such pieces in a list that Joined makes into one line. Nothing is kept between calls.
 */
#include "RunFigures.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Catalogue.h"

namespace {

constexpr char Separator[] = " · ";

std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string SpeedText(const TRunProgress& progress) {
    if (progress.seconds <= 0) return {};
    return ByteText(double(progress.bytesDone) / progress.seconds) + "/s";
}

// The separator goes in only once some text is there, so empty leading parts leave no stray
// separator.
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) joined += separator;
        joined += part;
    }
    return joined;
}

}  // namespace

std::string ByteText(double bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    int unit = 0;
    // The limit is 999.5 because "%.0f" would round such a value to 1000: 999,950 bytes pass
    // 999.95 KB and become "1.0 MB". PB is the last unit, so larger values just grow.
    while (bytes >= 999.5 && unit < 5) {
        bytes /= 1000;
        ++unit;
    }
    // From 99.95 on, one decimal would print as 100.0, so the decimal is dropped there; plain
    // bytes never have one.
    const bool decimal = unit > 0 && bytes < 99.95;
    return Formatted(decimal ? "%.1f " : "%.0f ", bytes) + units[unit];
}

std::string DurationText(double seconds) {
    // The unit is chosen after rounding, so 59.6 seconds gives 1 minute 0 seconds, not 60 seconds.
    const long long whole = std::llround(seconds);
    if (whole >= 3600) {
        return Text(TTextId::Hours,
                    {std::to_string(whole / 3600), std::to_string(whole % 3600 / 60)});
    }
    if (whole >= 60) {
        return Text(TTextId::Minutes, {std::to_string(whole / 60), std::to_string(whole % 60)});
    }
    return Text(TTextId::Seconds,
                {seconds < 10 ? Formatted("%.1f", seconds) : std::to_string(whole)});
}

std::string RunningFigures(const TRunProgress& progress, bool full) {
    const std::string done = ByteText(double(progress.bytesDone));
    const std::string total = ByteText(double(progress.bytesTotal));
    std::vector<std::string> parts{
        Text(full ? TTextId::BytesOfTotalFull : TTextId::BytesOfTotal, {done, total})};
    if (progress.seconds >= 0.25 && progress.bytesDone > 0) {
        parts.push_back(SpeedText(progress));
        // Without this comparison the remainder below could fall under zero.
        if (progress.totalKnown && progress.bytesTotal >= progress.bytesDone) {
            // Remaining bytes at the average pace so far: 300 of 900 bytes in 2 seconds leaves 600
            // * 2 / 300 = 4 seconds.
            const double left = double(progress.bytesTotal - progress.bytesDone) *
                                progress.seconds / double(progress.bytesDone);
            parts.push_back(
                Text(full ? TTextId::TimeLeftFull : TTextId::TimeLeft, {DurationText(left)}));
        }
    }
    if (full) parts.push_back(Text(TTextId::StopHint));
    return Joined(parts, full ? Separator : " ");
}

std::string SummaryFigures(const TRunProgress& progress) {
    std::vector<std::string> parts{
        Text(TTextId::SummaryTotal, {ByteText(double(progress.bytesDone))}),
        Text(TTextId::SummaryTime, {DurationText(progress.seconds)})};
    if (progress.seconds > 0) parts.push_back(Text(TTextId::SummaryAverage, {SpeedText(progress)}));
    return Joined(parts, Separator);
}

// What both platforms' file access shares: how a failure is recorded, and how a disk is read.
#include "FileAccess.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

// The system's answer, from FileAccessPosix.cpp or FileAccessWindows.cpp.
TDiskFacts SystemDiskFacts(std::uint64_t device);

TDiskFacts DiskFactsOf(std::uint64_t device) {
    if (const char* said = std::getenv("CHECKMD5_DISK")) {
        if (std::string_view(said) == "spinning") return {true};
        if (std::string_view(said) == "solid") return {false};
    }
    // A run over many files on the same disk asks for each of them.
    static std::mutex lock;
    static std::map<std::uint64_t, TDiskFacts> known;
    const std::lock_guard guard(lock);
    const auto found = known.find(device);
    if (found != known.end()) return found->second;
    return known[device] = SystemDiskFacts(device);
}

TReadingPlan PlanReading(const TDiskFacts& facts) {
    const bool spinning = facts.seeks.value_or(false);
    return {spinning, spinning};
}

bool TInputFile::failWithSystemError(unsigned long error) {
    error_ = static_cast<std::uint32_t>(error);
    changed_ = false;
    return false;
}

bool TInputFile::failByChange() {
    error_ = 0;
    changed_ = true;
    return false;
}

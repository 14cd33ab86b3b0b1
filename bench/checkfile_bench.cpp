// Check files of 100,000 lines: how long reading one takes, and a whole check (read the list, run
// over the files) against `md5sum -c --status` on the same list. The files are empty, so that
// the times are the list's handling and the opening of files, not the digest.
//
// Usage: checkfile_bench [rounds]   (default 5). The last line printed is md5sum's time divided
// by ours: above 1 means faster than md5sum.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CheckFile.h"
#include "Session.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t LineCount = 100'000;

double SecondsFor(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string pattern = (fs::temp_directory_path() / "checkfile_bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;

    // Spread over folders of a thousand, as real trees are.
    std::vector<TEntry> entries;
    entries.reserve(LineCount);
    for (std::size_t i = 0; i < LineCount; ++i) {
        const fs::path sub = folder / ("folder" + std::to_string(i / 1000));
        if (i % 1000 == 0) fs::create_directory(sub);
        TEntry entry;
        entry.path = (sub / ("file " + std::to_string(i) + ".txt")).string();
        std::ofstream{entry.path};
        entry.result.outcome = TOutcome::Digested;
        entry.result.digest = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                               0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
        entries.push_back(std::move(entry));
    }
    std::size_t leftOut = 0;
    const std::string listPath = (folder / "list.md5").string();
    std::ofstream(listPath, std::ios::binary) << CheckFileBytes(entries, folder.string(), leftOut);

    std::vector<double> reading, checking, md5sum;
    bool allMatched = true;
    const std::string command =
        "cd '" + folder.string() + "' && md5sum -c --status list.md5 >/dev/null 2>&1";
    for (int round = 0; round < rounds; ++round) {
        reading.push_back(SecondsFor([&] {
            if (ReadCheckFile(listPath).items.size() != LineCount) allMatched = false;
        }));
        checking.push_back(SecondsFor([&] {
            const TCheckFile list = ReadCheckFile(listPath);
            TSession session;
            for (const TCheckItem& item : list.items) session.append(item.path, item.expected);
            session.start();
            while (!session.poll().ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (const TEntry& entry : session.entries()) {
                if (entry.result.outcome != TOutcome::Digested ||
                    entry.result.digest != *entry.expected) {
                    allMatched = false;
                }
            }
        }));
        md5sum.push_back(SecondsFor([&] {
            if (std::system(command.c_str()) != 0) allMatched = false;
        }));
    }
    fs::remove_all(folder);
    if (!allMatched) {
        std::fprintf(stderr, "a check did not match every file\n");
        return 1;
    }

    std::printf("lines: %zu, rounds: %d, medians:\n", LineCount, rounds);
    std::printf("reading the check file: %.3f s\n", Median(reading));
    std::printf("whole check (read + run): %.3f s\n", Median(checking));
    std::printf("md5sum -c --status: %.3f s\n", Median(md5sum));
    std::printf("%.2f\n", Median(md5sum) / Median(checking));
    return 0;
}

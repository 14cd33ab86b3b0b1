// Check files of 100,000 lines: how long reading one takes, and a whole check (read the list, run
// over the files) against `md5sum -c --status` on the same list. Then the program itself,
// `CheckMD5 -c --status`, against `md5sum -c --status` over 1,000,000 lines naming one empty
// file, each run as a process of its own, with the peak memory (resident set) of both. The files
// are empty, so that the times are the list's handling and the opening of files, not the digest.
//
// Usage: checkfile_bench [rounds]   (default 5). The last line printed is md5sum's time for the
// million lines divided by the program's: above 1 means faster than md5sum.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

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

extern "C" char** environ;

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

struct TProcessRun {
    double seconds = 0;
    long peakKiB = 0;  // the resident set's peak
    int status = -1;
};

// Runs a program in folder with its output thrown away, as a script that wants the status alone.
// Its peak memory comes from /usr/bin/time, whose own small image is what the program starts
// from: a child of this process would count this process's memory as its own until its exec.
TProcessRun RunProcess(const std::vector<std::string>& arguments, const std::string& folder) {
    const std::string peakFile = folder + "/peak";
    std::vector<std::string> command = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    TProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream(peakFile) >> run.peakKiB;
    }
    fs::current_path(before);
    posix_spawn_file_actions_destroy(&actions);
    return run;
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
        entry.result.digest = *DigestFromHexText("d41d8cd98f00b204e9800998ecf8427e");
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

    // A million lines, each naming the same empty file: the list's size, not the files', counts.
    constexpr std::size_t MillionLines = 1'000'000;
    {
        std::ofstream{(folder / "empty").string()};
        std::ofstream million((folder / "million.md5").string(), std::ios::binary);
        for (std::size_t i = 0; i < MillionLines; ++i)
            million << "d41d8cd98f00b204e9800998ecf8427e  empty\n";
    }
    std::vector<double> oursMillion, md5sumMillion;
    long oursPeak = 0, md5sumPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const TProcessRun ours =
            RunProcess({CHECKMD5_PROGRAM, "-c", "--status", "million.md5"}, folder);
        const TProcessRun theirs = RunProcess({"md5sum", "-c", "--status", "million.md5"}, folder);
        if (ours.status != 0 || theirs.status != 0) allMatched = false;
        oursMillion.push_back(ours.seconds);
        md5sumMillion.push_back(theirs.seconds);
        oursPeak = std::max(oursPeak, ours.peakKiB);
        md5sumPeak = std::max(md5sumPeak, theirs.peakKiB);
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
    std::printf("md5sum / ours: %.2f\n", Median(md5sum) / Median(checking));
    std::printf("CheckMD5 -c --status, %zu lines: %.3f s, peak RSS %ld KiB\n", MillionLines,
                Median(oursMillion), oursPeak);
    std::printf("md5sum -c --status, %zu lines: %.3f s, peak RSS %ld KiB\n", MillionLines,
                Median(md5sumMillion), md5sumPeak);
    std::printf("%.2f\n", Median(md5sumMillion) / Median(oursMillion));
    return 0;
}

// The Calculate command's throughput on cached files, against md5sum over the same files.
//
// The run goes through a surface that handles waiting Qt events before every chunk, as the
// window does, so that the cost of staying responsive is part of the figure. Rounds of the run, of
// md5sum and of the run without event handling take turns, which spreads drift in the machine's
// speed over all three; medians are reported and the last line is the ratio of the run's speed to
// md5sum's.
//
// Usage: batchrun_bench [--rounds N] FILE...   (bench/batchrun_bench.sh prepares the files)
#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BatchRun.h"

namespace {

// The window's part of a run, minus the widgets: only the event handling costs anything.
class TEventLoopSurface : public TRunSurface {
public:
    std::vector<std::string> files;
    std::vector<std::string> results;

    int lineCount(TListId list) const override { return static_cast<int>(lines(list).size()); }
    std::string lineText(TListId list, int index) const override { return lines(list)[index]; }
    void appendLine(TListId list, const std::string& text) override { lines(list).push_back(text); }
    void removeAllLines(TListId list) override { lines(list).clear(); }
    void selectLine(TListId, int) override {}
    void setBarPosition(TBarId, int) override {}
    void setBarMinimum(TBarId, int) override {}
    void setBarMaximum(TBarId, int) override {}
    void stepBar(TBarId) override {}
    void setStatusText(const std::string&) override {}
    void setButtonEnabled(TButtonId, bool) override {}
    void setBusyCursor(bool) override {}
    void handleWaitingEvents() override {
        if (handleEvents) QCoreApplication::processEvents();
    }

    // Off only to measure what staying responsive costs; the window always handles them.
    bool handleEvents = true;

private:
    std::vector<std::string>& lines(TListId list) {
        return list == TListId::NeedCheckFile ? files : results;
    }
    const std::vector<std::string>& lines(TListId list) const {
        return list == TListId::NeedCheckFile ? files : results;
    }
};

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// md5sum's digests, one per file in order, or an empty list when it failed.
std::vector<std::string> RunMd5sum(const QStringList& files, double& seconds) {
    QProcess md5sum;
    const TClock::time_point start = TClock::now();
    md5sum.start("md5sum", files);
    md5sum.waitForFinished(-1);
    seconds = SecondsSince(start);
    if (md5sum.exitStatus() != QProcess::NormalExit || md5sum.exitCode() != 0) return {};
    std::vector<std::string> digests;
    for (const QByteArray& line : md5sum.readAllStandardOutput().split('\n')) {
        if (line.size() >= 32) digests.push_back(line.left(32).toStdString());
    }
    return digests;
}

}  // namespace

int main(int argc, char* argv[]) {
    // No display needed: the offscreen platform has the same event dispatcher as the window's.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Line by line, so that the ratio stays the last line even where Qt's warnings share the
    // output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    int rounds = 5;
    TEventLoopSurface surface;
    QStringList fileArguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            surface.files.emplace_back(argv[i]);
            fileArguments << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (surface.files.empty()) {
        std::fprintf(stderr, "usage: %s [--rounds N] FILE...\n", argv[0]);
        return 2;
    }
    std::uintmax_t totalBytes = 0;
    for (const std::string& file : surface.files) totalBytes += std::filesystem::file_size(file);
    const double megabytes = static_cast<double>(totalBytes) / 1e6;
    std::printf("%zu files, %.1f MB, %d rounds\n", surface.files.size(), megabytes, rounds);

    TBatchRun run(surface);
    // The run as the window makes it; md5sum over the same files; and, for reference, the run
    // without handling events, which shows how much of the gap to md5sum that handling is.
    const auto timeRun = [&](bool handleEvents) {
        surface.handleEvents = handleEvents;
        const TClock::time_point start = TClock::now();
        run.CalculateBtnClick();
        return SecondsSince(start);
    };
    std::vector<double> runSpeeds, md5sumSpeeds, quietSpeeds;
    for (int round = 1; round <= rounds; ++round) {
        double runSeconds = 0, md5sumSeconds = 0, quietSeconds = 0;
        std::vector<std::string> md5sumDigests;
        // Rotate which goes first, so that none always finds another's leftovers.
        for (int turn = 0; turn < 3; ++turn) {
            try {
                switch ((turn + round) % 3) {
                    case 0: runSeconds = timeRun(true); break;
                    case 1: quietSeconds = timeRun(false); break;
                    case 2: md5sumDigests = RunMd5sum(fileArguments, md5sumSeconds); break;
                }
            } catch (const TRunError& error) {
                std::fprintf(stderr, "run failed: %s\n", error.what());
                return 1;
            }
        }
        if (md5sumDigests != surface.results) {
            std::fprintf(stderr, "md5sum failed or disagrees with the run\n");
            return 1;
        }
        runSpeeds.push_back(megabytes / runSeconds);
        quietSpeeds.push_back(megabytes / quietSeconds);
        md5sumSpeeds.push_back(megabytes / md5sumSeconds);
        std::printf("round %d: run %.1f MB/s, md5sum %.1f MB/s, run without events %.1f MB/s\n",
                    round, runSpeeds.back(), md5sumSpeeds.back(), quietSpeeds.back());
    }

    const double runMedian = Median(runSpeeds), md5sumMedian = Median(md5sumSpeeds);
    const double quietMedian = Median(quietSpeeds);
    std::printf("median: run %.1f MB/s, md5sum %.1f MB/s, run without events %.1f MB/s (%.3f)\n",
                runMedian, md5sumMedian, quietMedian, quietMedian / md5sumMedian);
    std::printf("ratio run/md5sum: %.3f\n", runMedian / md5sumMedian);
    return 0;
}

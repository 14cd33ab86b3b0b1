// The real window, on Qt's offscreen platform, timed from the Calculate click to 计算完毕 and held
// against md5sum over the same files in the same process.
//
//   window_bench throughput [--cold] [--rounds N] [--lane-kernel NAME] FILE...
//                                                   rounds of the window and md5sum taking turns;
//                                                   medians, and as the last line the ratio of
//                                                   the window's speed to md5sum's; with --cold,
//                                                   the page cache emptied before each (root);
//                                                   NAME forces the MD5 lanes' kernel (avx2
//                                                   where AVX-512 is present, say)
//   window_bench responsiveness FILE...            the longest wait of a 10 ms timer on the
//                                                   user-interface thread during a run, and the
//                                                   99th percentile
//   window_bench import CHECKFILE                  times opening a check file through Add
//   window_bench entries N FOLDER                  adds N files named 0..N-1 from FOLDER, times
//                                                   the adding, runs over them, reports the peak
//                                                   resident memory per entry
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CheckMD5.h"
#include "md5_lanes.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The clicks and the wait a user would make: Calculate, then until the status says it is done.
double TimedRun(TMD5FormQt& form) {
    auto* status = form.findChild<QLabel*>(QStringLiteral("Panel1"));
    const QString finished = QString::fromStdString(Text(TTextId::Finished));
    QElapsedTimer clock;
    clock.start();
    static_cast<QPushButton*>(form.control(TControl::CalculateBtn))->click();
    while (status->text() != finished) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

double TimedMd5sum(const QStringList& files) {
    QProcess md5sum;
    md5sum.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    md5sum.start(QStringLiteral("md5sum"), QStringList{QStringLiteral("--")} + files);
    md5sum.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (md5sum.exitStatus() != QProcess::NormalExit || md5sum.exitCode() != 0) {
        std::fprintf(stderr, "md5sum failed\n");
        std::exit(1);
    }
    return seconds;
}

// Paths come in off the window's thread; the bench waits as a user watches the count.
void AddAndWait(TMD5FormQt& form, const QStringList& paths) {
    form.AddPaths(paths);
    while (form.policy().Adding()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

long KibibytesOf(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

// Writes out what is waiting and drops every clean page, so that the next timing reads from the
// disk (root only).
void EmptyPageCache() {
    ::sync();
    std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
}

int Throughput(TMD5FormQt& form, const QStringList& files, int rounds, bool cold) {
    AddAndWait(form, files);
    std::vector<double> windowTimes, md5sumTimes;
    const auto timedRun = [&] {
        if (cold) EmptyPageCache();
        return TimedRun(form);
    };
    const auto timedMd5sum = [&] {
        if (cold) EmptyPageCache();
        return TimedMd5sum(files);
    };
    for (int round = 1; round <= rounds; ++round) {
        // Rotate which goes first, so that neither always finds the other's leftovers.
        double window = 0, md5sum = 0;
        if (round % 2 != 0) {
            window = timedRun();
            md5sum = timedMd5sum();
        } else {
            md5sum = timedMd5sum();
            window = timedRun();
        }
        windowTimes.push_back(window);
        md5sumTimes.push_back(md5sum);
        std::printf("round %d: window %.3f s, md5sum %.3f s\n", round, window, md5sum);
    }
    const double window = Median(windowTimes), md5sum = Median(md5sumTimes);
    std::printf("median: window %.3f s, md5sum %.3f s\n", window, md5sum);
    std::printf("ratio window/md5sum speed: %.3f\n", md5sum / window);
    return 0;
}

int Responsiveness(TMD5FormQt& form, const QStringList& files) {
    AddAndWait(form, files);
    std::vector<double> gaps;
    QElapsedTimer sinceLast;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gaps.push_back(double(sinceLast.nsecsElapsed()) / 1e6);
        sinceLast.start();
    });
    sinceLast.start();
    ticker.start(10);
    const double seconds = TimedRun(form);
    ticker.stop();
    std::sort(gaps.begin(), gaps.end());
    const double p99 = gaps.empty() ? 0 : gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    std::printf("run %.2f s; 10 ms timer: %zu ticks, 99th percentile %.1f ms, longest %.1f ms\n",
                seconds, gaps.size(), p99, gaps.empty() ? 0 : gaps.back());
    return 0;
}

int Entries(TMD5FormQt& form, int count, const QString& folder) {
    QStringList paths;
    std::size_t pathBytes = 0;
    for (int i = 0; i < count; ++i) {
        paths << folder + QLatin1Char('/') + QString::number(i);
        pathBytes += std::size_t(paths.back().size());
    }
    const long before = KibibytesOf("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    AddAndWait(form, paths);
    const double adding = double(clock.nsecsElapsed()) / 1e9;
    paths.clear();
    const double run = TimedRun(form);
    // Scroll the whole list through the view once, a screenful at a time.
    QListView* view = form.list(TList::Files);
    clock.start();
    const int rows = view->model()->rowCount();
    for (int row = 0; row < rows; row += 24) {
        view->scrollTo(view->model()->index(row, 0));
        view->repaint();
    }
    const double scrolling = double(clock.nsecsElapsed()) / 1e9;
    const long peak = KibibytesOf("VmHWM:");
    std::printf(
        "%d entries: added in %.3f s, run in %.2f s, scrolled through in %.2f s (%d "
        "screens)\n",
        count, adding, run, scrolling, rows / 24);
    std::printf("resident memory: %ld KiB before adding, peak %ld KiB; paths %zu bytes\n", before,
                peak, pathBytes);
    std::printf("bytes per entry beyond its path: %.0f\n",
                (double(peak - before) * 1024 - double(pathBytes)) / count);
    return 0;
}

int Import(TMD5FormQt& form, const QString& checkFile) {
    QElapsedTimer clock;
    clock.start();
    AddAndWait(form, {checkFile});
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QListView* view = form.list(TList::Files);
    std::printf("check file of %d files opened in %.3f s\n", view->model()->rowCount(), seconds);
    return 0;
}

// A folder dropped on the window: every file below it listed, its subfolders walked.
int Folder(TMD5FormQt& form, const QString& folder) {
    QElapsedTimer clock;
    clock.start();
    AddAndWait(form, {folder});
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QListView* view = form.list(TList::Files);
    std::printf("folder of %d files added in %.3f s\n", view->model()->rowCount(), seconds);
    return 0;
}

bool ForceLaneKernelNamed(const std::string& name) {
    for (TMd5LaneKernel kernel : {TMd5LaneKernel::Scalar, TMd5LaneKernel::Interleaved,
                                  TMd5LaneKernel::Avx2, TMd5LaneKernel::Avx512}) {
        if (name != Md5LaneKernelName(kernel)) continue;
        if (ForceMd5LaneKernel(kernel)) return true;
        std::fprintf(stderr, "this processor cannot run the %s kernel\n", name.c_str());
        return false;
    }
    std::fprintf(stderr, "no lane kernel named %s\n", name.c_str());
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: window_bench throughput|responsiveness|entries ...\n");
        return 2;
    }
    TMD5FormQt form;
    form.show();
    const QString mode = arguments.first();
    QStringList rest = arguments.mid(1);
    if (mode == QLatin1String("throughput")) {
        int rounds = 5;
        const bool cold = !rest.isEmpty() && rest.first() == QLatin1String("--cold");
        if (cold) rest.removeFirst();
        if (rest.size() >= 2 && rest.first() == QLatin1String("--rounds")) {
            rounds = std::max(1, rest[1].toInt());
            rest = rest.mid(2);
        }
        if (rest.size() >= 2 && rest.first() == QLatin1String("--lane-kernel")) {
            if (!ForceLaneKernelNamed(rest[1].toStdString())) return 2;
            rest = rest.mid(2);
        }
        std::printf("lane kernel %s of best %s\n", Md5LaneKernelName(Md5LaneKernelFor(32)),
                    Md5LaneKernelName(BestMd5LaneKernel()));
        return Throughput(form, rest, rounds, cold);
    }
    if (mode == QLatin1String("responsiveness")) return Responsiveness(form, rest);
    if (mode == QLatin1String("import") && rest.size() == 1) return Import(form, rest[0]);
    if (mode == QLatin1String("folder") && rest.size() == 1) return Folder(form, rest[0]);
    if (mode == QLatin1String("entries") && rest.size() == 2) {
        return Entries(form, rest[0].toInt(), rest[1]);
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}

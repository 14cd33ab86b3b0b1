#include "BatchRun.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "FileAccess.h"
#include "md5.h"

namespace {

// Signed, like the byte counts it is compared with and subtracted from.
constexpr std::int64_t ChunkBytes = TBatchRun::ReadChunkSize;

constexpr TButtonId AllButtons[] = {TButtonId::Calculate, TButtonId::Add,  TButtonId::Delete,
                                    TButtonId::Clear,     TButtonId::Save, TButtonId::Quit};

// What the result list shows for a file that has no digest. Neither can be mistaken for a
// digest, which is 32 hexadecimal digits.
constexpr char MissingFileLine[] = "文件不存在";
constexpr char NotRegularFileLine[] = "不是普通文件";

void SetAllButtonsEnabled(TRunSurface& surface, bool enabled) {
    for (const TButtonId button : AllButtons) surface.setButtonEnabled(button, enabled);
}

TRunError FileError(const char* action, const std::string& path, const char* reason) {
    return TRunError(std::string("Cannot ") + action + " file \"" + path + "\". " + reason);
}

// The line that belongs to path in the result list: the file's digest, or the reason it has
// none. Stops the run by throwing when the file cannot be opened or read whole.
std::string ResultLineFor(TRunSurface& surface, const std::string& path, unsigned char* buffer) {
    // Looked at before it is opened, because opening a device can itself act (a serial line
    // raises its signals, a tape drive rewinds on close). The open checks again, for a path
    // swapped in between.
    switch (ProbePath(path)) {
        case TPathKind::Missing: return MissingFileLine;
        case TPathKind::NotRegular: return NotRegularFileLine;
        case TPathKind::Regular:
        case TPathKind::Unknown: break;
    }

    TInputFile file;
    switch (file.open(path)) {
        case TOpenOutcome::Opened: break;
        case TOpenOutcome::Missing: return MissingFileLine;
        case TOpenOutcome::NotRegular: return NotRegularFileLine;
        case TOpenOutcome::Failed: throw FileError("open", path, file.failureReason());
    }

    const std::int64_t size = file.size();
    std::int64_t remaining = size;
    std::int64_t fed = 0;
    long lastPercentage = 0;
    surface.setBarPosition(TBarId::Current, 0);
    TDigestContext context;
    DigestStart(context);

    // Strictly greater: a file that fits in one chunk is all last piece, and the last piece,
    // whatever its size, never moves the bar.
    while (remaining > ChunkBytes) {
        surface.handleWaitingEvents();
        if (!file.read(buffer, ChunkBytes)) throw FileError("read", path, file.failureReason());
        remaining -= ChunkBytes;
        DigestFeed(context, buffer, ChunkBytes);
        fed += ChunkBytes;
        // The bar steps once per rise, however large, so a small file ends short of 100.
        const long percentage = std::lrint(static_cast<double>(fed * 100) / size);
        if (percentage > lastPercentage) {
            // A look at the file costs a system call, as much as a tenth of a chunk's digest, so
            // it is taken with the bar's steps: at most a hundred per file.
            if (!file.unchanged()) throw FileError("read", path, file.failureReason());
            surface.stepBar(TBarId::Current);
            lastPercentage = percentage;
        }
    }

    if (!file.read(buffer, remaining) || !file.unchanged() || !file.stillNamedBy(path)) {
        throw FileError("read", path, file.failureReason());
    }
    file.close();
    DigestFeed(context, buffer, static_cast<std::uint32_t>(remaining));
    TDigest digest;
    DigestFinish(digest, context);
    return DigestToText(digest);
}

}  // namespace

void TBatchRun::CalculateBtnClick() {
    calculating_ = true;
    int fileCount = 0;
    try {
        SetAllButtonsEnabled(surface_, false);
        fileCount = surface_.lineCount(TListId::NeedCheckFile);
        surface_.setBarPosition(TBarId::Current, 0);
        surface_.setBarPosition(TBarId::All, 0);
        surface_.setBarMinimum(TBarId::All, 0);
        surface_.setBarMaximum(TBarId::All, fileCount);
        surface_.removeAllLines(TListId::FileResult);
        surface_.setBusyCursor(true);
        surface_.setStatusText("正在计算，请稍候。");
        CalculateFiles();
    } catch (...) {
        // Back to idle so that the window can be used and closed again; the results so far and
        // the bars stay as they were when the run stopped, to show how far it came.
        ReturnToIdle();
        surface_.setStatusText("准备就绪");
        throw;
    }
    ReturnToIdle();
    surface_.setBarPosition(TBarId::Current, 100);
    surface_.setBarPosition(TBarId::All, fileCount);
    surface_.setStatusText("计算完毕");
}

void TBatchRun::ReturnToIdle() {
    surface_.setBusyCursor(false);
    SetAllButtonsEnabled(surface_, true);
    calculating_ = false;
}

void TBatchRun::CalculateFiles() {
    // Page-aligned, which suits the kernel's copy into it.
    struct alignas(4096) TChunk {
        unsigned char bytes[ReadChunkSize];
    };
    const auto chunk = std::make_unique_for_overwrite<TChunk>();
    unsigned char* const buffer = chunk->bytes;
    const int fileCount = surface_.lineCount(TListId::NeedCheckFile);
    for (int i = 0; i < fileCount; ++i) {
        surface_.selectLine(TListId::NeedCheckFile, i);
        surface_.handleWaitingEvents();
        const std::string path = surface_.lineText(TListId::NeedCheckFile, i);
        // Every line gets its result line, digest or not, so that the two lists stay paired.
        surface_.appendLine(TListId::FileResult, ResultLineFor(surface_, path, buffer));
        surface_.selectLine(TListId::FileResult, i);
        surface_.stepBar(TBarId::All);
    }
}

#include "ResultsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <string>

QByteArray ResultsFileBytes(const QStringList& paths, const QStringList& digests) {
    QByteArray bytes;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        bytes += digests[i].toUtf8();
        bytes += " --- ";
        bytes += QFile::encodeName(paths[i]);
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

[[noreturn]] void failSaving(const QString& target, int error) {
    throw TSaveError("Cannot save file \"" + target.toStdString() + "\". " + std::strerror(error));
}

// The bytes go to a temporary file beside the target, which takes the target's name only once
// every byte is on the disk. QSaveFile would do the same, but the one we build with loses the
// error of a write that the kernel cuts short (a file-size limit, a full disk) and commits a
// truncated file as if it were whole.
void writeWholeOrNothing(const std::string& path, const QByteArray& contents,
                         const QString& target) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) failSaving(target, errno);

    bool descriptorOpen = true;
    const auto fail = [&](int error) {
        if (descriptorOpen) ::close(fd);
        ::unlink(temporary.c_str());
        failSaving(target, error);
    };
    const char* next = contents.constData();
    for (qsizetype left = contents.size(); left > 0;) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        next += written;
        left -= written;
    }

    // A replaced file keeps its permissions; a new one gets what the user's umask allows.
    struct stat existing {};
    mode_t mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) fail(errno);
    descriptorOpen = false;
    if (::close(fd) != 0) fail(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
}

}  // namespace

void SaveResultsFile(const QString& target, const QByteArray& contents) {
    // Saving over a link replaces the file it points to, not the link.
    const QFileInfo info(target);
    const QString resolved = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
    writeWholeOrNothing(QFile::encodeName(resolved).toStdString(), contents, target);
}

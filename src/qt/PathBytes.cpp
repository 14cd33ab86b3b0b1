/*
 * Converts paths between Qt's text and the file system's bytes. A path without replacement
 * characters is simply encoded; otherwise it is rebuilt from left to right, and each later part
 * holding such a character takes the bytes of the one directory entry that decodes to the same
 * text.
 */
#include "PathBytes.h"

#include <QDir>
#include <QFile>

#include "FileAccess.h"

std::string PathBytesOf(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    if (!path.contains(QChar::ReplacementCharacter)) return encoded.toStdString();
    const QStringList parts = path.split(QLatin1Char('/'));
    // An absolute path splits into an empty first part: "/data/x" gives "", "data" and "x". So
    // found starts empty, and the first folder to list is "/".
    std::string found = QFile::encodeName(parts.first()).toStdString();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        std::string match = QFile::encodeName(part).toStdString();
        if (part.contains(QChar::ReplacementCharacter)) {
            int matches = 0;
            for (const std::string& name : NamesIn(found.empty() ? "/" : found)) {
                if (QFile::decodeName(QByteArray::fromStdString(name)) == part) {
                    match = name;
                    ++matches;
                }
            }
            // Two names that look alike cannot be told apart; the plain encoding then stands,
            // and the run says that nothing is there.
            if (matches != 1) return encoded.toStdString();
        }
        // The real bytes are appended, so the next part is looked up in the folder as it is truly
        // named.
        found += '/' + match;
    }
    return found;
}

std::vector<std::string> PathBytesOf(const QStringList& paths) {
    std::vector<std::string> bytes;
    bytes.reserve(std::size_t(paths.size()));
    for (const QString& path : paths) bytes.push_back(PathBytesOf(QDir::toNativeSeparators(path)));
    return bytes;
}

QString PathFromBytes(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

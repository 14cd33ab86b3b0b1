// The results file: one line per listed file, "<digest> --- <path>" and CR LF, written whole or
// not at all.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Line i pairs digests[i] with paths[i]; both lists must be as long. Paths are written in the
// file system's own bytes, as the open dialog gave them.
QByteArray ResultsFileBytes(const QStringList& paths, const QStringList& digests);

class TSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the file at target with contents only once every byte has reached the disk, so that a
// failure (a full disk, a size limit, a missing folder) leaves an existing file exactly as it
// was. Throws TSaveError naming the file and the system's reason.
void SaveResultsFile(const QString& target, const QByteArray& contents);

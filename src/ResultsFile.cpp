#include "ResultsFile.h"

#include <QFile>
#include <QSaveFile>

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

void SaveResultsFile(const QString& target, const QByteArray& contents) {
    QSaveFile file(target);
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.write(contents) == contents.size() && file.commit();
    if (!saved) {
        throw TSaveError(QStringLiteral("Cannot save file \"%1\". %2")
                             .arg(target, file.errorString())
                             .toStdString());
    }
}

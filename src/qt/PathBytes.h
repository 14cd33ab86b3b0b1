// Paths as Qt hands them over (a file dialog, the command line) back to the file system's bytes.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

// Qt decodes names that are not valid UTF-8 with replacement characters, so such a path is
// matched again, folder by folder, against the names the file system really has.
std::string PathBytesOf(const QString& path);
std::vector<std::string> PathBytesOf(const QStringList& paths);

// The bytes as Qt shows them.
QString PathFromBytes(const std::string& path);

#include "ResultsFile.h"

std::string ResultsFileBytes(const std::vector<TEntry>& entries) {
    std::string bytes;
    for (const TEntry& entry : entries) {
        bytes += ResultLine(entry.result);
        bytes += " --- ";
        bytes += entry.path;
        bytes += "\r\n";
    }
    return bytes;
}

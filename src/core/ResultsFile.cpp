#include "ResultsFile.h"

#include "ResultsEncoding.h"

std::string ResultsFileBytes(const std::vector<TEntry>& entries, const TResultLineText& lineText,
                             std::string* unwritablePath) {
    if (unwritablePath != nullptr) unwritablePath->clear();
    std::string bytes;
    for (const TEntry& entry : entries) {
        AppendInResultsEncoding(bytes, lineText(entry.result), false);
        bytes += " --- ";
        if (!AppendInResultsEncoding(bytes, entry.path, true)) {
            if (unwritablePath != nullptr) *unwritablePath = entry.path;
            return {};
        }
        bytes += "\r\n";
    }
    return bytes;
}

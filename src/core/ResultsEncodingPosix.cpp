// A results file in the file system's own bytes; see ResultsEncoding.h.
#include "ResultsEncoding.h"
#include "ResultsFile.h"

unsigned ResultsCodePage() { return 0; }

bool AppendInResultsEncoding(std::string& bytes, const std::string& text) {
    bytes += text;
    return true;
}

// A results file in the file system's own bytes; see ResultsEncoding.h.
#include "ResultsEncoding.h"

bool AppendInResultsEncoding(std::string& bytes, const std::string& text, bool) {
    bytes += text;
    return true;
}

// Windows names on check lines; see CheckNames.h.
#include <cctype>

#include "CheckNames.h"
#include "PathForm.h"

bool IsAbsoluteName(std::string_view name) {
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
        return true;
    }
    return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// Written with forward slashes, which every reader takes as separators and md5sum need not
// escape.
std::string PathAsWritten(std::string path) { return WithSlashes(std::move(path)); }

// Windows takes either slash as a separator and keeps its names in Unicode, so that a name has
// one reading only.
struct TNameResolver::TState {
    std::string folder;
};

TNameResolver::TNameResolver(std::string folder)
    : state_(std::make_unique<TState>(TState{std::move(folder)})) {}

TNameResolver::~TNameResolver() = default;

// In the one spelling Windows paths are listed under, so that "sub/file.bin" from a list made
// elsewhere is listed, shown and saved as a Windows path, and is known for the same file as
// "sub\file.bin".
std::string TNameResolver::resolve(const std::string& name, const std::optional<std::string>&,
                                   TGbkText*) {
    return NormalPath(JoinedName(state_->folder, name));
}

// Windows names on check lines; see CheckNames.h.
#include <cctype>

#include "CheckNames.h"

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

std::string TNameResolver::resolve(const std::string& name, const std::optional<std::string>&,
                                   TGbkText*) {
    return JoinedName(state_->folder, name);
}

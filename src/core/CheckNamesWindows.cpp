// Windows names on check lines; see CheckNames.h.
#include "CheckNames.h"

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

std::string_view TNameResolver::resolve(std::string_view name, std::string& made) {
    made = resolve(std::string(name), std::nullopt, nullptr);
    return made;
}

// Names on check lines and the paths they stand for, where the systems differ: which reading of a
// name a list means (what makes a name absolute and how a check file spells a path are the path
// helpers', PathForm.h). Each system's part is in CheckNamesPosix.cpp or CheckNamesWindows.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "PathForm.h"

class TGbkText;

inline std::string WithSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

inline std::string JoinedName(const std::string& folder, const std::string& name) {
    // An empty name stays empty, which names nothing, rather than becoming the folder.
    if (folder.empty() || name.empty() || IsAbsoluteName(name)) return name;
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + '/' + name;
}

// The path a name stands for, against the folder the check file's names are taken from.
class TNameResolver {
public:
    explicit TNameResolver(std::string folder);
    ~TNameResolver();
    TNameResolver(const TNameResolver&) = delete;
    TNameResolver& operator=(const TNameResolver&) = delete;

    // gbkName: the name in the GBK bytes the line had, where it had them; gbk: the converter
    // the reader uses, once a line has been GBK.
    std::string resolve(const std::string& name, const std::optional<std::string>& gbkName,
                        TGbkText* gbk);
    // The same for a name with no GBK reading: the name itself where it stands for itself, with
    // no copy; else the path, made in `made`.
    std::string_view resolve(std::string_view name, std::string& made);

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

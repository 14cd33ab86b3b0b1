// POSIX names on check lines; see CheckNames.h.
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CheckNames.h"
#include "FileAccess.h"
#include "TextDecoding.h"

namespace {

// Which paths exist, answered from one listing per folder: a check file names thousands of
// files in a handful of folders, and a look at each path would cost a system call per name.
class TFolderListings {
public:
    bool exists(const std::string& path) {
        const std::size_t last = path.rfind('/');
        const std::string folder = last == std::string::npos ? "."
                                   : last == 0               ? "/"
                                                             : path.substr(0, last);
        auto found = listings_.find(folder);
        if (found == listings_.end()) {
            const std::vector<std::string> names = NamesIn(folder);
            found =
                listings_
                    .emplace(folder, std::unordered_set<std::string>(names.begin(), names.end()))
                    .first;
        }
        return found->second.count(path.substr(last + 1)) != 0;
    }

private:
    std::unordered_map<std::string, std::unordered_set<std::string>> listings_;
};

}  // namespace

struct TNameResolver::TState {
    std::string folder;
    TFolderListings listings;
};

TNameResolver::TNameResolver(std::string folder)
    : state_(std::make_unique<TState>(TState{std::move(folder), {}})) {}

TNameResolver::~TNameResolver() = default;

// A backslash is an ordinary byte of a name here, but a list made on Windows uses it as the
// separator; and a GBK name may be the file system's own bytes (a folder copied from an old disk)
// or text to be stored as UTF-8. Whichever exists is meant; when none does, the likeliest reading
// is kept so that the run reports it missing.
std::string TNameResolver::resolve(const std::string& name,
                                   const std::optional<std::string>& gbkName, TGbkText* gbk) {
    const std::string& folder = state_->folder;
    std::array<std::string, 4> candidates;
    std::size_t count = 0;
    const auto add = [&](std::string candidate) {
        if (std::find(candidates.begin(), candidates.begin() + count, candidate) ==
            candidates.begin() + count) {
            candidates[count++] = std::move(candidate);
        }
    };
    // A leading backslash would make the separator reading start at the root, which no list
    // made on Windows means; such a name is taken as it stands.
    const bool hasBackslash = name.find('\\', 1) != std::string::npos && name[0] != '\\';
    if (gbkName) {
        add(JoinedName(folder, *gbkName));
        if (hasBackslash) {
            if (std::optional<std::string> converted = gbk->fromUtf8(WithSlashes(name))) {
                add(JoinedName(folder, *converted));
            }
        }
    }
    add(JoinedName(folder, name));
    if (hasBackslash) add(JoinedName(folder, WithSlashes(name)));
    if (count == 1) return std::move(candidates[0]);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (state_->listings.exists(candidates[i])) return std::move(candidates[i]);
    }
    return std::move(candidates[count - 1]);
}

std::string_view TNameResolver::resolve(std::string_view name, std::string& made) {
    const bool joined = !state_->folder.empty() && !name.empty() && !IsAbsoluteName(name);
    const bool hasBackslash =
        name.find('\\', 1) != std::string_view::npos && name.front() != '\\';
    if (!joined && !hasBackslash) return name;
    made = resolve(std::string(name), std::nullopt, nullptr);
    return made;
}

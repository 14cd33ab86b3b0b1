/*
 * Finds the index under which a path is already listed, trying the hash of its name first and the
 * identity of its file second.
 */
#include "FileIndex.h"

#include "PathForm.h"

std::optional<std::size_t> TFileIndex::findName(std::string_view path, std::size_t key) const {
    const auto [first, last] = names_.equal_range(key);
    for (auto candidate = first; candidate != last; ++candidate) {
        // The path is read back from the caller's list, so an index added here must keep naming
        // the same path there.
        if (SamePath(pathAt_(candidate->second), path)) return candidate->second;
    }
    return std::nullopt;
}

std::optional<std::size_t> TFileIndex::findFile(const TFileIdentity& file) const {
    const auto found = files_.find(file);
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::size_t> TFileIndex::find(const std::string& path,
                                            const TPathSameness& same) const {
    // The name wins: listed by name at 3 and by identity at 5, a path gives 3.
    if (const std::optional<std::size_t> named = findName(path, same.key)) return named;
    if (same.file) return findFile(*same.file);
    return std::nullopt;
}

void TFileIndex::add(const TPathSameness& same, std::size_t index) {
    addName(same.key, index);
    if (same.file) addFile(*same.file, index);
}

void TFileIndex::clear() {
    names_ = {};
    files_ = {};
}

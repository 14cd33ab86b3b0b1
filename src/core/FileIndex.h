// Each file once: which of the files listed so far a path names, by the name the file system
// takes it for or by the file it is (a hard link, an 8.3 name on Windows, another spelling of a
// folder). The window's list, the audit and the update all tell their files apart through it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "FileIdentity.h"
#include "PathForm.h"

// What tells whether a path is listed already: the hash of its key (PathKey), and the identity of
// the file it names, where it names one. Worked out apart from the index, so that the costly part
// (the identity) can be done on another thread.
struct TPathSameness {
    std::size_t key = 0;
    std::optional<TFileIdentity> file;
};

// Works out the sameness of paths; one per thread, like the TFileIdentities it holds.
class TSamenessProbe {
public:
    TPathSameness of(const std::string& path) { return {PathKeyHash(path), identities_.of(path)}; }
    std::optional<TFileIdentity> identityOf(const std::string& path) {
        return identities_.of(path);
    }

private:
    TFileIdentities identities_;
};

// The listed files by key hash and by identity, each standing for its index in the caller's list.
// The paths themselves stay in that list: pathAt gives the path at an index, to tell two names
// with the same hash apart.
class TFileIndex {
public:
    using TPathAt = std::function<std::string_view(std::size_t)>;

    explicit TFileIndex(TPathAt pathAt) : pathAt_(std::move(pathAt)) {}

    // The index of the file listed under the name the file system takes path for; else, where
    // the sameness has an identity, of the same file listed under another name.
    std::optional<std::size_t> find(const std::string& path, const TPathSameness& same) const;
    std::optional<std::size_t> findName(std::string_view path, std::size_t key) const;
    std::optional<std::size_t> findFile(const TFileIdentity& file) const;

    // The first index given for a name or a file keeps it.
    void add(const TPathSameness& same, std::size_t index);
    void addName(std::size_t key, std::size_t index) { names_.emplace(key, index); }
    void addFile(const TFileIdentity& file, std::size_t index) { files_.emplace(file, index); }
    void reserve(std::size_t count) { names_.reserve(count); }
    void clear();

private:
    TPathAt pathAt_;
    std::unordered_multimap<std::size_t, std::size_t> names_;
    std::unordered_map<TFileIdentity, std::size_t, TFileIdentityHash> files_;
};

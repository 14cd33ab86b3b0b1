// POSIX paths; see PathForm.h. The bytes are the name: every spelling is its own, and a file
// named twice (a hard link, a path through "..") is told by its identity (FileIdentity.h).
#include "PathForm.h"

#include <functional>

std::string NormalPath(const std::string& path) { return path; }

std::string PathKey(const std::string& path) { return path; }

bool SamePath(std::string_view a, std::string_view b) { return a == b; }

bool NamesAreTheirBytes() { return true; }

std::size_t PathKeyHash(std::string_view path) { return std::hash<std::string_view>()(path); }

std::string PlainPath(const std::string& path) {
    std::string plain;
    plain.reserve(path.size());
    if (!path.empty() && path[0] == '/') plain = '/';
    for (std::size_t at = 0; at < path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string_view part = std::string_view(path).substr(at, end - at);
        if (!part.empty() && part != ".") {
            if (!plain.empty() && plain.back() != '/') plain += '/';
            plain += part;
        }
        at = end + 1;
    }
    if (plain.empty()) return path.empty() ? path : ".";
    return plain;
}

bool IsPlainPath(std::string_view path) {
    if (path.empty() || path == "/") return true;
    if (path.back() == '/') return false;
    // No empty part (a doubled slash) and no "." part, the leading slash aside. One pass over
    // the bytes: every name of a long list comes here, and its parts are short.
    std::size_t part = path[0] == '/' ? 1 : 0;
    for (std::size_t at = part; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        if (at == part || (at == part + 1 && path[part] == '.')) return false;
        part = at + 1;
    }
    return true;
}

bool IsAbsoluteName(std::string_view name) { return !name.empty() && name[0] == '/'; }

std::size_t LastSeparator(const std::string& path) { return path.rfind('/'); }

std::string JoinedPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string PathAsWritten(std::string path) { return path; }

std::string PathOfFileUrl(std::string urlPath) { return urlPath; }

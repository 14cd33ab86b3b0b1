// Windows paths; see PathForm.h. NormalPath, PathKey and SamePath, which need the system's
// UTF-16 forms, are in WindowsPath.cpp.
#include "PathForm.h"

#include <algorithm>
#include <cctype>
#include <functional>

std::string PlainPath(const std::string& path) { return NormalPath(path); }

// Told by the text only where that is cheap; the rest is made and compared.
bool IsPlainPath(std::string_view path) { return path.empty(); }

bool NamesAreTheirBytes() { return false; }

std::size_t PathKeyHash(std::string_view path) {
    return std::hash<std::string>()(PathKey(std::string(path)));
}

bool IsAbsoluteName(std::string_view name) {
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
        return true;
    }
    return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string JoinedPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '\\' || folder.back() == '/' ? folder + name : folder + '\\' + name;
}

std::string PathAsWritten(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string PathOfFileUrl(std::string urlPath) {
    // file:///C:/folder/name
    if (urlPath.size() >= 3 && urlPath[0] == '/' && urlPath[2] == ':') urlPath.erase(0, 1);
    std::replace(urlPath.begin(), urlPath.end(), '/', '\\');
    return urlPath;
}

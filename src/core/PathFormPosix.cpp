// POSIX paths; see PathForm.h. The bytes are the name: every spelling is its own, and a file
// named twice (a hard link, a path through "..") is told by its identity (FileIdentity.h).
#include "PathForm.h"

std::string NormalPath(const std::string& path) { return path; }

std::string PathKey(const std::string& path) { return path; }

bool SamePath(const std::string& a, const std::string& b) { return a == b; }

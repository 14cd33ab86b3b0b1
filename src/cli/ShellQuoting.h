// Names in messages quoted as md5sum quotes them on its error lines: bare when nothing in them
// needs quoting, otherwise in quotes a POSIX shell would take back as the same bytes, with
// control characters and bytes that are not text as $'\n' or $'\351'.
#pragma once

#include <string>

std::string ShellQuoted(const std::string& name);

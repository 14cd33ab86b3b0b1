// The program's own how-to page, shipped beside it: what the logo opens when no home page was
// set at build time.
#pragma once

#include <string>

#include "Catalogue.h"

// The page's address (a file URL) in the language given, or else in its nearest kin that is
// installed (Simplified for Traditional Chinese, then English); empty when none is. Looked for where the package puts it (<prefix>/share/checkmd5/guide
// beside <prefix>/bin, or above <prefix>/libexec/checkmd5, where the Linux window is) and where the Windows installer, the zip and the build put it (a folder
// "guide" beside the program).
std::string HowToPageAddress(const std::string& programFolder, TLanguage language);

// The home page set when the program was built (CMake's CHECKMD5_HOME_PAGE); empty: none.
std::string ConfiguredHomePage();

// A local path as a file URL, each byte outside the URL's plain characters percent-encoded.
std::string FileUrlOf(const std::string& path);

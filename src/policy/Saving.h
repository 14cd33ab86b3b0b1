// Where the window proposes to save the results.
#pragma once

#include <string>

struct TSaving {
    std::string proposedPath;  // the name chosen last; empty: beside the first listed file
    std::string savedFolder;   // where the program saved last, at an earlier start
};

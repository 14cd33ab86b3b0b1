// Whether the window can be opened on the display Qt is about to use. Qt's X11 platform aborts
// the process when the display named cannot be opened ("Reinstalling the application may fix
// this problem"); the program says so in one line instead.
#pragma once

#include <string>
#include <vector>

// Empty when the display opens, or when Qt will not use X11 (Wayland, offscreen, ...); otherwise
// why not, as one line without the program's name. arguments: main's, after the program's name
// (Qt's "-platform NAME" among them).
std::string DisplayProblem(const std::vector<std::string>& arguments);

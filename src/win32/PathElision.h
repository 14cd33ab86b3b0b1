// A row's text fitted to a width by dropping characters from its middle, measured with the font
// selected into the device context: a path keeps its head and its file name.
#pragma once

#include <windows.h>

#include <string>

// The text whole where it fits; else, for a path, its head, "…" and the last part (from the last
// separator) whole; where even the last part does not fit, the head and the end of the last part
// in equal shares around "…".
std::wstring ElideMiddle(HDC dc, const std::wstring& text, int width);

// Small pieces of wording that several of the policy's files share.
#pragma once

#include <string>
#include <vector>

#include "PathForm.h"
#include "WindowPolicy.h"

// How many failures, unusable lines or refused drops a box names before it says "……".
inline constexpr std::size_t ItemsListed = 20;

// The first ItemsListed of the items, each on a line of its own after the text as describe words
// it, and "……" on a last line where there were more (total, of which items may hold only the
// first).
template <class TItems, class TDescribe>
void AppendListed(std::string& text, const TItems& items, std::size_t total, TDescribe describe) {
    for (std::size_t i = 0; i < items.size() && i < ItemsListed; ++i) {
        // Appended in two steps: g++ 12 warns falsely about a "\n" + std::string.
        text += '\n';
        text += describe(items[i]);
    }
    if (total > ItemsListed) text += "\n……";
}

// The error box's text: the message with a full stop added when its last character sorts after
// "." (a letter, a digit, a Chinese character), so that a sentence never ends bare.
std::string ErrorBoxText(std::string message);

// A dialog's filter: its name in the current language with its patterns after it, as
// "文本文件 (*.txt)".
TFileFilter Filter(TTextId name, std::vector<std::string> patterns, std::string extension = {});
TFileFilter Filter(std::string name, std::vector<std::string> patterns, std::string extension = {});

// The Calculate button's tooltip while it stops a run or an add: "停止 (F5 或 Esc)".
std::string StopToolTip();

// Names that say "check file": what md5sum users call them, and what download pages publish.
bool LooksLikeCheckFile(const std::string& path);
// The open dialogs' filter for check files: every name of the table of algorithms.
TFileFilter CheckFilesFilter();

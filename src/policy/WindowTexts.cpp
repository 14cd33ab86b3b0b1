#include "WindowTexts.h"

#include <algorithm>
#include <cctype>

std::string ErrorBoxText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

std::string NameOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t last = path.find_last_of("/\\");
#else
    const std::size_t last = path.rfind('/');
#endif
    return last == std::string::npos ? path : path.substr(last + 1);
}

TFileFilter Filter(TTextId name, std::vector<std::string> patterns, std::string extension) {
    std::string description = Text(name) + " (";
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (i > 0) description += ' ';
        description += patterns[i];
    }
    description += ')';
    return {std::move(description), std::move(patterns), std::move(extension)};
}

std::string StopToolTip() {
    const std::string keys =
        Text(TTextId::KeyOrKey, {KeyOf(TCommand::Calculate), KeyOf(TCommand::Stop)});
    return Text(TTextId::WithKey, {Text(TTextId::StopButton), keys});
}

namespace {

bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - long(end.size()), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

bool LooksLikeCheckFile(const std::string& path) {
    const std::string name = NameOf(path);
    return EndsWithIgnoringCase(name, ".md5") || name == "MD5SUMS" || name == "md5sum.txt";
}

/*
 * Builds short texts and dialog filters from the catalogue's words, the table of algorithms and
 * the keys of commands; nothing here keeps state between calls.
 */
#include "WindowTexts.h"

#include "Algorithms.h"

std::string ErrorBoxText(std::string message) {
    // The cast makes UTF-8 bytes from 0x80 up count as larger than '.'; where char is signed they
    // would be negative, and Chinese text would get no stop. An 'a' (0x61) gets one, a ')' (0x29)
    // does not.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

TFileFilter Filter(TTextId name, std::vector<std::string> patterns, std::string extension) {
    return Filter(Text(name), std::move(patterns), std::move(extension));
}

TFileFilter Filter(std::string name, std::vector<std::string> patterns, std::string extension) {
    std::string description = std::move(name) + " (";
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (i > 0) description += ' ';
        description += patterns[i];
    }
    description += ')';
    // The description has to be finished by now, since patterns is moved from here.
    return {std::move(description), std::move(patterns), std::move(extension)};
}

std::string StopToolTip() {
    const std::string keys =
        Text(TTextId::KeyOrKey, {KeyOf(TCommand::Calculate), KeyOf(TCommand::Stop)});
    return Text(TTextId::WithKey, {Text(TTextId::StopButton), keys});
}

bool LooksLikeCheckFile(const std::string& path) { return CheckFileKindOf(path).checkFile; }

TFileFilter CheckFilesFilter() {
    std::vector<std::string> patterns;
    for (const TAlgorithmFacts& facts : Algorithms()) {
        patterns.insert(patterns.end(), facts.fileNames.begin(), facts.fileNames.end());
    }
    for (const char* name : TaggedCheckFileNames()) patterns.push_back(name);
    return Filter(TTextId::CheckFilesFilter, std::move(patterns));
}

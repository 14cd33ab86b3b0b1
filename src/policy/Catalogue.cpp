#include "Catalogue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace {

constexpr std::size_t MostPluralForms = 6;

// One text in one language: its words, or for a text about a count one per plural form.
struct TTranslation {
    TTextId id;
    std::array<const char*, MostPluralForms> forms;
};

// A language's words and what its .po file's header says.
struct TLanguageWords {
    const char* code;
    const char* desktopLanguages;  // the desktops' languages it serves, separated by spaces
    std::size_t pluralFormCount;
    std::size_t (*pluralForm)(unsigned long long count);
    std::span<const TTranslation> words;
};

// AboutACount (by id) and LanguageWords (by language), from po/.
#include "CatalogueWords.inc"

static_assert(std::size(LanguageWords) == LanguageCount, "words for every language in po/LINGUAS");
static_assert(std::size(AboutACount) == std::size_t(TTextId::Count));

// The words are indexed by id, which this holds.
constexpr bool EveryIdInOrder(const TLanguageWords& language) {
    if (language.words.size() != std::size_t(TTextId::Count)) return false;
    for (std::size_t i = 0; i < language.words.size(); ++i) {
        if (std::size_t(language.words[i].id) != i) return false;
    }
    return true;
}
static_assert(std::ranges::all_of(LanguageWords, EveryIdInOrder),
              "every language has a text for every id, in the order of the ids");

// Where the desktop names no language, and where it names none the program speaks.
constexpr TLanguage OwnLanguage{};
constexpr TLanguage FallbackLanguage = TLanguage::en;

std::atomic<TLanguage> Language{OwnLanguage};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A locale name or a BCP 47 tag in one spelling: "zh-Hant-TW" and "zh_TW.UTF-8" read as
// "zh_Hant_TW" and "zh_TW".
std::string Normalised(std::string_view name) {
    std::string normalised(name.substr(0, name.find_first_of(".@")));
    std::ranges::replace(normalised, '-', '_');
    return normalised;
}

// A desktop that names no language at all: "C", "C.UTF-8", "C-..." or "POSIX".
bool NamesNoLanguage(std::string_view name) {
    const std::string language = Normalised(name);
    return language.empty() || SameIgnoringCase(language.substr(0, 2), "C_") ||
           SameIgnoringCase(language, "C") || SameIgnoringCase(language, "POSIX");
}

// The language the program speaks for a desktop language, if any: the one whose .po file names
// it or the longest start of it ("zh_Hant" for "zh_Hant_TW", before "zh").
std::optional<TLanguage> LanguageNamed(std::string_view name) {
    const std::string language = Normalised(name);
    std::optional<TLanguage> found;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < std::size(LanguageWords); ++i) {
        std::string_view served = LanguageWords[i].desktopLanguages;
        while (!served.empty()) {
            const std::size_t space = served.find(' ');
            const std::string_view start = served.substr(0, space);
            served.remove_prefix(space == served.npos ? served.size() : space + 1);
            const bool matches =
                language.size() >= start.size() &&
                SameIgnoringCase(std::string_view(language).substr(0, start.size()), start) &&
                (language.size() == start.size() || language[start.size()] == '_');
            if (matches && start.size() > longest) {
                longest = start.size();
                found = TLanguage(i);
            }
        }
    }
    return found;
}

const TLanguageWords& WordsIn(TLanguage language) { return LanguageWords[std::size_t(language)]; }

// Fills %1 to %9; a % followed by anything else stands as it is.
std::string Filled(std::string_view text, std::span<const std::string_view> arguments) {
    std::string filled;
    filled.reserve(text.size() + 32);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9') {
            const std::size_t index = std::size_t(text[at + 1] - '1');
            if (index < arguments.size()) {
                filled += arguments[index];
                ++at;
                continue;
            }
        }
        filled += text[at];
    }
    return filled;
}

const char* FormOf(TLanguage language, TTextId id, std::size_t form) {
    return WordsIn(language).words[std::size_t(id)].forms[form];
}

}  // namespace

TLanguage LanguageFor(const std::vector<std::string>& interfaceLanguages, std::string_view forced) {
    if (const std::optional<TLanguage> chosen = LanguageNamed(forced)) return *chosen;
    for (const std::string& language : interfaceLanguages) {
        if (NamesNoLanguage(language)) return OwnLanguage;
        if (const std::optional<TLanguage> spoken = LanguageNamed(language)) return *spoken;
    }
    return interfaceLanguages.empty() ? OwnLanguage : FallbackLanguage;
}

std::string ForcedLanguageFromEnvironment() {
    const char* forced = std::getenv("CHECKMD5_LANGUAGE");
    return forced ? forced : "";
}

const char* LanguageFileSuffix(TLanguage language) { return WordsIn(language).code; }

void SetLanguage(TLanguage language) { Language.store(language, std::memory_order_relaxed); }

TLanguage CurrentLanguage() { return Language.load(std::memory_order_relaxed); }

std::span<const char* const> TextForms(TLanguage language, TTextId id) {
    const std::size_t count = TakesACount(id) ? WordsIn(language).pluralFormCount : 1;
    return {WordsIn(language).words[std::size_t(id)].forms.data(), count};
}

bool TakesACount(TTextId id) { return AboutACount[std::size_t(id)]; }

std::size_t PluralFormFor(TLanguage language, std::size_t count) {
    const TLanguageWords& words = WordsIn(language);
    const std::size_t form = words.pluralForm(count);
    // A rule that gives a form the file does not have: the first, as gettext takes it.
    return form < words.pluralFormCount ? form : 0;
}

std::string TextIn(TLanguage language, TTextId id,
                   std::initializer_list<std::string_view> arguments) {
    const std::size_t form = TakesACount(id) ? WordsIn(language).pluralFormCount - 1 : 0;
    return Filled(FormOf(language, id, form), {arguments.begin(), arguments.size()});
}

std::string Text(TTextId id, std::initializer_list<std::string_view> arguments) {
    return TextIn(CurrentLanguage(), id, arguments);
}

std::string CountText(TTextId id, std::size_t count,
                      std::initializer_list<std::string_view> moreArguments) {
    const TLanguage language = CurrentLanguage();
    const std::size_t form = TakesACount(id) ? PluralFormFor(language, count) : 0;
    const std::string number = std::to_string(count);
    std::vector<std::string_view> arguments{number};
    arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
    return Filled(FormOf(language, id, form), arguments);
}

int PlaceholderCount(std::string_view text) {
    int highest = 0;
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == '%' && text[at + 1] >= '1' && text[at + 1] <= '9') {
            highest = std::max(highest, text[at + 1] - '0');
        }
    }
    return highest;
}

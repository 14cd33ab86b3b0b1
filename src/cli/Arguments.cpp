// md5sum's options (see Arguments.h), and whether the arguments are for the window.
#include "Arguments.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "CommandLine.h"

namespace {

// The long options, in the order md5sum's messages list them.
enum class TLong {
    Algorithm,
    Audit,
    Binary,
    Check,
    Help,
    IgnoreMissing,
    Length,
    Print,
    Quiet,
    Recursive,
    Root,
    Status,
    Strict,
    Tag,
    Text,
    Update,
    Version,
    Warn,
    Zero
};
// The name is stored without its two dashes, which ParseArguments cuts off before it compares.
struct TLongOption {
    const char* name;
    TLong option;
};
// Prefix matches are gathered in table order, so this order is also the one the ambiguity message
// shows: "--st" gives '--status' '--strict'. A new entry can make a prefix ambiguous that named
// one option before.
constexpr TLongOption LongOptions[] = {
    {"algorithm", TLong::Algorithm}, {"audit", TLong::Audit},
    {"binary", TLong::Binary},       {"check", TLong::Check},
    {"help", TLong::Help},           {"ignore-missing", TLong::IgnoreMissing},
    {"length", TLong::Length},       {"print", TLong::Print},
    {"quiet", TLong::Quiet},         {"recursive", TLong::Recursive},
    {"root", TLong::Root},           {"status", TLong::Status},
    {"strict", TLong::Strict},       {"tag", TLong::Tag},
    {"text", TLong::Text},           {"update", TLong::Update},
    {"version", TLong::Version},     {"warn", TLong::Warn},
    {"zero", TLong::Zero},
};

// cksum's words for an algorithm it does not know, with the ones this program checks.
std::string InvalidAlgorithm(const std::string& name) {
    std::string message = "invalid argument \u2018" + name +
                          "\u2019 for \u2018--algorithm\u2019\nValid arguments are:";
    // An algorithm whose cksumName is empty has no word to offer, so the list passes over it.
    for (const TAlgorithmFacts& facts : Algorithms()) {
        if (!facts.cksumName.empty())
            message += "\n  - \u2018" + std::string(facts.cksumName) + "\u2019";
    }
    return message;
}

// b2sum's -l: the digest's length in bits, of the algorithm -a names (BLAKE2b by default, as
// b2sum has it); 0 for the algorithm's own length. Empty when it is fine, else the complaint.
std::string TakeLength(const std::string& bits, TOptions& options) {
    // The default serves to judge the length; options.algorithm itself stays unset until a family
    // member is found below.
    const TAlgorithm named = options.algorithm.value_or(TAlgorithm::Blake2b);
    if (!FactsOf(named).lengths) return "--length is only supported with --algorithm=blake2b";
    // At most four digits get through, so std::stoi can neither throw nor overflow. An empty text,
    // a sign, a space or "10000" becomes -1 and is refused as invalid.
    const bool number =
        !bits.empty() && bits.size() < 5 &&
        std::all_of(bits.begin(), bits.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int value = number ? std::stoi(bits) : -1;
    if (value < 0) return "invalid length: \u2018" + bits + "\u2019";
    // Zero leaves options.algorithm as -a set it, or empty where no -a was given.
    if (value == 0) return {};
    if (value % 8 != 0)
        return "invalid length: \u2018" + bits + "\u2019\nlength is not a multiple of 8";
    // A hex digit holds four bits, so 256 bits look for the family member with 64 hex digits. The
    // test for whole bytes comes first: 12 bits would otherwise be looked up as 3 digits.
    const std::optional<TAlgorithm> member = FamilyMemberOfHexDigits(named, std::size_t(value) / 4);
    if (!member) return "length " + bits + " is not supported";
    // The member takes the place of the algorithm -a named, so what reads the options later needs
    // no separate length.
    options.algorithm = member;
    return {};
}

}  // namespace

// One pass over the arguments fills options as it goes, then the combinations are judged once all
// are known. An early return, for help or a mistake, leaves options partly filled. The caller must
// hand in an empty message, because the last line takes a message that is not empty as a refusal.
TParsed ParseArguments(const std::vector<std::string>& arguments, TOptions& options,
                       std::string& message) {
    // Repeating a mode is harmless, as in "-c -c". A second, different one is just noted here and
    // refused after the pass, so that a --help further on still gets its answer.
    const auto setMode = [&](TMode mode) {
        if (options.mode != TMode::None && options.mode != mode) options.modeTwice = true;
        options.mode = mode;
    };
    const auto apply = [&](TLong option) {
        switch (option) {
            // These three take a value and are dealt with before apply is called; they stand here
            // so that the switch names each TLong.
            case TLong::Algorithm:
            case TLong::Length:
            case TLong::Root: break;
            case TLong::Binary: options.binary = true; break;
            case TLong::Text: options.binary = false; break;
            case TLong::Check: setMode(TMode::Check); break;
            case TLong::Print: setMode(TMode::Print); break;
            case TLong::Audit: setMode(TMode::Audit); break;
            case TLong::Update: setMode(TMode::Update); break;
            case TLong::Recursive: options.recursive = true; break;
            case TLong::IgnoreMissing: options.ignoreMissing = true; break;
            case TLong::Quiet: options.verbosity = TVerbosity::Quiet; break;
            case TLong::Status: options.verbosity = TVerbosity::Status; break;
            case TLong::Strict: options.strict = true; break;
            case TLong::Tag:
                options.tag = true;
                // Since --tag writes the same field as -b and -t, order counts: "--tag --text"
                // ends with false and is refused when printing, while "--text --tag" ends with
                // true and passes.
                options.binary = true;
                break;
            case TLong::Warn: options.verbosity = TVerbosity::Warn; break;
            case TLong::Zero: options.zero = true; break;
            case TLong::Help: return TParsed::Help;
            case TLong::Version: return TParsed::Version;
        }
        return TParsed::Run;
    };
    // The algorithm's name, once the option that takes it has been seen.
    const auto takeAlgorithm = [&](const std::string& name) {
        // A later -a replaces an earlier one. An unknown name leaves the field empty, which is
        // what tells the callers to stop.
        options.algorithm = AlgorithmOfCksumName(name);
        if (!options.algorithm) message = InvalidAlgorithm(name);
        return options.algorithm.has_value();
    };
    bool optionsEnded = false;
    // At most one of these is true at a time, because the argument after the option is consumed
    // before it can be read as another option.
    bool algorithmNext = false, rootNext = false, lengthNext = false;
    // -l applies to the algorithm however late -a comes, as b2sum and cksum have it.
    std::optional<std::string> length;
    for (const std::string& argument : arguments) {
        // Waiting values are taken before any look at dashes, so in "--root -x" the root is "-x",
        // and in "-a --" the algorithm's name is "--", which does not end the options.
        if (algorithmNext) {
            algorithmNext = false;
            if (!takeAlgorithm(argument)) return TParsed::Wrong;
            continue;
        }
        if (lengthNext) {
            lengthNext = false;
            length = argument;
            continue;
        }
        if (rootNext) {
            rootNext = false;
            options.root = argument;
            continue;
        }
        // An empty argument and a lone "-" are too short to be options, so they join the files, as
        // does whatever follows "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.checkFiles.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            // The name ends at the first '=', so a value may hold more of them: in "--root=/a=b"
            // the sign is at 6, the name is the 4 characters from 2, and the value is "/a=b".
            const std::string name =
                argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            std::vector<const TLongOption*> matches;
            for (const TLongOption& option : LongOptions) {
                // A full name wins over the prefixes gathered so far, so that an option whose name
                // begins another's could still be given.
                if (option.name == name) {
                    matches = {&option};
                    break;
                }
                if (std::string_view(option.name).starts_with(name)) matches.push_back(&option);
            }
            if (matches.empty()) {
                message = "unrecognized option '" + argument + "'";
                return TParsed::Wrong;
            }
            if (matches.size() > 1) {
                message = "option '--" + name + "' is ambiguous; possibilities:";
                for (const TLongOption* option : matches)
                    message += std::string(" '--") + option->name + "'";
                return TParsed::Wrong;
            }
            if (matches[0]->option == TLong::Root) {
                // "--root=" gives an empty root at once; "--root" alone waits for the next
                // argument.
                if (equals == std::string::npos) {
                    rootNext = true;
                } else {
                    options.root = argument.substr(equals + 1);
                }
                continue;
            }
            if (matches[0]->option == TLong::Length) {
                // The text is only kept here. A bad length is therefore reported after the pass,
                // behind any mistake found during it, whereas a bad algorithm name stops the pass
                // where it stands.
                if (equals == std::string::npos) {
                    lengthNext = true;
                } else {
                    length = argument.substr(equals + 1);
                }
                continue;
            }
            if (matches[0]->option == TLong::Algorithm) {
                if (equals == std::string::npos) {
                    algorithmNext = true;
                } else if (!takeAlgorithm(argument.substr(equals + 1))) {
                    return TParsed::Wrong;
                }
                continue;
            }
            // The options that take a value have all left the loop body by now, so an '=' here is
            // a mistake. The message gives the full name even if a prefix was typed: "--qui=1" is
            // told as '--quiet'.
            if (equals != std::string::npos) {
                message =
                    std::string("option '--") + matches[0]->name + "' doesn't allow an argument";
                return TParsed::Wrong;
            }
            const TParsed parsed = apply(matches[0]->option);
            if (parsed != TParsed::Run) return parsed;
            continue;
        }
        // Letters are applied from left to right until one takes a value: "-casha256" sets the
        // check mode, then 'a' at 2 takes "sha256" from 3 on. In "-ac" the "c" is thus an
        // algorithm's name, not a mode.
        for (std::size_t i = 1; i < argument.size(); ++i) {
            if (argument[i] == 'a') {
                // The rest of the argument is the algorithm, or else the next argument is.
                if (i + 1 == argument.size()) {
                    algorithmNext = true;
                } else if (!takeAlgorithm(argument.substr(i + 1))) {
                    return TParsed::Wrong;
                }
                break;
            }
            if (argument[i] == 'l') {
                if (i + 1 == argument.size()) {
                    lengthNext = true;
                } else {
                    length = argument.substr(i + 1);
                }
                break;
            }
            static constexpr std::pair<char, TLong> Letters[] = {
                {'b', TLong::Binary},    {'c', TLong::Check}, {'p', TLong::Print},
                {'r', TLong::Recursive}, {'t', TLong::Text},  {'w', TLong::Warn},
                {'z', TLong::Zero}};
            const auto* letter =
                std::find_if(std::begin(Letters), std::end(Letters),
                             [&](const auto& known) { return known.first == argument[i]; });
            if (letter == std::end(Letters)) {
                message = std::string("invalid option -- '") + argument[i] + "'";
                return TParsed::Wrong;
            }
            // The result can be dropped because no letter in the table stands for help or version,
            // the two that end the parse.
            apply(letter->second);
        }
    }
    // A value still awaited means that its option ended the arguments, so arguments.back() is that
    // option, and its dashes tell which of getopt's two wordings fits.
    if (algorithmNext) {
        const bool letter = !arguments.back().starts_with("--");
        message = letter ? "option requires an argument -- 'a'"
                         : "option '--algorithm' requires an argument";
        return TParsed::Wrong;
    }
    // The root has no single letter, so one wording is enough.
    if (rootNext) {
        message = "option '--root' requires an argument";
        return TParsed::Wrong;
    }
    if (lengthNext) {
        message = !arguments.back().starts_with("--") ? "option requires an argument -- 'l'"
                                                      : "option '--length' requires an argument";
        return TParsed::Wrong;
    }
    // With the algorithm settled, "-l 256 -a blake2b" and "-a blake2b -l 256" come out the same.
    if (length) {
        message = TakeLength(*length, options);
        if (!message.empty()) return TParsed::Wrong;
    }
    const bool tree = options.mode == TMode::Audit || options.mode == TMode::Update;
    // Names one option for the messages below, by this fixed order and not by the order typed:
    // "--strict --quiet" complains of --quiet. It is null when none of them was given.
    const char* onlyWhenChecking = options.ignoreMissing                     ? "--ignore-missing"
                                   : options.verbosity == TVerbosity::Quiet  ? "--quiet"
                                   : options.verbosity == TVerbosity::Status ? "--status"
                                   : options.verbosity == TVerbosity::Warn   ? "--warn"
                                   : options.strict                          ? "--strict"
                                                                             : nullptr;
    // What md5sum refuses once every option is in, in the order it looks; then this program's own.
    if (options.modeTwice) {
        message = "give only one of -c, -p, --audit and --update";
    } else if (options.mode == TMode::Check || tree) {
        // The first rule that fits gives the message, so order matters: --tag also sets binary and
        // must be tested before it. The test of binary asks whether the optional holds anything,
        // so --text is refused as well as --binary.
        if (options.zero)
            message = "the --zero option is not supported when verifying checksums";
        else if (options.tag)
            message = "the --tag option is meaningless when verifying checksums";
        else if (options.binary)
            message = "the --binary and --text options are meaningless when verifying checksums";
        else if (options.mode == TMode::Check && options.recursive)
            message = "the --recursive option is meaningful only with -p, --audit and --update";
        else if (options.mode == TMode::Audit && options.ignoreMissing)
            message = "the --ignore-missing option is meaningless in an audit";
        else if (options.mode == TMode::Update && onlyWhenChecking)
            message =
                std::string("the ") + onlyWhenChecking + " option is meaningless in an update";
        else if (options.mode == TMode::Update && options.checkFiles.size() != 1)
            message = "--update takes one check file";
        else if (options.mode == TMode::Audit && options.checkFiles.empty())
            message = "--audit takes the check files to audit against";
    } else if (onlyWhenChecking) {
        message = std::string("the ") + onlyWhenChecking +
                  " option is meaningful only when verifying checksums";
    } else if (options.mode == TMode::Print) {
        // An optional without a value does not equal false, so this refuses --tag where --text
        // came after it, and not where neither -b nor -t was given.
        if (options.tag && options.binary == false) message = "--tag does not support --text mode";
    } else {
        // md5sum would print digests here; this program asks for -p, since its bare arguments
        // are for the window.
        message = "nothing to do: give -c to check files, or -p to print their digests";
    }
    // This looks at --root only where nothing else was wrong, so an earlier complaint is not
    // overwritten.
    if (message.empty() && options.root && !tree) {
        message = "the --root option is meaningful only with --audit and --update";
    }
    return message.empty() ? TParsed::Run : TParsed::Wrong;
}

// One argument with a leading dash is enough to choose the command line, "-" and "--" included; no
// arguments at all mean the window.
bool IsWindowStart(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The value is skipped unseen, even if it begins with a dash. A "-platform" that comes
        // last has no value and falls through to the dash test, which sends it to the command
        // line.
        if (arguments[i] == "-platform" && i + 1 < arguments.size()) {
            ++i;
        } else if (arguments[i].starts_with('-')) {
            return false;
        }
    }
    return true;
}

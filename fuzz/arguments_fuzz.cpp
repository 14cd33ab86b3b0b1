// The command line's options over any arguments (the input, cut at each NUL byte, which no
// argument can hold). Beyond not crashing: a refusal, and only a refusal, says what is wrong;
// whatever runs has a mode; and the options of a run, written back as arguments, are taken the
// same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Arguments.h"
#include "FuzzSupport.h"

namespace {

std::vector<std::string> ArgumentsOf(std::string_view bytes) {
    std::vector<std::string> arguments;
    for (;;) {
        const std::size_t end = bytes.find('\0');
        arguments.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos) return arguments;
        bytes.remove_prefix(end + 1);
    }
}

std::vector<std::string> ArgumentsFor(const TOptions& options) {
    std::vector<std::string> arguments;
    switch (options.mode) {
        case TMode::Check: arguments.emplace_back("--check"); break;
        case TMode::Print: arguments.emplace_back("--print"); break;
        case TMode::Audit: arguments.emplace_back("--audit"); break;
        case TMode::Update: arguments.emplace_back("--update"); break;
        case TMode::None: break;
    }
    // --tag counts as -b, so the last of them stands after it.
    if (options.tag) arguments.emplace_back("--tag");
    if (options.binary) arguments.emplace_back(*options.binary ? "--binary" : "--text");
    if (options.zero) arguments.emplace_back("--zero");
    if (options.recursive) arguments.emplace_back("--recursive");
    if (options.root) arguments.push_back("--root=" + *options.root);
    if (options.ignoreMissing) arguments.emplace_back("--ignore-missing");
    if (options.strict) arguments.emplace_back("--strict");
    switch (options.verbosity) {
        case TVerbosity::Status: arguments.emplace_back("--status"); break;
        case TVerbosity::Quiet: arguments.emplace_back("--quiet"); break;
        case TVerbosity::Warn: arguments.emplace_back("--warn"); break;
        case TVerbosity::Normal: break;
    }
    if (options.algorithm) {
        // A length of BLAKE2b's family is -a blake2b with -l.
        const TAlgorithmFacts& facts = FactsOf(*options.algorithm);
        arguments.push_back("--algorithm=" + std::string(FactsOf(facts.family).cksumName));
        if (facts.family != facts.algorithm)
            arguments.push_back("--length=" + std::to_string(facts.hexDigits * 4));
    }
    arguments.emplace_back("--");
    arguments.insert(arguments.end(), options.checkFiles.begin(), options.checkFiles.end());
    return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TOptions options;
    std::string message;
    const TParsed parsed = ParseArguments(
        ArgumentsOf(std::string_view(reinterpret_cast<const char*>(data), size)), options, message);
    Require((parsed == TParsed::Wrong) == !message.empty(), "a refusal says what is wrong");
    if (parsed != TParsed::Run) return 0;
    Require(options.mode != TMode::None, "whatever runs has a mode");

    TOptions again;
    Require(ParseArguments(ArgumentsFor(options), again, message) == TParsed::Run,
            "a run's options written back run");
    Require(again.mode == options.mode && again.tag == options.tag &&
                again.binary == options.binary && again.zero == options.zero &&
                again.recursive == options.recursive && again.root == options.root &&
                again.ignoreMissing == options.ignoreMissing &&
                again.strict == options.strict && again.verbosity == options.verbosity &&
                again.algorithm == options.algorithm && again.checkFiles == options.checkFiles,
            "a run's options written back are taken the same");
    return 0;
}

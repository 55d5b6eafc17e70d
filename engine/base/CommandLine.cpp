/*
 * Turns registered options into a getopt_long table, scans the arguments with it and runs each
 * option's callback as it is met. flag and option only append entries; parse rebuilds the table
 * from them on each call, using an entry's position plus 256 as the value getopt returns, which
 * leads straight back to the entry. The table points into the names stored in the entries, so a
 * callback must not register further options during a parse. The first refusal ends the scan with
 * its message in error_, and callbacks run before it keep their effect.
 */
#include "engine/base/CommandLine.h"

#include <getopt.h>

#include <algorithm>

namespace eng {

namespace {

constexpr int kHelp = 'h';
constexpr int kVersion = 1;
// Starts above every character value, so a returned entry value cannot be mistaken for a short
// option letter, ':' or '?'.
constexpr int kFirstEntry = 256;  // getopt's value for entry i is kFirstEntry + i
constexpr std::size_t kHelpColumn = 22;

}  // namespace

CommandLine::CommandLine(std::string program, std::string version)
    : program_(std::move(program)), version_(std::move(version)) {}

void CommandLine::flag(const std::string& name, const std::string& help,
                       std::function<void()> set) {
    // Only set is filled here and only apply in option; parse tells the two kinds apart by testing
    // set, so a flag needs a callable one.
    entries_.push_back({name, "", help, std::move(set), nullptr});
}

void CommandLine::option(const std::string& name, const std::string& valueName,
                         const std::string& help, Apply apply) {
    entries_.push_back({name, valueName, help, nullptr, std::move(apply)});
}

CommandLine::Result CommandLine::parse(const std::vector<std::string>& args) {
    // Drops the message of an earlier refused parse, so error() is empty after a good one.
    error_.clear();
    std::vector<::option> longOptions;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        longOptions.push_back({e.name.c_str(),
                               e.valueName.empty() ? no_argument : required_argument, nullptr,
                               kFirstEntry + static_cast<int>(i)});
    }
    longOptions.push_back({"help", no_argument, nullptr, kHelp});
    longOptions.push_back({"version", no_argument, nullptr, kVersion});
    // getopt_long finds the end of the table by this all-zero row.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt may reorder argv; it works on copies.
    std::vector<std::string> words{program_};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once words is complete, since growing the vector would move the
    // strings they point into.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    const auto refuse = [this](std::string message) {
        error_ = std::move(message);
        return Result::Refused;
    };
    const auto nameOf = [this](int value) {
        // With three entries registered, value 258 gives entries_[2].
        return value >= kFirstEntry ? "--" + entries_[std::size_t(value - kFirstEntry)].name
                                    : std::string("--help");
    };
    bool help = false;
    bool version = false;
    optind = 0;  // a full restart of getopt's scan, also after an earlier parse
    opterr = 0;  // refusals are reported here, as one line
    // "+": stop at the first word that is not an option; ":": a missing value is ':'.
    for (;;) {
        int index = -1;
        // getopt_long also accepts an unambiguous beginning of a long name, so messages built from
        // the entry show the full name.
        const int c = getopt_long(argc, argv.data(), "+:h", longOptions.data(), &index);
        if (c == -1) break;
        if (c == ':') return refuse(nameOf(optopt) + " needs a value (see --help)");
        if (c == '?') {
            // getopt reports '?' both for a value given to an option that takes none, with that
            // option's value in optopt, and for an unknown option.
            if (optopt >= kFirstEntry || optopt == kHelp || optopt == kVersion)
                return refuse((optopt == kVersion ? std::string("--version") : nameOf(optopt)) +
                              " takes no value (see --help)");
            // An unknown letter is in optopt; for an unknown long option optopt is 0 and optind
            // has already passed the word. "--foo=3" is then cut at '=' and reported as "--foo".
            const std::string word =
                optopt ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
            return refuse("unknown option '" + word.substr(0, word.find('=')) + "' (see --help)");
        }
        if (c == kHelp) {
            // Only noted, so the rest of the line is still checked: a bad option after --help is
            // refused. When both are given, help wins over version.
            help = true;
            continue;
        }
        if (c == kVersion) {
            version = true;
            continue;
        }
        const Entry& e = entries_[std::size_t(c - kFirstEntry)];
        if (e.set) {
            e.set();
            continue;
        }
        const std::string value = optarg ? optarg : "";
        if (const std::string wrong = e.apply(value); !wrong.empty())
            return refuse("--" + e.name + " '" + value + "': " + wrong);
    }
    // The scan stopped early, at a plain word or after "--". The "+" mode leaves argv in order, so
    // optind is also the index into words.
    if (optind < argc)
        return refuse("unexpected argument '" + words[std::size_t(optind)] + "' (see --help)");
    if (help) return Result::Help;
    if (version) return Result::Version;
    return Result::Run;
}

std::string CommandLine::usage() const {
    std::string out = "usage: " + program_ + " [options]\n";
    // A head too long for its column gets a line of its own.
    const auto add = [&out](const std::string& head, const std::string& help) {
        std::string lead = "  " + head;
        // The head needs at least one space before the help text: with the two-space indent, 19
        // characters still fit in the column and 20 do not.
        if (lead.size() + 1 > kHelpColumn) {
            out += lead + "\n";
            lead.clear();
        }
        std::size_t start = 0;
        // "<=" lets an empty help text still print its head. For "a\nb" start goes 0, 2, 4 and the
        // loop ends after two lines.
        while (start <= help.size()) {
            const std::size_t end = std::min(help.find('\n', start), help.size());
            // Pads the head on the first pass; afterwards lead is empty, so this makes the blank
            // indent of a continuation line.
            lead.resize(kHelpColumn, ' ');
            out += lead + help.substr(start, end - start) + "\n";
            lead.clear();
            start = end + 1;
        }
    };
    for (const Entry& e : entries_)
        add("--" + e.name + (e.valueName.empty() ? "" : " " + e.valueName), e.help);
    add("--version", "the program's version");
    add("--help, -h", "this list");
    return out + notes_;
}

std::string CommandLine::versionText() const {
    return program_ + " " + version_ + "\n";
}

}  // namespace eng

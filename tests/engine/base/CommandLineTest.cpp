/*
 * Checks a command-line parser from both sides: what its handlers receive and what the caller gets
 * back. makeLine registers handlers that write into a Seen, so a test can compare the stored
 * values and the order of the calls with the arguments given. The parser answers with a Result,
 * plus an error text on refusal. A handler takes part in that by returning a message, where an
 * empty string means the value was accepted.
 */
#include "engine/base/CommandLine.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// Filled in by the handlers. The order list tells apart runs that end with equal values but called
// the handlers in a different sequence.
struct Seen {
    bool loud = false;
    int count = 0;
    std::string name;
    std::vector<std::string> order;
};

// The handlers keep a reference to seen, so it must outlive the returned CommandLine, even though
// that object is handed back by value.
CommandLine makeLine(Seen& seen) {
    CommandLine line("prog", "1.2.3");
    line.flag("loud", "speak up", [&seen] {
        seen.loud = true;
        seen.order.push_back("loud");
    });
    line.option("count", "N", "how many\nsecond line", [&seen](const std::string& v) {
        // Noted before the value is checked, so a refused count shows up in the order list too.
        seen.order.push_back("count");
        // The digit check must come before std::stoi, which throws on empty text and would read
        // "3x" as 3. A sign is refused as well, so "-1" never reaches the conversion.
        if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos)
            return std::string("expected a whole number");
        seen.count = std::stoi(v);
        return std::string();
    });
    line.option("name", "TEXT", "a name", [&seen](const std::string& v) {
        seen.name = v;
        seen.order.push_back("name");
        return std::string();
    });
    // The value hint is long on purpose: "  --colour red|green|blue" takes 25 characters and the
    // help texts start after 22, so usage() has to move this help to its own line.
    line.option("colour", "red|green|blue", "a colour", [](const std::string&) { return ""; });
    line.setNotes("Exit codes: 0 fine.\n");
    return line;
}

TEST(CommandLine, AppliesOptionsInTheOrderGivenInEitherValueForm) {
    Seen seen;
    CommandLine line = makeLine(seen);
    EXPECT_EQ(line.parse({"--count", "3", "--loud", "--name=bus 1"}), CommandLine::Result::Run);
    EXPECT_TRUE(seen.loud);
    EXPECT_EQ(seen.count, 3);
    EXPECT_EQ(seen.name, "bus 1");
    EXPECT_EQ(seen.order, (std::vector<std::string>{"count", "loud", "name"}));
    EXPECT_EQ(line.error(), "");
    Seen none;
    // An empty argument list is a normal run and calls no handler.
    EXPECT_EQ(makeLine(none).parse({}), CommandLine::Result::Run);
    EXPECT_FALSE(none.loud);
}

TEST(CommandLine, RefusesWithOneLineNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Two kinds of message meet here. Errors the parser finds itself end in "(see --help)", while
    // a handler's text follows the option and its quoted value. "--count" at the end has no value
    // at all, but "--count=" has an empty one, which does reach the handler.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"--bogus=1"}, "unknown option '--bogus' (see --help)"},
        {{"-x"}, "unknown option '-x' (see --help)"},
        {{"--count"}, "--count needs a value (see --help)"},
        {{"--count", "many"}, "--count 'many': expected a whole number"},
        {{"--count="}, "--count '': expected a whole number"},
        {{"--loud=yes"}, "--loud takes no value (see --help)"},
        {{"--version=2"}, "--version takes no value (see --help)"},
        {{"stray"}, "unexpected argument 'stray' (see --help)"},
        {{"--loud", "--", "stray"}, "unexpected argument 'stray' (see --help)"},
    };
    for (const Case& c : cases) {
        // A new Seen and parser for each case keep an earlier error or value from passing for the
        // current one.
        Seen seen;
        CommandLine line = makeLine(seen);
        EXPECT_EQ(line.parse(c.args), CommandLine::Result::Refused) << c.error;
        EXPECT_EQ(line.error(), c.error);
    }
}

TEST(CommandLine, HelpAndVersionAnswerAfterTheOptionsAreRead) {
    Seen seen;
    CommandLine line = makeLine(seen);
    EXPECT_EQ(line.parse({"--loud", "--help"}), CommandLine::Result::Help);
    // The same parser is used again, so each answer must come from the latest arguments and not
    // from the parse before.
    EXPECT_EQ(line.parse({"-h"}), CommandLine::Result::Help);
    EXPECT_EQ(line.parse({"--version"}), CommandLine::Result::Version);
    // A bad option still wins over the question: the program says what is wrong.
    EXPECT_EQ(line.parse({"--help", "--count", "x"}), CommandLine::Result::Refused);
    EXPECT_EQ(line.versionText(), "prog 1.2.3\n");
    EXPECT_EQ(line.usage(),
              "usage: prog [options]\n"
              "  --loud              speak up\n"
              "  --count N           how many\n"
              "                      second line\n"
              "  --name TEXT         a name\n"
              "  --colour red|green|blue\n"
              "                      a colour\n"
              "  --version           the program's version\n"
              "  --help, -h          this list\n"
              "Exit codes: 0 fine.\n");
}

}  // namespace
}  // namespace eng

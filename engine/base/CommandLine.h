// A program's command line, read with getopt_long: long options (--name, --name VALUE,
// --name=VALUE) registered with one help text each, and --help (-h) and --version for every
// program. Each value is checked by its option's own function; every refusal is one line
// naming the option and what was expected. Depends on nothing. Main thread only: getopt
// keeps its state in globals.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

class CommandLine {
  public:
    // Takes the value; returns "" when it is good, else what was expected ("expected ...").
    using Apply = std::function<std::string(const std::string& value)>;
    enum class Result { Run, Help, Version, Refused };

    CommandLine(std::string program, std::string version);

    // An option without a value; set runs when it is given.
    void flag(const std::string& name, const std::string& help, std::function<void()> set);
    // An option with a value, shown as valueName in the usage text.
    void option(const std::string& name, const std::string& valueName, const std::string& help,
                Apply apply);
    // Text after the list of options (exit codes, keys); ends with a newline.
    void setNotes(std::string notes) { notes_ = std::move(notes); }

    // args: the arguments after the program name. Options are applied in the order given.
    Result parse(const std::vector<std::string>& args);
    // One line, when parse refused.
    const std::string& error() const { return error_; }
    // "usage: PROGRAM [options]", one entry per option (help texts wrapped at their "\n"),
    // then the notes.
    std::string usage() const;
    // "PROGRAM VERSION\n".
    std::string versionText() const;

  private:
    struct Entry {
        std::string name;
        std::string valueName;  // empty for a flag
        std::string help;
        std::function<void()> set;
        Apply apply;
    };

    std::string program_;
    std::string version_;
    std::string notes_;
    std::vector<Entry> entries_;
    std::string error_;
};

}  // namespace eng

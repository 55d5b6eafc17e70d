// The init answer read as a stream (a SAX reader over the answer's bytes), keeping only what
// the game uses: the scalar members it knows of the answer and of its objects, and the
// first entries of its two lists. Nesting deeper than the limit ends the reading; entries
// past the cap are counted and skipped as they are read, so the memory taken stays the same
// for an answer of any length. Depends on rapidjson. Any one thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Outside InitAnswer, so that they are complete where InitAnswer's optionals are made.
namespace initanswer {

// One member's value as the game reads it: a key of another type reads as absent.
struct Field {
    enum class Kind { Null, Int, Number, String, Other } kind = Kind::Null;
    double number = 0.0;  // Int and Number
    int integer = 0;      // Int
    std::string text;     // String
};
// The members of one object whose names the game knows (the first of each name wins),
// each under the number of its name.
struct Fields {
    std::size_t members = 0;  // every member, known or not
    std::vector<std::pair<int, Field>> values;

    const Field* find(int key) const;

    int readInt(const char* key) const;
    double readNumber(const char* key) const;
    std::string readText(const char* key, const std::string& fallback = "") const;
    // Present and not JSON null.
    bool has(const char* key) const;
};
struct List {
    std::vector<Fields> entries;  // the first ones; a non-object entry has no members
    std::size_t listed = 0;       // every entry
};

}  // namespace initanswer

struct InitAnswer {
    using Field = initanswer::Field;
    using Fields = initanswer::Fields;
    using List = initanswer::List;

    Fields top;
    std::optional<Fields> status;   // "status_info", when an object
    std::optional<Fields> youtube;  // "youtube_info", when an object
    std::optional<Fields> more;     // "more_info", when an object
    std::optional<List> events;     // "event_info", when an array
    std::optional<List> popups;     // "popup_list", when an array

    enum class Outcome { Read, NotAnObject, TooDeep };
    // Reads length bytes of text (a NUL ends it). Nothing of `out` is to be used unless the
    // outcome is Read.
    static Outcome read(const char* text, std::size_t length, int maxDepth, std::size_t maxEntries,
                        InitAnswer& out);
};

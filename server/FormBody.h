// Decodes an application/x-www-form-urlencoded request body into its fields, in order.
// Percent escapes are decoded and "+" reads as a space; a malformed escape is kept as
// written, so any byte sequence decodes without failing. Depends on nothing.
// Pure functions: any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devserver {

struct FormField {
    std::string key;
    std::string value;
    bool operator==(const FormField&) const = default;
};

class FormBody {
  public:
    // Every "&"-separated piece becomes one field, split at its first "="; a piece without
    // "=" is a key with an empty value; empty pieces are skipped. Duplicate keys are kept.
    static std::vector<FormField> parse(std::string_view body);
    static std::string percentDecode(std::string_view text);
};

}  // namespace devserver

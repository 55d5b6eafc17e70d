// The server's content: a JSON file holding the init-data answer's sections, the service
// knobs (status, version code) and optional per-language replacements of sections. Checked
// in full when loaded, so a wrong type or an unknown key fails at start-up with its path.
// Depends on rapidjson (inside the .cpp only). Immutable once loaded: any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/ConfigError.h"

namespace devserver {

class ServerConfig {
  public:
    // origin names the source in error messages (usually the file path).
    // Both throw ConfigError.
    static ServerConfig parse(std::string_view json, const std::string& origin);
    static ServerConfig load(const std::string& path);

    // The init-data answer: the configured sections in the order the game applies them, with
    // "time" = nowMs and every "${BASE}" in a text replaced by baseUrl. language ("korean" or
    // "english", as the request's "language" field) picks per-language sections where given.
    std::string initAnswer(std::string_view baseUrl, std::int64_t nowMs,
                           std::string_view language) const;

  private:
    struct Content;
    explicit ServerConfig(std::shared_ptr<const Content> content);
    std::shared_ptr<const Content> content_;
};

}  // namespace devserver

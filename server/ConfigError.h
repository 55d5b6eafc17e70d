// The error of a configuration that cannot be used; what() names the source and the
// offending key, ready to print. Depends on nothing. Any thread.
#pragma once

#include <stdexcept>

namespace devserver {

class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace devserver

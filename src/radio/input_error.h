#pragma once
// A signal source that cannot be used: reported as one line before the machine starts.
#include <stdexcept>
#include <string>

namespace radio {

class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace radio

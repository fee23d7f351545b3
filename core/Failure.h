#pragma once

#include <stdexcept>
#include <string>

namespace velmo {

// A failure that ends the command in which it happens. Its what() is the
// message shown in the program's error box (UTF-8).
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

} // namespace velmo

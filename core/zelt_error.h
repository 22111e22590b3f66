#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// The one error type of the conversion core: it carries the message a user sees.
class ZeltError : public std::runtime_error {
  public:
    explicit ZeltError(const std::string& message) : std::runtime_error(message) {}
};

// The error display's rule: a full stop is appended when the message is not empty and its
// last character's code is above that of '.', so "abc" gets one and "abc)" or "abc " does not.
std::string WithFullStop(std::string_view message);

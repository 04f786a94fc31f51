/** @file The common base of every exception the game raises. */
#pragma once

#include <stdexcept>
#include <string>

/// Every failure travels as an exception derived from this class, carrying the game's message.
class EGameError : public std::runtime_error {
public:
    explicit EGameError(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

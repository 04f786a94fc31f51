/** @file The common base of every exception the game raises. */
#pragma once

#include <stdexcept>
#include <string>

/// Every failure travels as an exception derived from this class, carrying the game's message.
class EGameError : public std::runtime_error {
public:
    explicit EGameError(const std::string& message) : std::runtime_error(message), FMessage(message) {}
    std::string Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }
    /// Appends where the failure happened (a file, a level and its line) to the fixed message, so that
    /// whoever catches the error further up can rethrow it with `throw;` and keep its class.
    void AddContext(const std::string& where) { FMessage += where; }

private:
    std::string FMessage;
};

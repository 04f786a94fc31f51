/** @file Floating-point std::from_chars / std::to_chars, with a C library stand-in where the C++
 *  library has only the integer forms (the browser build's libc++). */
#pragma once

#include <charconv>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace floatchars {

#if defined(__cpp_lib_to_chars)

inline std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                        std::chars_format format = std::chars_format::general) {
    return std::from_chars(first, last, value, format);
}

inline std::to_chars_result ToCharsFixed(char* first, char* last, double value, int decimals) {
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
}

#else

// strtod in the "C" locale (the only one there), held to from_chars's grammar: no leading blanks,
// no '+', no hexadecimal.
inline std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                        std::chars_format = std::chars_format::general) {
    std::string text(first, last);
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits || std::isspace(static_cast<unsigned char>(text[digits])) ||
        text[digits] == '+' || text[digits] == '-')
        return {first, std::errc::invalid_argument};
    if (text.size() > digits + 1 && text[digits] == '0' &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        text.resize(digits + 1);
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE)
        return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

inline std::to_chars_result ToCharsFixed(char* first, char* last, double value, int decimals) {
    const int n = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*f", decimals, value);
    if (n < 0 || n >= last - first)
        return {last, std::errc::value_too_large};
    return {first + n, std::errc()};
}

#endif

} // namespace floatchars

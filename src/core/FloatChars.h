/** @file Floating-point std::from_chars / std::to_chars, with a C library stand-in where the C++
 *  library has only the integer forms (the browser build's libc++). */
#pragma once

#include <charconv>
#include <system_error>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace floatchars {

/// The stand-ins, built everywhere so that the tests hold them to the C++ library's results.
namespace clib {

// strtod in the "C" locale (the only one where it is used), held to from_chars's grammar: no
// leading blanks, no '+', no hexadecimal.
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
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

} // namespace clib

/// std::from_chars with std::chars_format::general.
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, std::chars_format::general);
#else
    return clib::FromChars(first, last, value);
#endif
}

/// std::to_chars with std::chars_format::fixed and the given number of decimals.
inline std::to_chars_result ToCharsFixed(char* first, char* last, double value, int decimals) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
#else
    return clib::ToCharsFixed(first, last, value, decimals);
#endif
}

} // namespace floatchars

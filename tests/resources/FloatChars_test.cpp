// The C library stand-ins for floating-point from_chars/to_chars (the browser build's) give what the
// C++ library gives, text by text.
#include "core/FloatChars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct tParsed {
    std::errc Error;
    std::ptrdiff_t Used;
    double Value;
};

template <typename Parse>
tParsed ParseWith(const std::string& text, Parse parse) {
    double value = -12345.0; // left alone on failure
    const auto [end, ec] = parse(text.data(), text.data() + text.size(), value);
    return {ec, end - text.data(), value};
}

TEST(FloatChars, TheStandInParsesAsFromChars) {
    const char* texts[] = {"0",      "1",     "-1",     "3.25",  "-0.5", ".5",  "5.",     "1e3",
                           "2.5E-2", "1e",    "1e+",    "12abc", "",     "-",   "+1",     " 1",
                           "--1",    "0x10",  "-0x1p3", "inf",   "-inf", "nan", "1e400",  "-1e400",
                           "1,5",    "0.1.2", "007",    "e5",    ".",    "-.",  "1.5e+07"};
    for (const std::string text : texts) {
        const tParsed expected = ParseWith(text, [](const char* f, const char* l, double& v) {
            return std::from_chars(f, l, v, std::chars_format::general);
        });
        const tParsed got = ParseWith(text, floatchars::clib::FromChars);
        EXPECT_EQ(got.Error, expected.Error) << '"' << text << '"';
        EXPECT_EQ(got.Used, expected.Used) << '"' << text << '"';
        if (std::isnan(expected.Value))
            EXPECT_TRUE(std::isnan(got.Value)) << '"' << text << '"';
        else
            EXPECT_EQ(got.Value, expected.Value) << '"' << text << '"';
    }
}

TEST(FloatChars, TheStandInFormatsFixedAsToChars) {
    const double values[] = {0.0, -0.0, 1.0, 0.125, 2.675, -3.14159, 1e15, 123456.789, 0.0005};
    for (const double value : values) {
        for (int decimals : {0, 1, 2, 3, 6}) {
            char want[64], got[64];
            const auto a = std::to_chars(want, want + sizeof want, value, std::chars_format::fixed, decimals);
            const auto b = floatchars::clib::ToCharsFixed(got, got + sizeof got, value, decimals);
            ASSERT_EQ(b.ec, std::errc());
            EXPECT_EQ(std::string(got, b.ptr), std::string(want, a.ptr)) << value << " to " << decimals;
        }
    }
}

} // namespace

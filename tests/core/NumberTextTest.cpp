/*
 * Checks reading and writing of numbers as text against tables of inputs and expected results. The
 * integer and floating-point readers are compared by value and, where a table lists it, by how far
 * the end pointer moved. The last test repeats one read and one write under a locale with a
 * decimal comma; for that it changes the process-wide locale and possibly LOCPATH, and puts both
 * back before checking its results.
 */
#include "core/base/NumberText.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

TEST(NumberText, Int32ReadsLikeA32BitStrtol)
{
    struct Case
    {
        const char* text;
        int base;
        int32_t value;
        // Counts from the start of the text, so blanks and sign are included: "  \t-42 x" gives 3
        // + 3 = 6. Without a digit it is 0, even after a lone "-".
        int consumed;
    };
    // Values out of range stop at the int32_t limits, yet all their digits are consumed. The 0x
    // prefix counts only in base 16 with a hex digit behind it, so "0xg" ends after the 0.
    const Case cases[] = {
        {"12abc", 10, 12, 2},
        {"abc", 10, 0, 0},
        {"", 10, 0, 0},
        {"  \t-42 x", 10, -42, 6},
        {"+7", 10, 7, 2},
        {"-", 10, 0, 0},
        {"2147483647", 10, INT32_MAX, 10},
        {"2147483648", 10, INT32_MAX, 10},
        {"-2147483648", 10, INT32_MIN, 11},
        {"-2147483649", 10, INT32_MIN, 11},
        {"99999999999999999999999", 10, INT32_MAX, 23},
        {"0x1F", 10, 0, 1},
        {"0x1F", 16, 31, 4},
        {"0X1f", 16, 31, 4},
        {"1f", 16, 31, 2},
        {"0xg", 16, 0, 1},
    };
    for (const Case& c : cases)
    {
        const char* end = nullptr;
        EXPECT_EQ(ParseInt32(c.text, &end, c.base), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}

TEST(NumberText, UInt32ReadsLikeA32BitStrtoul)
{
    struct Case
    {
        const char* text;
        int base;
        uint32_t value;
    };
    // A minus negates modulo 2^32, so "-4294967295" gives 1. A magnitude that does not fit gives
    // the maximum whatever its sign, so "-4294967296" is not 0.
    const Case cases[] = {
        {"-1", 10, 0xFFFFFFFFu},
        {"-2", 10, 0xFFFFFFFEu},
        {"4294967295", 10, 0xFFFFFFFFu},
        {"4294967296", 10, 0xFFFFFFFFu},
        {"-4294967296", 10, 0xFFFFFFFFu},
        {"-4294967295", 10, 1u},
        {"0x80000000", 16, 0x80000000u},
        {"FFFFFFFFF", 16, 0xFFFFFFFFu},
        {" 31", 10, 31u},
        {"x", 16, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseUInt32(c.text, nullptr, c.base), c.value) << c.text;
}

TEST(NumberText, DoublesInTheCLocale)
{
    struct Case
    {
        const char* text;
        double value;
        int consumed;
    };
    // Overflow gives a signed infinity and underflow 0, both with the whole text consumed. The
    // words inf and nan are rejected, and "0x1p3" ends after its 0.
    const Case cases[] = {
        {"0.5", 0.5, 3},          {" -1.25e2x", -125.0, 8}, {"+.5", 0.5, 3},       {"1.", 1.0, 2},
        {"abc", 0.0, 0},          {"--1", 0.0, 0},          {"1,5", 1.0, 1},       {"1e400", HUGE_VAL, 5},
        {"-1e400", -HUGE_VAL, 6}, {"1e-400", 0.0, 6},       {"0.000e999", 0.0, 9}, {"inf", 0.0, 0},
        {"-nan", 0.0, 0},         {"0x1p3", 0.0, 1},        {".", 0.0, 0},
    };
    for (const Case& c : cases)
    {
        const char* end = nullptr;
        EXPECT_EQ(ParseDouble(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }

    struct Written
    {
        double value;
        const char* text;
    };
    // At most 15 significant digits are written, which keeps 0.1 from showing its binary rounding
    // error.
    const Written written[] = {
        {1.0, "1"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1e20, "1e+20"},
        {123456789012345678.0, "1.23456789012346e+17"},
    };
    char buffer[64];
    for (const Written& w : written)
    {
        FormatDouble(w.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, w.text);
    }
    // "1.5" needs four bytes with its terminator; the buffer is left empty rather than holding a
    // cut number.
    EXPECT_EQ(FormatDouble(1.5, buffer, 3), 0u); // does not fit
    EXPECT_STREQ(buffer, "");
}

// A desktop locale with a decimal comma must not change how numbers are read or written.
TEST(NumberText, IgnoresTheProcessLocale)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"};
    // Copied into a string because later setlocale calls may overwrite the returned text.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    // A locale compiled into the test's folder, should none be installed; LOCPATH names it meanwhile.
    CTestDir folder;
    const char* oldLocPath = std::getenv("LOCPATH");
    // Copied before setenv can invalidate the pointer; afterwards oldLocPath only tells whether
    // the variable existed.
    const std::string previousLocPath = oldLocPath ? oldLocPath : "";
    for (const char* name : names)
    {
        if (std::setlocale(LC_ALL, name) != nullptr)
        {
            found = name;
            break;
        }
    }
    if (found == nullptr)
    {
        // None installed: compile one.
        std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder.Path("de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
        {
            ::setenv("LOCPATH", folder.Path().c_str(), 1);
            if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr)
                found = "de_DE.UTF-8 (compiled)";
        }
    }
    auto restoreLocPath = [&] {
        if (oldLocPath)
            ::setenv("LOCPATH", previousLocPath.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    };
    if (found == nullptr)
    {
        // A failed setlocale leaves the locale unchanged, so only the environment needs restoring
        // here.
        restoreLocPath();
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    char probe[16];
    // Proves that the C library now prints a comma; otherwise the other checks would pass without
    // testing anything.
    std::snprintf(probe, sizeof probe, "%.2f", 0.25);
    double value = ParseDouble("0.5");
    char buffer[32];
    FormatDouble(0.25, buffer, sizeof buffer);
    std::setlocale(LC_ALL, previous.c_str());
    restoreLocPath();
    EXPECT_STREQ(probe, "0,25") << "the locale is not in effect";
    EXPECT_EQ(value, 0.5) << found;
    EXPECT_STREQ(buffer, "0.25") << found;
}

/*
 * Converts between 8-bit text and numbers. The two integer parsers share ScanInteger, which
 * gathers sign, magnitude and end position in 64 bits, and each then fits the result to its own
 * 32-bit range. ParseDouble handles spaces and sign itself, leaves the digits to std::from_chars,
 * and asks IsOverflow which way an out-of-range value went. When no number is found, the parsers
 * return 0 and set the end pointer to the start of the text.
 */
#include "core/base/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Larger than either base, so the digit loop stops at the terminator and at punctuation
    // without a separate test.
    return 99;
}

struct ScannedInteger
{
    bool negative = false;
    bool digits = false;
    uint64_t magnitude = 0; // saturates at UINT64_MAX
    const char* end = nullptr;
};

ScannedInteger ScanInteger(const char* text, int base)
{
    ScannedInteger r;
    r.end = text;
    if (text == nullptr || (base != 10 && base != 16))
        return r;
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    if (*p == '+' || *p == '-')
    {
        r.negative = *p == '-';
        ++p;
    }
    // The prefix is skipped only when a hex digit follows it. "0x1F" gives 31, while "0xg" reads
    // just the 0 and ends at the x.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16)
        p += 2;
    for (; DigitValue(*p) < base; ++p)
    {
        unsigned d = (unsigned)DigitValue(*p);
        // Tests before multiplying, so the magnitude never wraps. Once it is at UINT64_MAX this
        // stays true for every further digit, and the loop still moves the end past them all.
        if (r.magnitude > (UINT64_MAX - d) / (unsigned)base)
            r.magnitude = UINT64_MAX;
        else
            r.magnitude = r.magnitude * (unsigned)base + d;
        r.digits = true;
    }
    if (r.digits)
        r.end = p;
    return r;
}

// Whether an out-of-range decimal text is too large (rather than too small).
bool IsOverflow(const char* begin, const char* end)
{
    int64_t intDigits = 0; // integer digits from the first non-zero one on
    int64_t fracZeros = 0; // zeros after the point before the first non-zero digit
    bool point = false;
    bool found = false;
    const char* p = begin;
    for (; p < end && *p != 'e' && *p != 'E'; ++p)
    {
        if (*p == '.')
        {
            point = true;
        }
        else if (!point)
        {
            found = found || *p != '0';
            if (found)
                ++intDigits;
        }
        else if (!found)
        {
            found = *p != '0';
            if (!found)
                ++fracZeros;
        }
    }
    if (!found)
        return false;
    // The power of ten of the first non-zero digit: 2 for "123", -3 for "0.001". Adding the
    // written exponent gives the size of the number, so "0.001e400" yields 397 and counts as too
    // large, while "123e-400" yields -398 and does not.
    int64_t order = intDigits > 0 ? intDigits - 1 : -(fracZeros + 1);
    int64_t exponent = 0;
    if (p < end)
    {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
        {
            // Stops the exponent from growing past ten digits, which keeps it within int64_t; its
            // sign and rough size are enough here.
            if (exponent < 1000000000)
                exponent = exponent * 10 + (*p - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    return order + exponent > 0;
}
} // namespace

int32_t ParseInt32(const char* text, const char** end, int base)
{
    ScannedInteger r = ScanInteger(text, base);
    if (end != nullptr)
        *end = r.end;
    // The negative side reaches one further, to 0x80000000. Negating in 64 bits lets "-2147483648"
    // through exactly.
    if (r.negative)
        return r.magnitude > 0x80000000u ? INT32_MIN : (int32_t)(0 - (int64_t)r.magnitude);
    return r.magnitude > 0x7FFFFFFFu ? INT32_MAX : (int32_t)r.magnitude;
}

uint32_t ParseUInt32(const char* text, const char** end, int base)
{
    ScannedInteger r = ScanInteger(text, base);
    if (end != nullptr)
        *end = r.end;
    // The clamp comes before the sign: "-1" wraps to 0xFFFFFFFF, and "-4294967296" is clamped to
    // the same value instead of wrapping to 0.
    if (r.magnitude > 0xFFFFFFFFu)
        return 0xFFFFFFFFu;
    uint32_t value = (uint32_t)r.magnitude;
    return r.negative ? 0u - value : value;
}

double ParseDouble(const char* text, const char** end)
{
    if (end != nullptr)
        *end = text;
    if (text == nullptr)
        return 0.0;
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are consumed first.
    // The sign is applied at the end, which also makes "-0" a negative zero.
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // Digits only: no inf or nan, and no hexadecimal form.
    bool digit = (*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9');
    if (!digit)
        return 0.0;
    const char* last = p + std::strlen(p);
    double value = 0.0;
    std::from_chars_result r = std::from_chars(p, last, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return 0.0;
    // from_chars leaves value untouched when out of range but still sets ptr past the number,
    // which gives IsOverflow the span to examine.
    if (r.ec == std::errc::result_out_of_range)
        value = IsOverflow(p, r.ptr) ? HUGE_VAL : 0.0;
    if (end != nullptr)
        *end = r.ptr;
    return negative ? -value : value;
}

size_t FormatDouble(double value, char* out, size_t size, int digits)
{
    if (out == nullptr || size == 0)
        return 0;
    // One byte is held back for the terminator, which to_chars does not write. With 3 digits
    // 1234.5 becomes "1.23e+03", so size must be at least 9; anything smaller gives an empty text
    // and 0.
    std::to_chars_result r = std::to_chars(out, out + size - 1, value, std::chars_format::general, digits);
    if (r.ec != std::errc())
    {
        out[0] = 0;
        return 0;
    }
    *r.ptr = 0;
    return (size_t)(r.ptr - out);
}

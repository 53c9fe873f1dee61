// Number text in the C locale, with the rules of a 32-bit runtime: integers are read like strtol and
// strtoul on a 32-bit long, whatever the process locale is.
#pragma once

#include <cstddef>
#include <cstdint>

// Like a 32-bit strtol: leading white space, an optional sign, then digits of the base (10 or 16; base 16
// takes an optional "0x" or "0X"). Saturates at INT32_MIN / INT32_MAX. *end (when given) receives where
// reading stopped, or text when there were no digits.
int32_t ParseInt32(const char* text, const char** end = nullptr, int base = 10);
// Like a 32-bit strtoul: a negative number wraps modulo 2^32 ("-1" gives 0xFFFFFFFF); a magnitude above
// 0xFFFFFFFF gives 0xFFFFFFFF.
uint32_t ParseUInt32(const char* text, const char** end = nullptr, int base = 10);
// Like strtod in the C locale, decimal only: leading white space, an optional sign, digits with an
// optional point and exponent (no inf, nan or hexadecimal form). Out of range gives +-HUGE_VAL or 0.
double ParseDouble(const char* text, const char** end = nullptr);

// Writes value with the given significant digits as "%.*g" writes it in the C locale; returns the length,
// or 0 when the buffer is too small (out is then an empty text when size > 0).
size_t FormatDouble(double value, char* out, size_t size, int digits = 15);

// Escaped text fields of the small text files the platform layer keeps (registry, window records).
#pragma once

#include "platform/Types.h"

#include <string>
#include <string_view>

// Writes the bytes of text with %XX in place of control characters, DEL, '%', '"', '[' and ']';
// everything else (UTF-8 included) stays as it is.
std::string SysEscapeText(std::string_view text);
// Reverses SysEscapeText. False for a '%' that is not followed by two hex digits.
bool SysUnescapeText(std::string_view text, std::string* result);

// Reads a field "..." (escaped) at the start of *rest and advances *rest past it.
// False when *rest does not start with a whole, valid field.
bool SysReadQuoted(std::string_view* rest, std::string* result);
// Writes "..." with the text escaped.
std::string SysQuote(std::string_view text);

// The value of a hex digit (either case), or -1.
int SysHexDigit(char c);
// A whole decimal number from 0 to 4294967295: digits only, without sign, space or anything after them.
bool SysParseDecimalDword(const char* text, DWORD* value);

// ASCII letters in lower case; other bytes as they are (so UTF-8 text keeps its meaning).
std::string SysFoldAscii(std::string_view text);

// The system's 8-bit code page: Windows-1251 (ASCII in the lower half, Cyrillic in the upper half).
#pragma once

#include "platform/Types.h"

#include <cstddef>

// The wide character of an 8-bit code.
WCHAR AnsiToWideChar(unsigned char code);
// The 8-bit code of a wide character; '?' when the code page has none.
char WideToAnsiChar(WCHAR ch);

// Converts up to count codes (stopping after a NUL), one wide character per byte; returns the number
// of characters written.
size_t AnsiToWide(const char* text, size_t count, WCHAR* out);
// Converts up to count characters (stopping after a NUL), one byte per character; returns the number
// of bytes written.
size_t WideToAnsi(const WCHAR* text, size_t count, char* out);

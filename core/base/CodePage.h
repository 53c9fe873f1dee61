// The system's 8-bit code page: Windows-1251 (ASCII in the lower half, Cyrillic in the upper half).
#pragma once

#include "platform/Types.h"

#include <cstddef>

// The wide character of an 8-bit code.
WCHAR AnsiToWideChar(unsigned char code);
// The 8-bit code of a wide character; '?' when the code page has none.
char WideToAnsiChar(WCHAR ch);
// Whether the code page has a code of its own for the character.
bool CodePageHas(WCHAR ch);

// Letters of the Latin, Greek and Cyrillic scripts, whatever the locale.
bool IsLetterChar(WCHAR ch);
// The plain letter of a Latin letter with marks: one whose canonical decomposition is an ASCII letter and
// marks (é as e, Ș as S, ễ as e, ǎ as a), and the few stroked or dotless ones (ł as l, ø as o, đ as d, ı
// as i); 0 for every other character: the letters of their own (ß, æ, ð, þ, œ, ŋ), those of other
// scripts, whatever they decompose to (ӑ), and the marks themselves.
WCHAR PlainLatinLetter(WCHAR ch);
// The character as the code page keeps it: itself when the code page has it, else its plain Latin
// letter; 0 when neither.
WCHAR CodePageChar(WCHAR ch);

// Converts up to count codes (stopping after a NUL), one wide character per byte; returns the number
// of characters written.
size_t AnsiToWide(const char* text, size_t count, WCHAR* out);
// Converts up to count characters (stopping after a NUL), one byte per character; returns the number
// of bytes written.
size_t WideToAnsi(const WCHAR* text, size_t count, char* out);

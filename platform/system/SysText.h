// UTF-16 <-> UTF-8 conversion at the boundary to the operating system. Paths and names of the system
// are byte strings that need not be UTF-8: a byte that is not part of a valid UTF-8 sequence travels
// through the game's UTF-16 text as the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF) and becomes
// that byte again on the way back, so any byte string comes back exactly as it was.
#pragma once

#include "platform/Types.h"

#include <string>

// Characters above U+FFFF come from surrogate pairs; a lone U+DC80 to U+DCFF becomes the byte it
// stands for, any other unpaired surrogate U+FFFD.
std::string SysUtf16ToUtf8(const WCHAR* text);
std::string SysUtf16ToUtf8(const std::u16string& text);
// The same for text that is only shown (a window title, a message box), which must be valid UTF-8: every
// unpaired surrogate, a byte that is not UTF-8 among them, becomes '?' (as in the code page), which
// every font draws.
std::string SysUtf16ToShownUtf8(const std::u16string& text);
// Characters above U+FFFF become surrogate pairs. Each byte that does not belong to a valid sequence
// (a stray continuation byte, a sequence cut short, an overlong form, an encoded surrogate, a code
// above U+10FFFF, 0xF8 to 0xFF) becomes U+DC00 + byte on its own.
std::u16string SysUtf8ToUtf16(const char* text);

// UTF-16 <-> UTF-8 conversion at the boundary to the operating system.
#pragma once

#include "platform/Types.h"

#include <string>

// Unpaired surrogates become U+FFFD.
std::string SysUtf16ToUtf8(const WCHAR* text);
std::string SysUtf16ToUtf8(const std::u16string& text);
// Malformed sequences become U+FFFD; characters above U+FFFF become surrogate pairs.
std::u16string SysUtf8ToUtf16(const char* text);

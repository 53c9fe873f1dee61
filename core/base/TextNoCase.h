// Text comparisons that ignore the case of ASCII letters (the handheld's _wcsicmp and _stricmp for the
// texts the program compares: class names, program paths, archive filters and types, model names).
#pragma once

#include "platform/Types.h"

// <0, 0 or >0; null counts as the empty text.
int WideCompareNoCase(const WCHAR* a, const WCHAR* b);
int AnsiCompareNoCase(const char* a, const char* b);
// Whether text begins with prefix (a text shorter than the prefix does not).
bool WideStartsWithNoCase(const WCHAR* text, const WCHAR* prefix);

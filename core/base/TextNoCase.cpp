/*
 * Compares wide and 8-bit texts through shared templates that turn A to Z into small letters and
 * take other characters by their unsigned code.
 */
#include "core/base/TextNoCase.h"

#include <type_traits>

namespace
{
template <class C>
int Fold(C c)
{
    // The unsigned cast makes a char of 0xE0 count as 224, not -32 where char is signed, so it
    // sorts after ASCII.
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : (int)(std::make_unsigned_t<C>)c;
}

template <class C>
int CompareNoCase(const C* a, const C* b)
{
    static const C empty = 0;
    a = a ? a : &empty;
    b = b ? b : &empty;
    for (;; ++a, ++b)
    {
        int x = Fold(*a), y = Fold(*b);
        if (x != y || x == 0)
            return x - y;
    }
}
} // namespace

int WideCompareNoCase(const WCHAR* a, const WCHAR* b)
{
    return CompareNoCase(a, b);
}

int AnsiCompareNoCase(const char* a, const char* b)
{
    return CompareNoCase(a, b);
}

bool WideStartsWithNoCase(const WCHAR* text, const WCHAR* prefix)
{
    if (!text || !prefix)
        return false;
    for (; *prefix; ++prefix, ++text)
    {
        if (!*text || Fold(*text) != Fold(*prefix))
            return false;
    }
    return true;
}

// Two strings kept together: a key text and the text shown in its place (an element of a substitution
// list). Arrays of pairs move each string with its buffer when they grow.
#pragma once

#include "core/base/CWString.h"

class CWStringPair
{
public:
    CWString m_strKey;
    CWString m_strShown;

    CWStringPair() = default;
    CWStringPair(const WCHAR* key, const WCHAR* shown) : m_strKey(key), m_strShown(shown) {}
};

// Growable array of strings: new elements are empty strings, removed ones are destroyed, and growing
// moves every string with its buffer unchanged.
#pragma once

#include "core/base/CDynArray.h"
#include "core/base/CWString.h"

class CWStringArray : public CDynArray<CWString>
{
};

// Helpers of the controls that are made from a section of the layout settings.
#pragma once

#include "core/settings/CIniSection.h"

// The rectangle of a control made from a section: the one given, else the key's (x y width height; empty
// when the key is missing), kept in the storage.
inline const RECT* SectionRect(const CIniSection& section, const char* key, const RECT* prc, RECT* pStorage)
{
    if (prc != nullptr)
        return prc;
    *pStorage = RECT{0, 0, 0, 0};
    section.GetRect(key, pStorage);
    return pStorage;
}

// One entry of the signed score file: player name, points and an extra text (empty rather than absent).
#pragma once

#include "core/base/CWString.h"
#include "platform/Types.h"

class CScoreFileEntry
{
public:
    CWString m_strName;
    int32_t m_nScore = 0;
    CWString m_strExtra;

    CScoreFileEntry() = default;
    CScoreFileEntry(const WCHAR* name, int32_t score, const WCHAR* extra);
};

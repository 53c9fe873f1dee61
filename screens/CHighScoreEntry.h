// One row of a high-score table.
#pragma once

#include "core/base/CWString.h"
#include "platform/Types.h"

class CHighScoreEntry
{
public:
    CWString m_strName;
    int32_t m_nScore = 0;
};

/*
 * Fills an entry's name, score and extra text from the arguments.
 */
#include "screens/CScoreFileEntry.h"

CScoreFileEntry::CScoreFileEntry(const WCHAR* name, int32_t score, const WCHAR* extra)
    : m_strName(name), m_nScore(score), m_strExtra(extra)
{
}

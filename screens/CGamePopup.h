// A popup screen that carries a game from one screen to the next: its type, the name of the level
// section its numbers came from, its puzzle set and level, and its score.
#pragma once

#include "controls/CPopupWnd.h"
#include "core/base/CWString.h"

#include <string>

class CGamePopup : public CPopupWnd
{
public:
    virtual void SetGameType(int32_t type) { m_nGameType = type; }
    virtual int32_t GetGameType() const { return m_nGameType; }
    // Keeps a copy of the name; a null name leaves none.
    virtual void SetSettingsName(const char* name);
    // The copy, or null.
    virtual const char* GetSettingsName() const;
    virtual void SetPuzzleSet(const CWString& set) { m_strPuzzleSet = set; }
    virtual CWString GetPuzzleSet() const { return m_strPuzzleSet; }
    virtual void SetPuzzleLevel(int32_t level) { m_nPuzzleLevel = level; }
    virtual int32_t GetPuzzleLevel() const { return m_nPuzzleLevel; }
    virtual void SetScore(int32_t score) { m_nScore = score; }
    virtual int32_t GetScore() const { return m_nScore; }

    int32_t m_nGameType = 0;
    std::string m_strSettingsName;
    bool m_bHasSettingsName = false;
    CWString m_strPuzzleSet;
    int32_t m_nPuzzleLevel = 0;
    int32_t m_nScore = 0;
};

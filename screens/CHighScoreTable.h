// One list of best results (player name and points) for the whole run. It lives in a scrambled settings
// file in the program folder, <name>.ino, read by Load and written when the table is destroyed:
//   [highscores] total_scores=<count>
//   [0] player_name=<name> player_score=<points>    and so on for each entry, best first
// Every AddScore also updates the signed score file of the program folder at once.
#pragma once

#include "core/base/CDynArray.h"
#include "core/base/CWString.h"
#include "platform/Types.h"
#include "screens/CHighScoreEntry.h"

class CHighScoreTable
{
public:
    int32_t m_nMaxEntries = 0;
    CDynArray<CHighScoreEntry> m_Entries;
    CWString m_strName;

    CHighScoreTable() = default;
    CHighScoreTable(const CHighScoreTable&) = delete;
    CHighScoreTable& operator=(const CHighScoreTable&) = delete;
    // Saves the table.
    ~CHighScoreTable();

    // The table's name and its maximum: "maxhighscores" of the layout's "main_wnd" (0 when the section
    // lacks it), or the build's default when there is no "main_wnd". Returns 0.
    int32_t Init(const char* name);
    // Whether a score would enter the table.
    bool IsHighScore(int32_t score) const;
    // Adds, sorts best first, trims to the maximum and adds the score to the signed score file.
    // Returns 0.
    int32_t AddScore(CWString name, int32_t score);
    CDynArray<CHighScoreEntry>* GetEntries() { return &m_Entries; }
    void SetName(const char* name);
    // Replaces the entries with the file's; a missing or damaged file gives an empty table. Returns 0.
    int32_t Load();
    // Writes the file through a temporary one, so a failed write keeps the old file. Returns 0.
    int32_t Save();

    // The default length of the lists in this build (also the score file's maximum).
    static int32_t GetDefaultMaxEntries();
    // The signature salt of the score file: "score_salt" of the layout's "main_wnd" when it is there and
    // not empty, else the built-in default.
    static CWString GetScoreSalt();

private:
    CWString GetFilePath() const;
};

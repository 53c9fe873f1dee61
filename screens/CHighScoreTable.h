// One list of best results (player name and points) for the whole run. It lives in a scrambled settings
// file in the program folder, <name>.ino, read by Load and written by every AddScore and when the table
// is destroyed:
//   [highscores] total_scores=<count>
//   [0] player_name=<name> player_score=<points>    and so on for each entry, best first
// Every AddScore also updates the signed score file of the program folder at once.
// A file that is there but cannot be read is never written over: the table stays empty and leaves it
// alone until it gains an entry, and then the old file is first renamed to <name>.ino.unreadable (the
// same for the score file). A file that cannot be read for lack of memory is no damage: the table never
// writes it, and the run is told to end. A link to something other than a regular file is never touched.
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
    // Adds, sorts best first, trims to the maximum, adds the score to the signed score file and saves
    // the table. Returns 0.
    int32_t AddScore(CWString name, int32_t score);
    CDynArray<CHighScoreEntry>* GetEntries() { return &m_Entries; }
    void SetName(const char* name);
    // Replaces the entries with the file's; a missing or damaged file gives an empty table (a damaged one
    // is told on stderr). One that cannot be read for lack of memory (or while memory runs out) also
    // gives an empty table, which then never writes the file, and the run is told to end
    // (CApplication::NoteOutOfMemory). Returns 0.
    int32_t Load();
    // Writes the file through a temporary one, so a failed write keeps the old file. A file that Load
    // could not read (also a folder, a pipe, a socket or a device, or a link to one) stays as it is until
    // the table gains an entry; then it is kept beside the new one. Nothing is written after a load that
    // found no memory. Returns 0.
    int32_t Save();

    // The default length of the lists in this build (also the score file's maximum).
    static int32_t GetDefaultMaxEntries();
    // The signature salt of the score file: "score_salt" of the layout's "main_wnd" when it is there and
    // not empty, else the built-in default.
    static CWString GetScoreSalt();

private:
    BOOL m_bUnreadable = FALSE; // Load found a file it could not read, and it is still in place
    BOOL m_bNotRead = FALSE;    // Load found no memory to read the file: it is never written
    BOOL m_bChanged = FALSE;    // AddScore ran since Load

    // Load's reading of the file: false when memory ran out (or ran out before) on the way.
    bool ReadFile();

    CWString GetFilePath() const;
    // Adds the entry to the signed score file of the program folder; a file there that cannot be read is
    // first put aside, and one that cannot be put aside is not written over.
    void UpdateScoreFile(const CWString& name, int32_t score);
};

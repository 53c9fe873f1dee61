// The signed score file "HighScores.sco": 8-bit text in the code page, lines ended by LF, fields split
// by '|':
//   number1|number2|game name          header; both numbers non-zero, the name non-empty
//   name|score|extra                   0 to the maximum entries, best first; score >= 0
//   32 lowercase hex digits            optional signature, no LF after it
// The signature is the MD5 digest of every byte up to and including the last LF followed by the salt.
// A file read without a matching signature stays unsigned when written again (unless forced).
#pragma once

#include "core/app/StateFiles.h"
#include "core/base/CDynArray.h"
#include "core/base/CWString.h"
#include "platform/Types.h"
#include "screens/CScoreFileEntry.h"

#include <cstddef>

class CScoreFileBuffer;

// Results of Load and Save.
enum : int32_t
{
    SCORE_FILE_OK = 0,
    SCORE_FILE_BAD_PATH = 1,      // no directory, or the path is too long
    SCORE_FILE_CANNOT_OPEN = 2,   // Load: no such file, or it cannot be opened
    SCORE_FILE_BAD_DATA = 3,      // Load: not read whole, or a line is malformed
    SCORE_FILE_CANNOT_CREATE = 4, // Save: the file cannot be created or put in place
    SCORE_FILE_SHORT_WRITE = 5,   // Save: the text was not written whole (the old file stays)
    SCORE_FILE_NO_MEMORY = 6,     // Load: no memory to read it whole (no damage: it is not to be replaced)
};

class CScoreFile
{
public:
    static constexpr const WCHAR* FILE_NAME = SCORE_FILE_NAME;
    static constexpr int32_t MAX_PATH_LENGTH = 258;
    static constexpr size_t MAX_FIELD_LENGTH = 1023;

    CDynArray<CScoreFileEntry*> m_Entries; // owned; the capacity starts at 1 and doubles
    int32_t m_nMaxEntries;
    CWString m_strSalt;
    CWString m_strGameName;
    DWORD m_dwNumber1 = 0;
    DWORD m_dwNumber2 = 0;
    BOOL m_bSigned = TRUE; // the next Save appends the signature
    // What the last Parse left unread: bytes from a NUL on, and text after the last LF that is no
    // signature (a line without its LF).
    BOOL m_bHoldsNul = FALSE;
    BOOL m_bLastLineCut = FALSE;
    // The last Parse stopped because memory ran out.
    BOOL m_bOutOfMemory = FALSE;

    CScoreFile(int32_t maxEntries, const WCHAR* salt);
    CScoreFile(const CScoreFile&) = delete;
    CScoreFile& operator=(const CScoreFile&) = delete;
    ~CScoreFile();

    // Deletes the entries and the header; signed again, nothing left unread.
    void Reset();
    // Reads the file of the directory (SCORE_FILE_OK, _BAD_PATH, _CANNOT_OPEN, _BAD_DATA, _NO_MEMORY).
    // Lines before a bad one are kept.
    int32_t Load(const WCHAR* directory);
    // After a Load that gave loaded (and left errno at error): a file that is there but could not be
    // read, whole or from a malformed line on, that holds a NUL byte, no complete line (an empty one too)
    // or a last line without its LF, is told on stderr and put aside as "HighScores.sco.unreadable"
    // (SysFilePutAside); the lines read before stay for the next Save. False when such a file stays in
    // place, so that no Save may write over it: also when it could not be opened or read for lack of
    // memory (or while memory runs out), which is no damage; the run is then told to end.
    bool PutAsideUnreadable(const WCHAR* directory, int32_t loaded, int error);
    // Writes the file of the directory through a temporary file (SCORE_FILE_OK, _BAD_PATH,
    // _CANNOT_CREATE, _SHORT_WRITE); signed when the flag is set or forceSignature. A path that is too
    // long is told on stderr as any failed save.
    int32_t Save(const WCHAR* directory, BOOL forceSignature);
    // 1 when added; 0 for a null or empty name, a name holding '|', CR or LF, a negative score or a
    // score that does not qualify. A null extra is the empty text.
    int32_t AddEntry(const WCHAR* name, int32_t score, const WCHAR* extra);
    // Best first (equal scores in no particular order), then the entries past the maximum go.
    void SortAndTrim();

protected:
    // Reads the text of the buffer (up to its first NUL). False at the first malformed line, or when
    // memory runs out (noted); the entries before it stay, unsorted. Notes a NUL and a last line without
    // its LF.
    bool Parse(CScoreFileBuffer* buffer);
    // Builds the file's text; false when memory runs out.
    bool Format(CScoreFileBuffer* buffer, BOOL forceSignature) const;
    // The 32 hex digits (and a terminator) of the text's signature; false without text or output.
    bool ComputeSignature(const char* text, size_t length, char* out) const;
    bool Qualifies(int32_t score) const;
    // Copies the field at *position (up to '|' or lineEnd, at most MAX_FIELD_LENGTH bytes) into field
    // with a terminator and moves past it: past the '|', or to lineEnd.
    static void NextField(const char** position, const char* lineEnd, char* field);
    // Directory, a '/' unless it is empty or ends in '/' or '\', and the file name; false for a null
    // directory or a path longer than MAX_PATH_LENGTH (that one is still set in path, to be named).
    static bool MakeScoreFilePath(const WCHAR* directory, CWString* path);
    static int CompareScoreFileEntries(const void* a, const void* b);

private:
    bool ParseHeader(const char* line, const char* lineEnd);
    bool ParseEntry(const char* line, const char* lineEnd);
    bool AppendEntry(CScoreFileEntry* entry);
};

// Settings store: settings files (.ino) loaded into memory or made here, and all their sections in one
// list, found by name.
//
// File format (little-endian): a run of records, each a u16 length (counting itself and the pad byte),
// a payload and one zero pad byte when the length would otherwise be odd.
//   header (first, 24 bytes): 24, 0x102A, CRC-32 of the bytes after the header, four tick counts
//   section: "[" name "]" NUL LF
//   entry:   key NUL value NUL LF (see CIniSection)
// Entries belong to the nearest section before them. A scrambled file is XORed byte by byte with the
// store's key, header included; the CRC covers the plain bytes.
//
// Lookups by name go through a hash index of the sections kept beside the list; they give the same
// section as a scan of the list would (the first visible one whose name matches exactly).
//
// Results: 1 or an index for success, small negative numbers for failures.
#pragma once

#include "core/base/CDynArray.h"
#include "core/base/CWString.h"
#include "core/settings/CIniFile.h"
#include "core/settings/CIniSection.h"
#include "platform/Types.h"

constexpr int32_t INI_HEADER_SIZE = 24;
constexpr WORD INI_MAGIC = 0x102A;
constexpr int32_t INI_KEY_SIZE = 130; // at most 129 characters and the terminator

class CIniStore
{
public:
    CDynArray<CIniSection*> m_Sections; // every section of every file, in store order
    CDynArray<CIniFile*> m_Files;
    int32_t m_nFileFilter = -1; // the file that lookups by name see; negative: all
    BOOL m_bScramble = FALSE;
    char m_szKey[INI_KEY_SIZE];
    // Saves sync the file before it replaces the old one; off for files whose loss costs nothing.
    bool m_bSyncSaves = true;
    // Tries of a save, a second apart; one for files written while the frame waits.
    int m_nSaveAttempts = 2;
    // Saves a file of the game's own: what is in its way (a folder, a pipe, a socket, a device, or a link
    // to one) is put aside and the file made new, instead of the save failing.
    bool m_bPutAsideInTheWay = false;

    // The scrambler key that new stores start with. The built-in default can be replaced at start-up,
    // before any store is made (e.g. from a setting); at most 129 characters are kept, and null restores
    // the built-in key.
    static void SetDefaultKey(const char* key);
    static const char* GetDefaultKey();
    static const char* GetBuiltInKey();

    CIniStore();
    CIniStore(const CIniStore&) = delete;
    CIniStore& operator=(const CIniStore&) = delete;
    virtual ~CIniStore();

    // Deletes every section and file: 1.
    int32_t Clear();
    // File index, or -3 cannot open, -4 no memory (for the image, or for a section: nothing of the file
    // is kept), -5 empty file, one larger than an image can be, or failed read, -10 CRC mismatch.
    int32_t Load(const WCHAR* path);
    // Whether a result of Load, with the errno it left, means that memory ran out (-4, or a file that
    // could not be opened for lack of memory) rather than that the file is damaged or missing.
    static bool FailedForMemory(int32_t result, int error);
    // Takes over a malloc image (freed at once when it is rejected). File index, or -1 null image or
    // size 0, -4 no memory, -10 CRC mismatch.
    int32_t LoadFromMemory(void* image, int32_t size, const WCHAR* name);
    // A new empty file; sets the store's scramble flag. File index, or -1 when out of memory.
    int32_t NewFile(BOOL scramble);
    // A new file holding copies of the sections that source shows. Its index, or -1.
    int32_t CloneFile(const CIniStore* source, int32_t filter);
    // False (filter unchanged) when the index is not below the file count.
    bool SetFileFilter(int32_t file);

    // Section index, or -2 for a bad file index, a null name or no memory.
    int32_t AddSection(int32_t file, const char* name, int32_t sizeHint);
    // A writable copy of source's entries under the new name (or source's). Section index, or -2.
    int32_t CopySection(int32_t file, const CIniSection* source, const char* name, int32_t sizeHint);
    int32_t FindSectionIndex(const char* name) const;
    CIniSection* FindSection(const char* name) const;
    CIniSection* GetSection(int32_t index) const;
    // Index of the first visible section, its name in out; -1 when there is none.
    int32_t FirstSectionName(CWString* out) const;
    int32_t NextSectionName(int32_t index, CWString* out) const;
    bool RemoveSection(int32_t index);

    // The image of one file (malloc, the caller frees it): 1, or -1 when out of memory.
    int32_t BuildImage(int32_t file, BYTE** image, int32_t* size) const;
    // False only when the image starts with a header whose CRC does not match.
    static bool VerifyImage(const BYTE* image, int32_t size);
    // Writes the file through a temporary file beside the end of path's links (SysFileReplace), replacing
    // the old file only once the new one is complete, and only a regular file; a failure leaves no
    // temporary file and is told on stderr. 1, or -1 the temporary file cannot be created (or something
    // other than a regular file is there), -2 writing failed, -3 no memory (for the image, or the file
    // lacks a section or a value that could not be made: see IsIncomplete), -10 rename failed.
    int32_t Save(int32_t file, const WCHAR* path);
    // Whether the file is not what was built: there is no such file (NewFile could not make it), or a
    // section of it, or a value set in one, could not be made for lack of memory.
    bool IsIncomplete(int32_t file) const;

    void SetScramble(BOOL scramble) { m_bScramble = scramble; }
    BOOL GetScramble() const { return m_bScramble; }
    void SetKey(const char* key);
    const char* GetKey() const { return m_szKey; }
    // XOR with the key when the scramble flag is set (true, nothing done, when it is not); false for a
    // null buffer or a size of 0.
    bool Scramble(BYTE* buffer, int32_t size) const;
    bool Unscramble(BYTE* buffer, int32_t size) const { return Scramble(buffer, size); }

    // Reads the sections of an image in place; returns how many were found. The walk stops at the first
    // record that is too short, runs past the end, or is a section without "]" and NUL (or with a name
    // too long to be written back) or an entry without its two NULs. -4 when a section cannot be
    // allocated: the sections it added are gone again.
    int32_t ParseSections(int32_t file, BYTE* image, int32_t size);

    // Value operations by section index (the filter does not apply). Getters give the default when there
    // is no section at the index; setters -4 for a null key, -1 for no section, else the section's result.
    const char* FindValue(int32_t section, const char* key) const;
    int32_t GetInt(int32_t section, const char* key, int32_t def) const;
    DWORD GetDword(int32_t section, const char* key, DWORD def) const;
    double GetDouble(int32_t section, const char* key, double def) const;
    bool GetBool(int32_t section, const char* key, bool def) const;
    bool GetString(int32_t section, const char* key, CWString* out) const;
    int32_t GetBinary(int32_t section, const char* key, BYTE** buffer, int32_t capacity) const;
    int32_t SetRaw(int32_t section, const char* key, const char* value);
    int32_t SetInt(int32_t section, const char* key, int32_t value);
    int32_t SetBool(int32_t section, const char* key, bool value);
    int32_t SetDword(int32_t section, const char* key, DWORD value);
    int32_t SetDouble(int32_t section, const char* key, double value);
    int32_t SetString(int32_t section, const char* key, const CWString& value);
    int32_t SetBinary(int32_t section, const char* key, const BYTE* data, int32_t count);
    int32_t RemoveKey(int32_t section, const char* key);

private:
    struct IndexSlot
    {
        uint32_t hash;
        int32_t section; // negative: empty
    };
    // Open addressing with linear probing, a power of two long, at most half full. Sections go in by
    // increasing index and nothing is taken out (a removal rebuilds it), so equal names are met in store
    // order. Null (lookups scan the list) when it could not be allocated.
    IndexSlot* m_pIndex = nullptr;
    uint32_t m_nIndexMask = 0;
    int32_t m_nIndexed = 0;

    static uint32_t HashName(const char* name);
    void ClearIndex();
    // Builds the index for every section; on failure it stays null.
    void RebuildIndex();
    // Adds the last section (or rebuilds when the index would grow past half full).
    void IndexAppended(int32_t index);
    void PlaceInIndex(int32_t index);
    int32_t ScanForSection(const char* name) const;
    bool IsVisible(const CIniSection* section) const;
    // The section at the index whatever the filter, or null.
    CIniSection* SectionAt(int32_t index) const;
    // A new writable section of the file (AddSection, CopySection): its index, or -2; one that could not
    // be made for lack of memory leaves the file incomplete.
    int32_t AppendWritable(int32_t file, const char* name, const BYTE* entries, int32_t entryBytes,
                           int32_t sizeHint);
    // f(section), or def when there is no section at the index.
    template <class T, class F>
    T WithSection(int32_t section, T def, F&& f) const;
    // -4 for a null key, -1 when there is no section at the index, else f(section).
    template <class F>
    int32_t SetWithSection(int32_t section, const char* key, F&& f);
    int32_t AppendSection(CIniSection* section, int32_t file);
    int32_t AppendFile(CIniFile* file);
    // The second half of a load: unscramble, verify, append the file, parse its sections.
    int32_t AddImage(BYTE* image, int32_t size, const WCHAR* name);
};

// The contents of a registry: keys by path, each with its typed values, and their text form.
//
// Text form (UTF-8, one line each; a key's values follow its section line):
//   # comment
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Program]
//   dword "Count" 0x00000002
//   sz "Path" "/opt/game/gui.res"
//   hex:3 "Blob" 01ab
// Names and string data escape control characters, '%', '"', '[' and ']' as %XX (SysEscape.h).
// A REG_DWORD of 4 bytes is written as dword, a REG_SZ holding one terminated UTF-16 text as sz;
// any other value keeps its type number and bytes in the hex form. Lines that do not parse are
// skipped (and counted), as are values before the first section.
#pragma once

#include "platform/Types.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SSysRegValue
{
    std::string name;   // UTF-8, as first written
    std::string folded; // the name with ASCII letters folded, for lookups
    DWORD type;
    std::vector<BYTE> data;
};

struct SSysRegKey
{
    std::string path;                              // UTF-8, e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\Maker"
    std::vector<SSysRegValue> values;              // in the order they were first written
    std::unordered_map<std::string, size_t> index; // folded name -> position in values
};

class CSysRegistryData
{
public:
    // The key of exactly this path (any case), or null.
    SSysRegKey* FindKey(std::string_view path);
    // Whether the key exists: it has a section, or a key below it has one.
    bool KeyExists(std::string_view path) const;
    // The key of this path, created when missing.
    SSysRegKey& AddKey(std::string_view path);

    // The value of this name (any case), or null.
    static SSysRegValue* FindValue(SSysRegKey& key, std::string_view name);
    // Sets a value; a value of the same name keeps its spelling.
    static void SetValue(SSysRegKey& key, std::string_view name, DWORD type, const BYTE* data, size_t size);

    void Clear() { m_keys.clear(); }
    bool Empty() const { return m_keys.empty(); }

    // Adds the keys and values of other that these contents lack; values held here stay as they are.
    // The number of keys and values added.
    size_t AddMissing(const CSysRegistryData& other);

    // For each key of other that holds a numbered list (a dword countName and string values named
    // "1" to the count): when these contents list otherwise, a string they list is not usable and every
    // string of other's list is, the key here takes other's list (the count and the numbered strings;
    // numbered values of its own go), keeping its other values. The number of lists taken.
    size_t TakeListsFrom(const CSysRegistryData& other, std::string_view countName,
                         bool (*usable)(const std::string& text));

    // Replaces the contents with those of the text form: the number of lines skipped (neither blank,
    // nor a comment, nor a section or value that could be read).
    size_t Parse(std::string_view text);
    std::string Format() const;

private:
    bool ParseValueLine(std::string_view line, SSysRegKey& key);

    std::map<std::string, SSysRegKey> m_keys; // by path with ASCII letters folded
};

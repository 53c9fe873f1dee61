/*
 * Reads a text list of archive entries, one ID NAME TYPE PATH per line, and packs the files it
 * names into an archive writer. Parse has to come first: it checks each line and fills m_Entries,
 * which AddTo then walks in the order of the list. Each entry remembers its line number, so a file
 * that fails during packing is still reported by its line. Both stop at the first error and return
 * false with a message.
 */
#include "tools/lib/CArchiveManifest.h"
#include "tools/lib/TextLines.h"
#include "tools/lib/ToolFiles.h"

#include "platform/system/SysText.h"

#include <filesystem>
#include <set>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The next blank-separated word from pos on; empty at the end of the line.
std::string NextWord(const std::string& line, size_t& pos)
{
    // Leaves pos just behind the word, so repeated calls walk along the line.
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos]))
        ++pos;
    return line.substr(start, pos - start);
}

std::string AtLine(int line, const std::string& reason)
{
    return "line " + std::to_string(line) + ": " + reason;
}
} // namespace

CArchiveManifest::CArchiveManifest() = default;

CArchiveManifest::~CArchiveManifest() = default;

// Accepts decimal, or hexadecimal after 0x, from 1 to 0xFFFFFFFF; id is written only on success. A
// leading zero does not mean octal: 010 is ten.
bool CArchiveManifest::ParseId(const std::string& word, DWORD& id)
{
    size_t pos = 0;
    unsigned base = 10;
    // A bare 0x is too short for this branch, is read as decimal and fails at the x.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
    {
        pos = 2;
        base = 16;
    }
    if (pos >= word.size())
        return false;
    uint64_t value = 0;
    for (; pos < word.size(); ++pos)
    {
        char c = word[pos];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = (unsigned)(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = (unsigned)(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = (unsigned)(c - 'A' + 10);
        else
            return false;
        value = value * base + digit;
        // Checked after every digit, so the 64-bit value cannot overflow however long the word is.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    if (value == 0)
        return false;
    id = (DWORD)value;
    return true;
}

bool CArchiveManifest::Parse(const std::string& text, std::string& error)
{
    // A second Parse replaces the first list. When it fails, the entries of the lines before the
    // bad one remain.
    m_Entries.clear();
    std::set<DWORD> ids;
    int lineNo = 0;
    for (std::string line : SplitLines(text))
    {
        ++lineNo;
        // The path is the rest of the line, so blanks at the end would otherwise become part of
        // the file name.
        while (!line.empty() && IsBlank(line.back()))
            line.pop_back();

        size_t pos = 0;
        std::string idWord = NextWord(line, pos);
        // A semicolon starts a comment only as the first character after any blanks; further along
        // it belongs to a name, type or path.
        if (idWord.empty() || idWord[0] == ';')
            continue;
        SEntry entry{0, {}, {}, {}, lineNo};
        if (!ParseId(idWord, entry.id))
        {
            error = AtLine(lineNo, "bad id '" + idWord + "'");
            return false;
        }
        entry.name = NextWord(line, pos);
        entry.type = NextWord(line, pos);
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        // Taking the whole rest lets a path contain blanks. A line with too few words ends up with
        // an empty path, so the one check below also catches a missing name or type.
        entry.path = line.substr(pos);
        if (entry.path.empty())
        {
            error = AtLine(lineNo, "expected ID NAME TYPE PATH");
            return false;
        }
        // The limit counts UTF-16 units, so a character outside the basic plane uses two of the
        // 32.
        if (SysUtf8ToUtf16(entry.name.c_str()).size() > CArchiveWriter::NAME_CHARS)
        {
            error = AtLine(lineNo, "name longer than 32 characters");
            return false;
        }
        if (SysUtf8ToUtf16(entry.type.c_str()).size() > CArchiveWriter::TYPE_CHARS)
        {
            error = AtLine(lineNo, "type longer than 4 characters");
            return false;
        }
        // Compares the numbers, not their spelling, so 16 and 0x10 clash.
        if (!ids.insert(entry.id).second)
        {
            error = AtLine(lineNo, "id " + idWord + " given twice");
            return false;
        }
        m_Entries.push_back(std::move(entry));
    }
    return true;
}

bool CArchiveManifest::AddTo(CArchiveWriter& writer, const std::string& baseDir, std::string& error) const
{
    for (const SEntry& e : m_Entries)
    {
        std::filesystem::path path(e.path);
        // With an empty baseDir a relative path stays as it is and depends on the working
        // directory.
        if (path.is_relative() && !baseDir.empty())
            path = std::filesystem::path(baseDir) / path;
        std::string data, reason;
        if (!ToolReadFile(path.string(), &data, &reason))
        {
            error = AtLine(e.line, reason);
            return false;
        }
        if (data.empty())
        {
            error = AtLine(e.line, path.string() + " is empty (an archive cannot hold an empty entry)");
            return false;
        }
        // Entries added before a later failure are not taken back here, so after false the writer
        // may hold part of the list.
        HRESULT hr = writer.AddEntry(e.id, SysUtf8ToUtf16(e.name.c_str()), SysUtf8ToUtf16(e.type.c_str()),
                                     data.data(), data.size());
        if (FAILED(hr))
        {
            error = AtLine(e.line, "cannot pack " + path.string());
            return false;
        }
    }
    return true;
}

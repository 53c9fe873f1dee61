// The text form that respack reads: one entry a line, "ID NAME TYPE PATH", separated by blanks
// (spaces or tabs). The id is decimal or 0x hex (1 to 0xFFFFFFFF); the path is the rest of the line
// and, when relative, is taken from the manifest's folder. Blank lines and lines whose first
// non-blank character is ';' are skipped. The entry with the lowest id is the archive's descriptor.
#pragma once

#include "tools/lib/CArchiveWriter.h"

#include <string>
#include <vector>

class CArchiveManifest
{
public:
    struct SEntry
    {
        DWORD id;
        std::string name; // UTF-8
        std::string type; // UTF-8
        std::string path; // UTF-8, as written
        int line;
    };

    CArchiveManifest();
    virtual ~CArchiveManifest();

    // Parses the text. False with "line N: reason" in error at the first bad line; a repeated
    // id, a name above 32 or a type above 4 UTF-16 characters are bad lines.
    bool Parse(const std::string& text, std::string& error);
    const std::vector<SEntry>& GetEntries() const { return m_Entries; }

    // Reads every entry's file (relative paths from baseDir) and adds it to the writer.
    bool AddTo(CArchiveWriter& writer, const std::string& baseDir, std::string& error) const;

    // Reads an id: decimal or 0x hex, 1 to 0xFFFFFFFF, nothing else on the word.
    static bool ParseId(const std::string& word, DWORD& id);

private:
    std::vector<SEntry> m_Entries;
};

// Signed score files from outside: parse, and check that a file that parsed writes back as a signed
// text that parses to the same header and entries; then add an entry as the game does and write again.
#include "screens/CScoreFile.h"
#include "screens/CScoreFileBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace
{
const WCHAR kSalt[] = u"FuzzSalt-0123456789-abcdef";

class CScoreFileProbe : public CScoreFile
{
public:
    CScoreFileProbe() : CScoreFile(5, kSalt) {}
    using CScoreFile::Format;
    using CScoreFile::Parse;
};

using Row = std::tuple<int32_t, std::u16string, std::u16string>;

// Equal scores may come in any order, so the rows are compared sorted.
std::vector<Row> RowsOf(const CScoreFile& file)
{
    std::vector<Row> rows;
    for (const CScoreFileEntry* e : file.m_Entries)
        rows.emplace_back(e->m_nScore, e->m_strName.GetString(), e->m_strExtra.GetString());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool ParseText(const CScoreFileBuffer& text, CScoreFileProbe* file)
{
    CScoreFileBuffer copy;
    if (!copy.Append(text.GetData(), text.GetLength()) || !copy.AppendChar(0))
        std::abort();
    copy.Rewind();
    return file->Parse(&copy);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScoreFileBuffer input;
    if (!input.Append(data, size))
        return 0;
    CScoreFileProbe file;
    bool good = ParseText(input, &file);
    if (good)
    {
        if (file.m_Entries.GetSize() > file.m_nMaxEntries)
            std::abort();
        if (file.m_dwNumber1 == 0 && file.m_Entries.GetSize() != 0)
            std::abort(); // entries without a header
        if (file.m_dwNumber1 != 0)
        {
            CScoreFileBuffer text;
            if (!file.Format(&text, TRUE))
                std::abort();
            CScoreFileProbe again;
            if (!ParseText(text, &again) || !again.m_bSigned || again.m_dwNumber1 != file.m_dwNumber1 ||
                again.m_dwNumber2 != file.m_dwNumber2 || again.m_strGameName != file.m_strGameName ||
                RowsOf(again) != RowsOf(file))
                std::abort();
        }
    }

    file.m_dwNumber1 = 1002;
    file.m_dwNumber2 = 1;
    file.m_strGameName = u"Velko Fizzlo";
    file.AddEntry(u"Fuzz", 7, nullptr);
    file.SortAndTrim();
    CScoreFileBuffer text;
    if (!file.Format(&text, FALSE))
        std::abort();
    CScoreFileProbe written;
    if (!ParseText(text, &written) || written.m_bSigned != file.m_bSigned || RowsOf(written) != RowsOf(file))
        std::abort();
    return 0;
}

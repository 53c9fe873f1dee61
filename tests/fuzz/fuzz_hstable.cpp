// High-score table files from outside: the input is a plain settings image (a headerless one skips the
// CRC), written scrambled as the table's file in a folder of its own. The table loads it, takes a score,
// saves, and a second table must read back what the first one held; an unreadable file is put aside.
#include "screens/CHighScoreTable.h"
#include "tests/fuzz/CFuzzProgramDir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Rows = std::vector<std::pair<std::u16string, int32_t>>;

std::vector<char> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Rows RowsOf(CHighScoreTable& table)
{
    Rows rows;
    for (const CHighScoreEntry& e : *table.GetEntries())
        rows.emplace_back(e.m_strName.GetString(), e.m_nScore);
    return rows;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A clean folder for every input, removed again at its end: what earlier inputs left (tables put
    // aside, the score file) must neither pile up nor change this one's result.
    CFuzzProgramDir folder("hstable");
    folder.Write("hscores_fuzz.ino", data, size, true);
    const std::vector<char> written = ReadAll(folder.File("hscores_fuzz.ino"));

    Rows held;
    bool comparable = true;
    {
        CHighScoreTable table;
        table.Init("hscores_fuzz");
        table.Load();
        if (table.IsHighScore(5))
        {
            table.AddScore(u"Fuzz", 5);
            const CDynArray<CHighScoreEntry>& entries = *table.GetEntries();
            if (entries.GetSize() > 5)
                std::abort();
            for (int32_t i = 1; i < entries.GetSize(); ++i)
            {
                if (entries[i].m_nScore > entries[i - 1].m_nScore)
                    std::abort();
            }
        }
        held = RowsOf(table);
        // A name near a record's size limit may not fit the record the save makes.
        for (const auto& row : held)
            comparable = comparable && row.first.size() < 60000;
    } // saved here
    CHighScoreTable again;
    again.Init("hscores_fuzz");
    again.Load();
    if (comparable && RowsOf(again) != held)
        std::abort();
    // A file the table could not read is kept whole beside the new one.
    if (std::filesystem::exists(folder.File("hscores_fuzz.ino.unreadable")) &&
        ReadAll(folder.File("hscores_fuzz.ino.unreadable")) != written)
        std::abort();
    return 0;
}

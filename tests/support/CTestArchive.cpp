/*
 * Packs test images and raw bytes into an archive file and makes it the game's resource source.
 * The strip and mask methods lay their frames side by side, encode them and pass the result to
 * AddBytes, which queues it in the writer. Install writes the queue to disk, loads the file into
 * the object's own manager and switches the global pointer to it; the destructor switches back and
 * deletes the folder.
 */
#include "tests/support/CTestArchive.h"

#include "platform/system/SysText.h"
#include "tools/lib/EbmWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace
{
BYTE MaskLevel(char c)
{
    if (c == '.')
        return 0;
    if (c == '#')
        return 255;
    // '3' gives 3 * 255 / 9 = 85, and '9' gives the full 255.
    if (c >= '0' && c <= '9')
        return (BYTE)((c - '0') * 255 / 9);
    ADD_FAILURE() << "no mask level for '" << c << "'";
    return 0;
}

// The pixels of frames of one size side by side, row by row; pixel(frame, x, y) gives each one.
template <class T, class F>
std::vector<T> SideBySide(int frames, int width, int height, F pixel)
{
    std::vector<T> out;
    out.reserve((size_t)frames * width * height);
    // The frame loop sits inside the row loop because the image is stored by whole rows across all
    // frames. With 2 frames of width 3, pixel (2, 1) of frame 1 lands at index 1 * 6 + 3 + 2 = 11.
    for (int y = 0; y < height; ++y)
        for (int f = 0; f < frames; ++f)
            for (int x = 0; x < width; ++x)
                out.push_back(pixel(f, x, y));
    return out;
}

// Every frame must have the first frame's size.
bool SameSizes(const std::vector<Picture>& frames)
{
    // The callers index each frame with the first one's width and height, so a shorter row would
    // be read past its end without this check.
    for (const Picture& frame : frames)
    {
        if (frame.size() != frames[0].size())
            return false;
        for (const std::string& row : frame)
            if (row.size() != frames[0][0].size())
                return false;
    }
    return true;
}
} // namespace

CTestArchive::CTestArchive() : m_pOldManager(g_pResourceManager)
{
    static std::atomic<int> s_nCount{0};
    // The process id keeps test programs running at the same time apart, and the counter keeps
    // apart the archives within one process.
    m_Folder = std::filesystem::temp_directory_path() /
               ("fz_arc_" + std::to_string(::getpid()) + "_" + std::to_string(s_nCount++));
    std::filesystem::remove_all(m_Folder);
    std::filesystem::create_directories(m_Folder);
}

CTestArchive::~CTestArchive()
{
    // The old manager comes back only if this one is still current; a manager set by someone else
    // since then stays.
    if (g_pResourceManager == &m_Manager)
        g_pResourceManager = m_pOldManager;
    m_Manager.RemoveAll();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_Folder, ec);
}

void CTestArchive::AddStrip(DWORD id, const std::vector<Picture>& frames, COLORREF key)
{
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(frames[0].empty());
    // A failed ASSERT returns from the method, so a bad strip adds no entry.
    ASSERT_TRUE(SameSizes(frames)) << "frames of strip " << id << " differ in size";
    int w = (int)frames[0][0].size(), h = (int)frames[0].size(), n = (int)frames.size();
    auto pixels =
        SideBySide<WORD>(n, w, h, [&](int f, int x, int y) { return PictureColor(frames[f][y][x]); });
    AddBytes(id, EbmWrite565((DWORD)(w * n), (DWORD)h, pixels, (DWORD)n, (DWORD)w, key), u"EBM");
}

void CTestArchive::AddSolidStrip(DWORD id, int width, int height, const std::vector<WORD>& colors,
                                 COLORREF key)
{
    ASSERT_FALSE(colors.empty());
    int n = (int)colors.size();
    auto pixels = SideBySide<WORD>(n, width, height, [&](int f, int, int) { return colors[f]; });
    AddBytes(id, EbmWrite565((DWORD)(width * n), (DWORD)height, pixels, (DWORD)n, (DWORD)width, key), u"EBM");
}

void CTestArchive::AddMask(DWORD id, const std::vector<Picture>& frames)
{
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(frames[0].empty());
    ASSERT_TRUE(SameSizes(frames)) << "frames of mask " << id << " differ in size";
    int w = (int)frames[0][0].size(), h = (int)frames[0].size(), n = (int)frames.size();
    auto grey = SideBySide<BYTE>(n, w, h, [&](int f, int x, int y) { return MaskLevel(frames[f][y][x]); });
    AddBytes(id, EbmWrite8GA((DWORD)(w * n), (DWORD)h, grey, (DWORD)n, (DWORD)w), u"EBM");
}

void CTestArchive::AddSolidMask(DWORD id, int width, int height, const std::vector<BYTE>& levels)
{
    ASSERT_FALSE(levels.empty());
    int n = (int)levels.size();
    auto grey = SideBySide<BYTE>(n, width, height, [&](int f, int, int) { return levels[f]; });
    AddBytes(id, EbmWrite8GA((DWORD)(width * n), (DWORD)height, grey, (DWORD)n, (DWORD)width), u"EBM");
}

void CTestArchive::AddBytes(DWORD id, const std::vector<BYTE>& bytes, const std::u16string& type)
{
    // The entry name is "e" and the last digit of the id, so names can repeat: ids 3 and 13 are
    // both "e3". The id is what tells entries apart.
    EXPECT_EQ(S_OK, m_Writer.AddEntry(id, u"e" + std::u16string(1, (char16_t)(u'0' + id % 10)), type,
                                      bytes.data(), bytes.size()))
        << "entry " << id;
}

void CTestArchive::Install()
{
    // Each install is a file of its own, so an archive still open elsewhere is never rewritten.
    std::string name = "test" + std::to_string(m_nInstalls++) + ".arc";
    std::u16string path = SysUtf8ToUtf16((m_Folder / name).c_str());
    ASSERT_EQ(S_OK, m_Writer.WriteFile(path.c_str()));
    // Emptied first, so that after a second Install index 0, which Archive reads, is the newest
    // file.
    m_Manager.RemoveAll();
    ASSERT_GE(m_Manager.AddArchive(path.c_str()), 0);
    // Reached only when the writing and loading succeeded; otherwise the global pointer keeps its
    // value.
    g_pResourceManager = &m_Manager;
}

CResourceArchive* CTestArchive::Archive()
{
    return m_Manager.GetArchive(0);
}

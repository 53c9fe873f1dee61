// A resource archive packed at test time: eBM strips and masks made in memory (or any bytes), written
// by Install into a temporary file of its own (removed again at the end) and registered with a resource
// manager of the archive's own, which is g_pResourceManager until the archive goes.
#pragma once

#include "core/graphics/CGameSurface.h"
#include "core/resources/CResourceManager.h"
#include "tests/support/KitPictures.h"
#include "tools/lib/CArchiveWriter.h"

#include <filesystem>
#include <string>
#include <vector>

class CTestArchive
{
public:
    CTestArchive();
    ~CTestArchive();
    CTestArchive(const CTestArchive&) = delete;
    CTestArchive& operator=(const CTestArchive&) = delete;

    // A strip of frames side by side, each a picture of letter rows (KitPictures.h); all frames the size
    // of the first.
    void AddStrip(DWORD id, const std::vector<Picture>& frames, COLORREF key = COLOR_KEY);
    // A strip of frames of one size, each filled with one 5:6:5 colour.
    void AddSolidStrip(DWORD id, int width, int height, const std::vector<WORD>& colors,
                       COLORREF key = COLOR_KEY);
    // An "8GA" mask strip, each frame rows of '.' (0), '#' (255) or digits ('0' to '9', in ninths of 255).
    void AddMask(DWORD id, const std::vector<Picture>& frames);
    // An "8GA" mask strip of frames of one size, each one grey level.
    void AddSolidMask(DWORD id, int width, int height, const std::vector<BYTE>& levels);
    // Any other entry.
    void AddBytes(DWORD id, const std::vector<BYTE>& bytes, const std::u16string& type = u"DATA");

    // Writes the archive and registers it; from here on the manager is g_pResourceManager. Entries added
    // later need another Install.
    void Install();
    CResourceManager& Manager() { return m_Manager; }
    // The archive once installed, else null.
    CResourceArchive* Archive();

private:
    std::filesystem::path m_Folder;
    CArchiveWriter m_Writer;
    CResourceManager m_Manager;
    CResourceManager* m_pOldManager;
    int m_nInstalls = 0;
};

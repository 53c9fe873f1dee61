// Saved games from outside: the input is a plain settings image (a headerless one skips the CRC),
// written scrambled as "gamestate.ino". A game window restores it (or starts a new classic game when it
// cannot), plays a few frames and is closed, which saves it; a second window must restore that save
// with the same grid, and a third, over, removes it.
#include "core/base/CRandomSource.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"
#include "core/window/CWindow.h"
#include "game/CGameWnd.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "platform/system/SysRegistry.h"
#include "platform/system/SysText.h"
#include "tests/fuzz/CFuzzProgramDir.h"
#include "tools/lib/CArchiveWriter.h"
#include "tools/lib/CIniText.h"
#include "tools/lib/EbmWriter.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A small game: bubbles of 8 x 8 (two colours, a trace bonus, a bomb, a chameleon), its decor and
// particles in 4 x 4 pictures, on a screen of 120 x 160.
const char kLayout[] =
    "[BubblesStdStore]\nbubCount=5\n1=b1\n2=b2\n3=b3\n4=b4\n5=b5\n"
    "ScorePerDeadBubbleClassic=10\nScorePefFallingBubbleClassic=20\n"
    "[b1]\nres_type=bubble\nbub_type=0\nindex=1\nBubOnField=s1\n"
    "[b2]\nres_type=bubble\nbub_type=0\nindex=2\nBubOnField=s2\n"
    "[b3]\nres_type=bubble\nbub_type=3\nindex=3\nBubOnField=s1\n"
    "[b4]\nres_type=bubble\nbub_type=2\nindex=4\nBubOnField=s2\n"
    "[b5]\nres_type=bubble\nbub_type=1\nindex=5\nBubOnField=s1\n"
    "[s1]\nSpriteEbm=100\nMaskEbm=102\n[s2]\nSpriteEbm=101\nMaskEbm=102\n"
    "[main_wnd]\ngamemode=fuzz\nwndBotX=120\nwndBotY=160\nropeY=140\nbackground=110\n"
    "leftTreeSpt=103\nleftTreeMask=104\nrightTreeSpt=103\nrightTreeMask=104\n"
    "branchesSpt=103\nbranchesMask=104\nropeSpt=103\nropeMask=104\n"
    "leftBranchesSpt=103\nleftBranchesMask=104\nrightBranchesSpt=103\nrightBranchesMask=104\n"
    "bubFlashFrequency=100\nbubStarsFrequency=100\nParticlesQuantity=1\n"
    "ParticlesRandomDX=1\nParticlesRandomDY=1\nParticlesInitialDY=-1\nbubFallingAccel=0.5\n"
    "crossBowSpt=103\ncrossBowMask=104\ngunCenterX=60\ngunCenterY=150\nbubYSpeed=1\n"
    "TopBubPath=0 150\nBotBubPath=40 152\nboardPegSpt=103\nboardPegMask=104\n"
    "boardPegX=40\nboardPegY=146\nBubblesStartTick=1\nBubblesEndTick=4\n"
    "PegDownStartTick=1\nPegDownEndTick=2\nFirstAmmoBubbleDX=4\n"
    "[particle]\nParticleSpt=103\nParticleMask=104\nWaveSpt=103\nWaveMask=104\n"
    "particleDYOffset=0.5\nwaveInitDX=1\n"
    "[classic]\nm_nFieldCols=10\nm_nFieldInitRows=3\nm_nShowNextAmmo=2\n";

// The same numbers for every input.
class CFixedRandom : public CRandomSource
{
public:
    int32_t Next() override
    {
        m_nState = m_nState * 1103515245u + 12345u;
        return (int32_t)((m_nState >> 16) & 0x7FFF);
    }
    uint32_t m_nState = 1;
};

// The layout, the pictures and the registry of this process, and a folder for the saved game.
class CFuzzGame
{
public:
    CFuzzGame() : m_Dir("gamestate")
    {
        SysRegSetStore(&m_Registry);
        int32_t file = -1;
        std::string error;
        if (!CIniText::Compile(kLayout, &g_GuiSettings, &file, &error))
            std::abort();
        CArchiveWriter writer;
        Add(writer, 100, EbmWrite565(8, 8, std::vector<WORD>(64, 0xF800)));
        Add(writer, 101, EbmWrite565(8, 8, std::vector<WORD>(64, 0x07E0)));
        Add(writer, 102, EbmWrite8GA(8, 8, std::vector<BYTE>(64, 255)));
        Add(writer, 103, EbmWrite565(8, 4, std::vector<WORD>(32, 0xFFFF), 2, 4));
        Add(writer, 104, EbmWrite8GA(8, 4, std::vector<BYTE>(32, 255), 2, 4));
        Add(writer, 110, EbmWrite565(120, 160, std::vector<WORD>(120 * 160, 0)));
        const std::u16string archive = SysUtf8ToUtf16(m_Dir.File("fuzz.arc").c_str());
        if (writer.WriteFile(archive.c_str()) != S_OK || m_Resources.AddArchive(archive.c_str()) < 0)
            std::abort();
        g_pResourceManager = &m_Resources;
        CRandomSource::Install(&m_Random);
        RECT screen{0, 0, 120, 160};
        m_Root.Create(1, &screen, nullptr, WND_TOPMOST_FIRST);
    }
    const CFuzzProgramDir& Dir() const { return m_Dir; }

    // A game window in the state, created under the root.
    std::unique_ptr<CGameWnd> Open(int32_t state)
    {
        m_Random.m_nState = 1;
        auto game = std::make_unique<CGameWnd>();
        game->LoadSettings("classic");
        game->SetState(state);
        RECT screen{0, 0, 120, 160};
        game->Create(IDW_GAME, &screen, &m_Root, WND_TOPMOST_FIRST);
        return game;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            RECT screen{0, 0, 120, 160};
            m_Root.DrawTree(&m_Screen, 0, 0, screen, 0);
            m_Root.TickTree(0);
        }
    }

private:
    static void Add(CArchiveWriter& writer, DWORD id, const std::vector<BYTE>& bytes)
    {
        if (writer.AddEntry(id, u"e", u"EBM", bytes.data(), bytes.size()) != S_OK)
            std::abort();
    }

    CFuzzProgramDir m_Dir;
    CSysMemoryRegistry m_Registry;
    CResourceManager m_Resources;
    CFixedRandom m_Random;
    CWindow m_Root;
    CGameSurface m_Screen;

public:
    void MakeScreen() { m_Screen.CreateSurface(0, 120, 160); }
};

// Each grid cell's kind, type and state, with the grid's size and first row.
std::vector<int32_t> Grid(const CBubbleField& field)
{
    std::vector<int32_t> grid{field.m_nRows, field.m_nCols, field.m_nFirstRowWithBubbles,
                              field.m_nTotalBubbleCount};
    for (int32_t r = 0; r < field.m_nRows; ++r)
        for (int32_t c = 0; c < field.m_nCols; ++c)
        {
            const CBubble& cell = field.Cell(c, r);
            grid.insert(grid.end(), {cell.m_nPhizBubIdx, cell.m_nBubType, cell.m_curBubState});
        }
    return grid;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzGame game;
    static bool once = (game.MakeScreen(), true);
    (void)once;
    game.Dir().Write("gamestate.ino", data, size, true);

    std::vector<int32_t> saved;
    {
        std::unique_ptr<CGameWnd> first = game.Open(GWS_RESTORE);
        if (first->GetState() != GWS_PLAYING)
            std::abort();
        game.Frames(3);
        saved = Grid(first->m_Field);
    } // saved here, whatever it restored
    if (!IsFinishedSave((game.Dir().File("gamestate.ino").u16string()).c_str()))
        std::abort();
    {
        std::unique_ptr<CGameWnd> second = game.Open(GWS_RESTORE);
        // What the game wrote, it reads back as it was.
        if (Grid(second->m_Field) != saved)
            std::abort();
        second->SetGameOver();
    }
    if (std::filesystem::exists(game.Dir().File("gamestate.ino")))
        std::abort();
    return 0;
}

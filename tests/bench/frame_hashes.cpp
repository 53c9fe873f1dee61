// Prints a hash of every frame of a fixed walk through the screens and a game, in both builds, one line
// a frame ("build step frame hash"): the same source built from two trees tells whether a change to the
// drawing left the pictures as they were. The walk is deterministic (one thread, a fixed seed, frames
// drawn then ticked as the application does). With --preload every picture is decoded ahead and handed
// to the frame-set cache first, as the game does beside its first frames: the hashes must not change.
#include "core/base/CRandomSource.h"
#include "core/graphics/CPictureLoader.h"
#include "core/resources/CResourceManager.h"
#include "game/CGameWnd.h"
#include "platform/system/SysKeys.h"
#include "tests/bench/BenchContent.h"
#include "tests/screens/ScreenFlow.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
uint64_t HashPixels(CKitSurface& surface)
{
    uint64_t hash = 1469598103934665603ull;
    const WORD* pixels = surface.Pixels();
    size_t count = size_t(surface.GetWidth()) * size_t(surface.GetHeight());
    for (size_t i = 0; pixels && i < count; ++i)
    {
        hash = (hash ^ pixels[i]) * 1099511628211ull;
    }
    return hash;
}

class CWalk
{
public:
    CWalk(const SBuild& build, bool preload) : m_Build(build)
    {
        m_pFlow = std::make_unique<CScreenFlow>(build);
        if (preload)
        {
            CPictureLoader loader;
            loader.Start(g_pResourceManager, 0);
            loader.WaitUntilDone();
            std::printf("%s preloaded %d\n", build.program, (int)loader.HandOver(g_FrameSetCache));
        }
        // The content's start-up seeded the generators from the clock.
        std::srand(7);
        SeedEffectsRand(7);
    }

    void Frames(const char* step, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_pFlow->Frame();
            std::printf("%s %s %d %016llx\n", m_Build.program, step, i,
                        (unsigned long long)HashPixels(m_pFlow->BackBuffer()));
            Dump(step, i);
        }
    }

    void Command(const char* step, DWORD command, int frames)
    {
        m_pFlow->Send(command);
        Frames(step, frames);
    }

    // Shots turned left and right by held arrow keys, each fired with Enter and followed by frames enough
    // for the flight.
    void Shots(const char* name, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::string step = name + std::to_string(i);
            DWORD arrow = i % 2 ? VK_LEFT : VK_RIGHT;
            m_pFlow->Driver().KeyDown(arrow);
            Frames((step + "aim").c_str(), 2 + (i * 7) % 13);
            m_pFlow->Driver().KeyUp(arrow);
            m_pFlow->Driver().KeyDown(VK_RETURN);
            m_pFlow->Driver().KeyUp(VK_RETURN);
            Frames(step.c_str(), 45);
        }
    }

    // FRAME_DUMP=step:frame:file writes that frame's pixels raw.
    void Dump(const char* step, int frame)
    {
        const char* want = std::getenv("FRAME_DUMP");
        std::string key = std::string(m_Build.program) + ":" + step + ":" + std::to_string(frame) + ":";
        if (!want || std::string(want).rfind(key, 0) != 0)
            return;
        CKitSurface& s = m_pFlow->BackBuffer();
        if (FILE* f = std::fopen(want + key.size(), "wb"))
        {
            std::fwrite(s.Pixels(), 2, size_t(s.GetWidth()) * size_t(s.GetHeight()), f);
            std::fclose(f);
        }
    }

    int32_t State() const { return m_pFlow->State(); }
    CGameWnd* Game() { return m_pFlow->Manager().m_pGameWnd; }

private:
    SBuild m_Build;
    std::unique_ptr<CScreenFlow> m_pFlow;
};

void Walk(const SBuild& build, bool preload)
{
    CWalk walk(build, preload);
    walk.Frames("intro", 5);
    walk.Command("menu", CMD_INTRO_DONE, 30);
    walk.Command("newgame", CMD_MAINMENU_NEWGAME, 30);
    walk.Command("back", CMD_NEWGAME_BACK, 20);
    walk.Command("newgame2", CMD_MAINMENU_NEWGAME, 20);
    walk.Command("game", CMD_NEWGAME_START, 40);
    walk.Shots("shot", 10);
    for (int i = 0; i < 2; ++i)
    {
        // The game may have ended: the drops come only while it runs.
        CGameWnd* game = walk.Game();
        std::printf("%s %s\n", build.program, game ? "ceiling" : "no game");
        if (!game)
            return;
        game->m_Field.LowerCeiling();
        walk.Frames(("ceiling" + std::to_string(i)).c_str(), 10);
    }
    walk.Shots("late", 30);
    // Back at the main menu after the lost game: a second game, on pictures met before.
    int32_t state = walk.State();
    std::printf("%s state %d\n", build.program, state);
    if (state != ST_MAIN_MENU)
        return;
    walk.Command("newgame3", CMD_MAINMENU_NEWGAME, 20);
    walk.Command("game2", CMD_NEWGAME_START, 30);
    walk.Shots("again", 8);
}
} // namespace

int main(int argc, char** argv)
{
    const bool preload = argc > 1 && std::string(argv[1]) == "--preload";
    EnterBenchBuild();
    Walk(kVgaBuild, preload);
    Walk(kQvgaBuild, preload);
    return 0;
}

// The screen manager run the way the application runs it, on the built default content of one build: a
// registry in memory, a temporary program folder, a speaker of its own, the build's settings, a back
// buffer of the build's size and the manager as the root window. Frames draw and then tick; commands
// go to the manager as a screen sends them; taps go through the window tree's routing.
#pragma once

#include "core/app/BuildConfig.h"
#include "screens/CScreenManager.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CFrameDriver.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CTestSpeaker.h"
#include "tests/support/CWindowTreeReset.h"
#include "tests/support/TestFiles.h"

#include <memory>
#include <string>
#include <vector>

class CPopupWnd;

struct SBuild
{
    const char* program;
    LONG width;
    LONG height;
    int32_t entries; // the high-score tables' length and row buttons
    int32_t pages;   // page buttons of the instructions
};

extern const SBuild kVgaBuild;
extern const SBuild kQvgaBuild;
extern const SBuild kBuilds[2];

class CScreenFlow
{
public:
    // setup runs before the manager is created (files in the program folder, registry values).
    explicit CScreenFlow(const SBuild& build, const std::function<void(CScreenFlow&)>& setup = {});
    ~CScreenFlow();
    CScreenFlow(const CScreenFlow&) = delete;
    CScreenFlow& operator=(const CScreenFlow&) = delete;

    CScreenManager& Manager() { return *m_pManager; }
    const SBuild& Build() const { return m_Build; }
    int32_t State() const { return m_pManager->GetState(); }

    // One application frame: the tree is drawn, then ticked.
    void Frame() { m_Driver.Frame(); }
    void Frames(int count) { m_Driver.Frames(count); }
    // A command as a screen sends it: the manager's answer.
    DWORD Send(DWORD command, MSGPARAM value = 0);
    // Frames until the state is a resting one (at least one frame, at most limit); false when none came.
    bool Settle(int limit = 400);
    // Frames until the state is the one given (at most limit); false when it did not come.
    bool RunUntil(int32_t state, int limit = 400);
    // Frames until the button of the popup can be pressed, then a tap on its middle; false when it never
    // could.
    bool TapButton(CPopupWnd* pPopup, int32_t buttonId, int limit = 200);
    // TapButton, then Settle.
    bool Choose(CPopupWnd* pPopup, int32_t buttonId);
    // The ids of the manager's visible children, in drawing order (the game's hidden version box is not
    // among them).
    std::vector<DWORD> Shown() const;

    // Files of the program folder.
    std::filesystem::path FilePath(const std::string& name) const { return m_Dir.Path(name); }
    bool FileExists(const std::string& name) const;
    // The section names of a settings file in the program folder (scrambled or not), in order.
    std::vector<std::string> Sections(const std::string& name, bool scrambled) const;

    CFrameDriver& Driver() { return m_Driver; }
    CMemoryBackBuffer& BackBuffer() { return m_BackBuffer; }

private:
    SBuild m_Build;
    CWindowTreeReset m_Reset;
    CDefaultContent m_Content;
    CTestDir m_Dir;
    CTestSpeaker m_Speaker;
    BuildConfig m_Config = {};
    const BuildConfig* m_pOldBuild;
    CMemoryBackBuffer m_BackBuffer;
    std::unique_ptr<CScreenManager> m_pManager;
    CFrameDriver m_Driver;
};

// Whether a state waits for a command (or counts, as the high-score screens do).
bool IsRestingState(int32_t state);

// A saved game in the program folder, with or without its last section ("finalize").
void WriteSavedGame(CScreenFlow& flow, bool finished);

// Picks the mode in the new-game menu and starts: the state is then ST_PLAYING with a game window.
void StartGame(CScreenFlow& flow, bool classic);
// The game ends the way the game window ends it: its tick sends the result.
void EndGame(CScreenFlow& flow, int32_t gameState, int32_t score);
// Whether the popup's buttons have come in: its last button rests.
bool IsOpen(const CPopupWnd* pPopup);
// Frames until the popup's buttons have come in.
void UntilOpen(CScreenFlow& flow, CPopupWnd* pPopup);

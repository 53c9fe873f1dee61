// One screen at a time on a small layout of its own: an archive of tiny pictures packed at test time,
// layout settings from text, a registry in memory, a temporary program folder, a speaker, a QVGA back
// buffer and a recording root window as the screens' parent (it takes their commands). Buttons of the
// layout are 1-frame pictures (entrance, appearing, released, pressed) that play in 1 tick each.
#pragma once

#include "controls/CPopupWnd.h"
#include "core/app/BuildConfig.h"
#include "core/settings/SettingsStores.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/CFrameDriver.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CPixelReader.h"
#include "tests/support/CRecordingWindow.h"
#include "tests/support/CSoundRecorder.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSettings.h"
#include "tests/support/CTestSpeaker.h"
#include "tests/support/CWindowTreeReset.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The sound manager's effect and music requests.
class CScreenSounds : public CSoundRecorder
{
public:
    void OnPlayMusic(DWORD id, int32_t, int32_t) override { m_Music.push_back(id); }
    std::vector<DWORD> m_Music;
};

class ScreenUnitTest : public ::testing::Test
{
protected:
    // Picture ids of the test archive.
    enum : DWORD
    {
        PIC_BUTTON = 100, // 20 x 10, one frame each: + 0 entrance, + 1 released, + 2 pressed
        PIC_BACKGROUND = 110,
        PIC_LEVEL = 120, // 101 x 4 green
        PIC_BACK = 121,  // 101 x 4 blue
        PIC_HELP = 140,  // 60 x 400
    };

    ScreenUnitTest();
    ~ScreenUnitTest() override;

    // A button section at (x, y), 20 x 10, with the test pictures; a popup's buttons wait in their
    // appearing state until the popup brings them in.
    static std::string ButtonSection(const std::string& name, int x, int y, bool appearing = true);
    // Adds layout text (sections added later win nothing: each name once).
    void Layout(const std::string& text) { m_Settings.Add(text); }
    // Creates the screen as a child of the root with the root's rectangle.
    template <class T>
    T* Open(DWORD id, DWORD style = WND_TOPMOST_FIRST)
    {
        T* pScreen = new T();
        RECT rc = m_BackBuffer.Rect();
        pScreen->Create(id, &rc, &m_Root, style);
        return pScreen;
    }
    // Frames until every button of the popup has come in; false when they never do.
    bool UntilOpen(CPopupWnd* pPopup, int limit = 100);
    // A tap on the middle of a button of the popup.
    void TapButton(CPopupWnd* pPopup, int32_t id);
    // The commands (codes of CMD_* range) the root received, in order; then forgotten.
    std::vector<DWORD> Commands();

    CWindowTreeReset m_Reset;
    CAppTestEnvironment m_Env{"screens"};
    CTestDir m_Dir;
    CTestArchive m_Archive;
    CTestSettings m_Settings;
    CTestSpeaker m_Speaker{&m_Archive.Manager()};
    CScreenSounds m_Sounds;
    BuildConfig m_Build = {};
    CMemoryBackBuffer m_BackBuffer{CMemoryBackBuffer::QVGA_WIDTH, CMemoryBackBuffer::QVGA_HEIGHT, 0};
    CRecordingWindow m_Root;
    CFrameDriver m_Driver{&m_BackBuffer, &m_Root};
    CPixelReader m_Pixels{m_BackBuffer};
};

/*
 * Sets up the world a screen test runs in and the steps to drive a popup through it. A test lays
 * out buttons as text, runs frames until the popup is open, taps a button and reads the commands
 * collected by the root.
 */
#include "tests/screens/ScreenUnit.h"

#include "core/graphics/TextDrawing.h"

ScreenUnitTest::ScreenUnitTest()
{
    m_Archive.AddSolidStrip(PIC_BUTTON, 20, 10, {0x8410});
    m_Archive.AddSolidStrip(PIC_BUTTON + 1, 20, 10, {0xFFFF});
    m_Archive.AddSolidStrip(PIC_BUTTON + 2, 20, 10, {0x4208});
    m_Archive.AddSolidStrip(PIC_BACKGROUND, 240, 320, {0x0010});
    m_Archive.AddSolidStrip(PIC_LEVEL, 101, 4, {0x07E0});
    m_Archive.AddSolidStrip(PIC_BACK, 101, 4, {0x001F});
    m_Archive.AddSolidStrip(PIC_HELP, 60, 400, {0xFFE0});
    m_Archive.Install();
    g_strProgramDir = m_Dir.WidePath("").c_str();
    m_Build.nHighScoreEntries = 5;
    g_pBuild = &m_Build;
    EnsureDefaultFont();
    g_pDefaultFont = g_pBuiltinFont;
    RECT rc = m_BackBuffer.Rect();
    m_Root.Create(1, &rc, nullptr, WND_TOPMOST_FIRST);
}

ScreenUnitTest::~ScreenUnitTest()
{
    // Members are destroyed after this body, so the global lets go of m_Build while it still
    // exists.
    g_pBuild = nullptr;
    g_strProgramDir.Empty();
}

std::string ScreenUnitTest::ButtonSection(const std::string& name, int x, int y, bool appearing)
{
    return "[" + name + "]\nrect=" + std::to_string(x) + " " + std::to_string(y) +
           " 20 10\ndis_ID=" + std::to_string(PIC_BUTTON) +
           (appearing ? "\napp_ID=" + std::to_string(PIC_BUTTON + 1) : "") +
           "\nrel_ID=" + std::to_string(PIC_BUTTON + 1) + "\npres_ID=" + std::to_string(PIC_BUTTON + 2) +
           "\nanimspeed=0\n";
}

bool ScreenUnitTest::UntilOpen(CPopupWnd* pPopup, int limit)
{
    for (int i = 0; i < limit; ++i)
    {
        // The comparison is strict: even with a delay of 0, one frame must be drawn. Buttons not
        // meant to be visible don't hold the popup back.
        bool open = pPopup->m_nDrawnFrames > pPopup->m_nMaxShowDelay;
        for (CPopupButton* pButton : pPopup->m_Buttons)
            open = open && (!pButton->m_bWantVisible || pButton->GetState() == BST_RELEASED);
        if (open)
            return true;
        m_Driver.Frame();
    }
    // The state after the last frame is not checked.
    return false;
}

void ScreenUnitTest::TapButton(CPopupWnd* pPopup, int32_t id)
{
    CPopupButton* pButton = pPopup->FindButton(id);
    // A failed assertion leaves only this function; the calling test runs on.
    ASSERT_NE(nullptr, pButton);
    RECT rc = pButton->m_rcWindow;
    pPopup->RectToScreen(&rc);
    m_Driver.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

std::vector<DWORD> ScreenUnitTest::Commands()
{
    std::vector<DWORD> commands;
    for (const CRecordedMessage& m : m_Root.m_Messages)
        if (m.msg >= 10000 && m.msg < 30000)
            commands.push_back(m.msg);
    // Drops messages outside the range too, so the next call sees only newer ones.
    m_Root.m_Messages.clear();
    return commands;
}

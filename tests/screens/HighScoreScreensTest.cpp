// The high-score screens and the name entry on a small layout.
#include "controls/KeyboardLayout.h"
#include "screens/CAddHighScoreWnd.h"
#include "screens/CHighScoreWnd.h"
#include "screens/CPuzzleHighScoreWnd.h"
#include "screens/ScreenIds.h"
#include "tests/screens/KeyboardKeys.h"
#include "tests/screens/ScreenUnit.h"

#include <memory>

namespace
{
// Copies the characters into a std::u16string so that EXPECT_EQ compares contents. With raw
// character pointers it would compare addresses.
std::u16string Text(const CWString& text)
{
    return text.GetString();
}

// Builds one layout for the three screens in the constructor, so it is in place before a test body
// opens a screen. The tests then open a screen, wait with UntilOpen, act through the driver or the
// root window, run frames and read the labels or the commands.
class HighScoreScreensTest : public ScreenUnitTest
{
protected:
    HighScoreScreensTest()
    {
        std::string layout = "[hs_classic_wnd]\nBetweenButtonsTicks=1\n[hs_puzzle_wnd]\n";
        for (const char* kind : {"classic", "puzzle"})
        {
            for (int n = 1; n <= 5; ++n)
            {
                // For n = 2 and "classic" this gives section hs_classic_score2 with its fields at
                // top 40, and the button section hs_classic_2_btn. Sections stop at 5, which the
                // puzzle test relies on for its sixth entry.
                std::string row = std::string("hs_") + kind + "_score" + std::to_string(n);
                layout += "[" + row + "]\nnameField=30 " + std::to_string(20 * n) +
                          " 60 12\nscoreField=100 " + std::to_string(20 * n) + " 40 12\n";
                layout +=
                    ButtonSection(std::string("hs_") + kind + "_" + std::to_string(n) + "_btn", 10, 20 * n);
            }
            layout += ButtonSection(std::string("hs_") + kind + "_back_btn", 10, 200);
        }
        // The name entry: the keyboard's rows as narrow as the QVGA build's.
        layout += "[addhscores_wnd]\nedit_rect=20 20 120 40\nkeyboard_rect=10 60 218 160\n";
        const int widths[] = {208, 193, 208, 191, 208};
        for (int i = 0; i < 5; ++i)
            layout += "keyboard_line" + std::to_string(i + 1) + "_rect=0 " + std::to_string(20 * i) + " " +
                      std::to_string(widths[i]) + " " + std::to_string(20 * i + 20) + "\n";
        layout += ButtonSection("addhscore_under_btn", 20, 20) + ButtonSection("addhscore_ok_btn", 100, 200);
        Layout(layout);
    }

    // Gives the names Pa, Pb, Pc and so on with falling scores: 1000, 900, 800, down to 600 for
    // the fifth.
    static CDynArray<CHighScoreEntry> Entries(int count)
    {
        CDynArray<CHighScoreEntry> entries;
        entries.SetSize(count);
        for (int i = 0; i < count; ++i)
        {
            entries[i].m_strName = (std::u16string(u"P") + (char16_t)(u'a' + i)).c_str();
            entries[i].m_nScore = 1000 - 100 * i;
        }
        return entries;
    }

    // A tap on the key that types ch in the current case, or on Enter ('\r').
    void TapKey(CKeyboardCtrl& keyboard, BYTE ch)
    {
        POINT pt;
        // A failed ASSERT leaves only this helper, so pt is never used unset, but the calling test
        // goes on with that character missing.
        ASSERT_TRUE(KeyPoint(keyboard, ch, &pt)) << "no key for " << (int)ch;
        m_Driver.Tap(pt.x, pt.y);
    }
};
} // namespace

TEST_F(HighScoreScreensTest, RowsAreFilledOnceTheButtonsAreIn)
{
    // The layout has five row sections in both passes, so the button count can only follow the
    // build's row count.
    for (int32_t rows : {5, 4})
    {
        SCOPED_TRACE(rows);
        m_Build.nHighScoreRows = rows;
        CDynArray<CHighScoreEntry> entries = Entries(3);
        std::unique_ptr<CHighScoreWnd> pScreen(Open<CHighScoreWnd>(IDW_HS_CLASSIC));
        // One button for each row and then the back button: with 4 rows there are 5 buttons and
        // the back button has index 4.
        EXPECT_EQ(rows + 1, pScreen->m_Buttons.GetSize());
        EXPECT_EQ(IDC_HS_CLASSIC_BACK, pScreen->m_Buttons[rows]->m_nButtonId);
        pScreen->SetEntries(&entries);
        m_Driver.Frame();
        EXPECT_EQ(0, pScreen->m_Labels.GetSize()) << "not while the buttons come in";
        ASSERT_TRUE(UntilOpen(pScreen.get()));
        m_Driver.Frame();
        // Three rows of two labels: the name and the score, each in its field of its row section.
        ASSERT_EQ(6, pScreen->m_Labels.GetSize());
        for (int i = 0; i < 3; ++i)
        {
            const CLabel* pName = pScreen->m_Labels[2 * i];
            const CLabel* pScore = pScreen->m_Labels[2 * i + 1];
            EXPECT_EQ(IDC_HS_ROW_BASE + (DWORD)i, pName->m_nID);
            EXPECT_EQ(IDC_HS_ROW_BASE + (DWORD)i, pScore->m_nID);
            EXPECT_EQ(Text(entries[i].m_strName), Text(pName->m_strText));
            EXPECT_EQ(std::u16string(i == 0 ? u"1000" : i == 1 ? u"900" : u"800"), Text(pScore->m_strText));
            // Entry i stands in row section i + 1, so the first label's top is 20 and the third's
            // is 60.
            EXPECT_EQ(20 * (i + 1), pName->m_rcWindow.top);
            EXPECT_EQ(30, pName->m_rcWindow.left);
            EXPECT_EQ(100, pScore->m_rcWindow.left);
        }
        // Filled once only.
        m_Driver.Frames(3);
        EXPECT_EQ(6, pScreen->m_Labels.GetSize());
    }
}

TEST_F(HighScoreScreensTest, PuzzleScreenHasItsOwnNamesAndRowsWithoutSectionsAreSkipped)
{
    CDynArray<CHighScoreEntry> entries = Entries(5);
    std::unique_ptr<CPuzzleHighScoreWnd> pScreen(Open<CPuzzleHighScoreWnd>(IDW_HS_PUZZLE));
    EXPECT_EQ(u"hs_puzzle", Text(pScreen->m_sMenuName));
    EXPECT_NE(nullptr, pScreen->FindButton(15005));
    EXPECT_NE(nullptr, pScreen->FindButton(IDC_HS_PUZZLE_BACK));
    // Without entries nothing is shown, and nothing is tried again.
    EXPECT_EQ(ERR_FAILED, pScreen->FillTable());
    // An entry without its row section gets no row.
    entries.SetSize(6);
    pScreen->SetEntries(&entries);
    ASSERT_TRUE(UntilOpen(pScreen.get()));
    m_Driver.Frame();
    // Five of the six entries have a section, hs_puzzle_score1 to 5, and each of them makes two
    // labels. The sixth is passed over without spoiling the others.
    EXPECT_EQ(10, pScreen->m_Labels.GetSize());
}

TEST_F(HighScoreScreensTest, NameIsTypedOnTheKeyboardAndConfirmedWithItsEnter)
{
    std::unique_ptr<CAddHighScoreWnd> pEntry(Open<CAddHighScoreWnd>(IDW_ADDHSCORE));
    // The edit box has the focus as soon as the screen is made, before it is fully open.
    EXPECT_EQ(&pEntry->m_EditBox, g_pFocusWindow);
    EXPECT_EQ(5, pEntry->m_Keyboard.m_Rows.GetSize());
    EXPECT_EQ(5, pEntry->m_EditBox.m_nMaxLength);
    EXPECT_TRUE(pEntry->m_EditBox.m_bPad);
    EXPECT_EQ(u'_', pEntry->m_EditBox.m_chPad);
    ASSERT_TRUE(UntilOpen(pEntry.get()));
    // Reading the commands also empties the list, so the comparison further down sees only what
    // came after this point.
    Commands();
    TapKey(pEntry->m_Keyboard, 'a');
    TapKey(pEntry->m_Keyboard, 'b');
    TapKey(pEntry->m_Keyboard, ' ');
    EXPECT_EQ(u"ab", Text(pEntry->m_EditBox.m_strText)) << "the space is refused";
    TapKey(pEntry->m_Keyboard, '\r');
    // The keyboard's Enter presses the OK button at once, while the command is looked for only
    // after some frames.
    EXPECT_EQ(BST_PRESSED, pEntry->FindButton(IDC_ADDHS_OK)->GetState());
    m_Driver.Frames(4);
    EXPECT_EQ(std::vector<DWORD>{CMD_ADDHS_OK}, Commands());
    EXPECT_EQ(u"ab", Text(pEntry->GetName()));
}

TEST_F(HighScoreScreensTest, NameEntryTakesFiveLettersOrDigitsAndGivesNoNameForNone)
{
    std::unique_ptr<CAddHighScoreWnd> pEntry(Open<CAddHighScoreWnd>(IDW_ADDHSCORE));
    ASSERT_TRUE(UntilOpen(pEntry.get()));
    // Seven keys are tapped: the first five are kept, and t and y are dropped.
    for (BYTE ch : {'1', 'q', 'w', 'e', 'r', 't', 'y'})
        TapKey(pEntry->m_Keyboard, ch);
    EXPECT_EQ(u"1qwer", Text(pEntry->m_EditBox.m_strText)) << "no sixth character";
    // Nothing typed: "no name".
    std::unique_ptr<CAddHighScoreWnd> pEmpty(Open<CAddHighScoreWnd>(IDW_ADDHSCORE));
    ASSERT_TRUE(UntilOpen(pEmpty.get()));
    Commands();
    TapButton(pEmpty.get(), IDC_ADDHS_OK);
    m_Driver.Frames(4);
    EXPECT_EQ(std::vector<DWORD>{CMD_ADDHS_OK}, Commands());
    // This text can't be mistaken for a typed name: it has seven characters and a space, and the
    // edit box takes five at most and refuses spaces.
    EXPECT_EQ(u"no name", Text(pEmpty->GetName()));
}

TEST_F(HighScoreScreensTest, EnterConfirmsAtItsPressMadeInTheEntry)
{
    std::unique_ptr<CAddHighScoreWnd> pEntry(Open<CAddHighScoreWnd>(IDW_ADDHSCORE));
    ASSERT_TRUE(UntilOpen(pEntry.get()));
    // Both tests of the device's Enter let this many frames pass after opening. The on-screen
    // Enter is tapped without that wait.
    m_Driver.Frames(ADDHS_ENTER_WAIT_TICKS);
    Commands();
    // The Enter that shot the last bubble is released over the open entry.
    m_Driver.KeyUp(0x0D);
    m_Driver.Frames(6);
    EXPECT_TRUE(Commands().empty());
    EXPECT_NE(BST_PRESSED, pEntry->FindButton(IDC_ADDHS_OK)->GetState());
    // A press made here confirms before its release.
    m_Root.DispatchChar(u'K', 0);
    m_Driver.KeyDown(0x0D);
    // Checked before any frame runs and with the key still down, so the press alone must have
    // worked the button.
    EXPECT_EQ(BST_PRESSED, pEntry->FindButton(IDC_ADDHS_OK)->GetState());
    m_Driver.Frames(6);
    EXPECT_EQ(std::vector<DWORD>{CMD_ADDHS_OK}, Commands());
    EXPECT_EQ(u"K", Text(pEntry->GetName()));
    m_Driver.KeyUp(0x0D);
    m_Driver.Frames(6);
    // The release that belongs to the confirming press must not send a second command.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(HighScoreScreensTest, DeviceEnterConfirmsOnce)
{
    std::unique_ptr<CAddHighScoreWnd> pEntry(Open<CAddHighScoreWnd>(IDW_ADDHSCORE));
    ASSERT_TRUE(UntilOpen(pEntry.get()));
    m_Driver.Frames(ADDHS_ENTER_WAIT_TICKS);
    for (WCHAR ch : {u'Z', u'9'})
        m_Root.DispatchChar(ch, 0);
    Commands();
    // The device's Enter: a key-down and its character 13.
    m_Driver.KeyDown(0x0D);
    // Either the key-down or the character could confirm, so the list below must hold exactly one
    // command for the pair.
    m_Root.DispatchChar(13, 0);
    m_Driver.KeyUp(0x0D);
    m_Driver.Frames(6);
    EXPECT_EQ(std::vector<DWORD>{CMD_ADDHS_OK}, Commands());
    EXPECT_EQ(u"Z9", Text(pEntry->GetName()));
    // Gone, the name entry gives the focus to its parent.
    pEntry.reset();
    EXPECT_EQ(static_cast<CWindow*>(&m_Root), g_pFocusWindow);
}

// A tap on OK takes the name typed so far, from the on-screen keyboard or the device's keys.
TEST_F(HighScoreScreensTest, OkButtonTakesTheTypedName)
{
    // The third case mixes both sources: x from the on-screen keyboard, then 7 from the device,
    // must join in that order as x7.
    const struct
    {
        const char* keys;      // tapped on the on-screen keyboard
        const char16_t* chars; // typed on the device
        const char16_t* name;
    } cases[] = {
        {"ab", u"", u"ab"},
        {"", u"Z9", u"Z9"},
        {"x", u"7", u"x7"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        std::unique_ptr<CAddHighScoreWnd> pEntry(Open<CAddHighScoreWnd>(IDW_ADDHSCORE));
        ASSERT_TRUE(UntilOpen(pEntry.get()));
        for (const char* p = c.keys; *p != '\0'; ++p)
            TapKey(pEntry->m_Keyboard, (BYTE)*p);
        for (const char16_t* p = c.chars; *p != u'\0'; ++p)
            m_Root.DispatchChar(*p, 0);
        // Checking the text before OK is tapped tells a typing failure from a confirming one. As
        // an ASSERT in the test body, it also ends the remaining cases.
        ASSERT_EQ(std::u16string(c.name), Text(pEntry->m_EditBox.m_strText));
        Commands();
        TapButton(pEntry.get(), IDC_ADDHS_OK);
        m_Driver.Frames(4);
        EXPECT_EQ(std::vector<DWORD>{CMD_ADDHS_OK}, Commands());
        EXPECT_EQ(std::u16string(c.name), Text(pEntry->GetName()));
    }
}

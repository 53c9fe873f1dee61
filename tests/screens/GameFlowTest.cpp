// The flow around a real game window on the default content: a game started from the new-game menu,
// lost, won, a puzzle level cleared, the last level of a set, the in-game menu with its confirmation,
// and what each leaves in the program folder.
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysText.h"
#include "screens/CAddHighScoreWnd.h"
#include "screens/CHighScoreTable.h"
#include "screens/CHighScoreWnd.h"
#include "screens/CNewGameMenu.h"
#include "screens/COptionsMenu.h"
#include "screens/CPuzzleDisplayWnd.h"
#include "screens/CTempMenu.h"
#include "screens/CYouLoseWnd.h"
#include "screens/CYouWinWnd.h"
#include "screens/MenuBuilder.h"
#include "tests/screens/KeyboardKeys.h"
#include "tests/screens/ScreenFlow.h"

#include <gtest/gtest.h>

namespace
{
const char* const kSaved = "gamestate.ino";

// Fills a table with entries that no small score beats.
void FillTable(CHighScoreTable* pTable)
{
    for (int i = 0; i < pTable->m_nMaxEntries; ++i)
        pTable->AddScore(u"Best", 90000 + i);
}

// Taps a key of the name entry's keyboard: a character of the current case, or Enter ('\r').
bool TapKey(CScreenFlow& flow, CKeyboardCtrl& keyboard, BYTE ch)
{
    POINT pt;
    if (!KeyPoint(keyboard, ch, &pt))
        return false;
    flow.Driver().Tap(pt.x, pt.y);
    return true;
}

// The 8-bit name that the first entry of a scrambled table file holds, or "(none)".
std::string FirstTableName(const CScreenFlow& flow, const std::string& file)
{
    CIniStore store;
    store.SetScramble(TRUE);
    if (store.Load(std::u16string(flow.FilePath(file).u16string()).c_str()) < 0)
        return "(none)";
    const CIniSection* pEntry = store.FindSection("0");
    const char* pName = pEntry != nullptr ? pEntry->FindValue("player_name") : nullptr;
    return pName != nullptr ? pName : "(none)";
}

// Whether the font has a glyph of its own for every character of the text.
bool DrawsEveryCharacter(const CBitmapFont* pFont, const CWString& text)
{
    if (pFont == nullptr || pFont->m_pDefined == nullptr)
        return false;
    for (const WCHAR* p = text.GetString(); *p != 0; ++p)
        if (GlyphKey(*p) == 0 || pFont->m_pDefined[GlyphKey(*p)] == 0)
            return false;
    return true;
}

// The second line of HighScores.sco (its first entry), without its line feed.
std::string FirstScoreFileEntry(const CScreenFlow& flow)
{
    std::vector<BYTE> bytes = ReadTestFile(flow.FilePath("HighScores.sco"));
    std::string text(bytes.begin(), bytes.end());
    size_t start = text.find('\n');
    if (start == std::string::npos)
        return "(none)";
    size_t end = text.find('\n', start + 1);
    return end == std::string::npos ? "(none)" : text.substr(start + 1, end - start - 1);
}

// A name typed on the device's keys, as the desktop's text input gives it: UTF-8 that the platform
// turns into one character for each 16-bit unit, dispatched as the application dispatches them.
void TypeText(CScreenManager& manager, const char* utf8)
{
    for (char16_t unit : SysUtf8ToUtf16(utf8))
        manager.DispatchChar(unit, 1);
}

// A classic game of the build lost with a high score, the name typed and confirmed with the keyboard's
// Enter: the field shows what the table, its file and HighScores.sco then keep (in the code page), and
// the high-score screen shows it with a glyph for every character.
void ExpectTypedNameKept(const SBuild& build, const char* typed, const char* kept, const char* bytes)
{
    const std::u16string field = SysUtf8ToUtf16(kept);
    CScreenFlow flow(build);
    CScreenManager& m = flow.Manager();
    StartGame(flow, true);
    EndGame(flow, GWS_LOSING, 777);
    ASSERT_EQ(ST_ENTER_NAME, flow.State());
    CAddHighScoreWnd* pEntry = m.m_pAddScoreWnd;
    ASSERT_NE(nullptr, pEntry);
    UntilOpen(flow, pEntry);
    TypeText(m, typed);
    EXPECT_EQ(field, std::u16string(pEntry->m_EditBox.m_strText.GetString()));
    EXPECT_TRUE(DrawsEveryCharacter(&pEntry->m_EditFont, pEntry->m_EditBox.m_strText));
    ASSERT_TRUE(TapKey(flow, pEntry->m_Keyboard, '\r'));
    ASSERT_TRUE(flow.RunUntil(ST_MAIN_MENU));
    ASSERT_EQ(1, m.m_pClassicTable->GetEntries()->GetSize());
    EXPECT_EQ(field, std::u16string((*m.m_pClassicTable->GetEntries())[0].m_strName.GetString()));
    EXPECT_EQ(std::string(bytes), FirstTableName(flow, "hscores_classic.ino"));
    EXPECT_EQ(std::string(bytes) + "|777|", FirstScoreFileEntry(flow));
    // The table shows the name as kept.
    flow.Send(CMD_MAINMENU_HIGHSCORES);
    ASSERT_TRUE(flow.RunUntil(ST_HS_CLASSIC));
    CHighScoreWnd* pTable = m.m_pClassicScoresWnd;
    ASSERT_NE(nullptr, pTable);
    for (int i = 0; i < 100 && pTable->m_Labels.GetSize() == 0; ++i)
        flow.Frame();
    ASSERT_EQ(2, pTable->m_Labels.GetSize());
    EXPECT_EQ(field, std::u16string(pTable->m_Labels[0]->m_strText.GetString()));
    EXPECT_TRUE(DrawsEveryCharacter(pTable->m_Labels[0]->m_pFont, pTable->m_Labels[0]->m_strText));
}

constexpr DWORD VK_RETURN = 0x0D;

// A lost classic game with a high score, up to the name entry with "ab" typed on the device's keys;
// null when the entry did not come.
CAddHighScoreWnd* EnterName(CScreenFlow& flow)
{
    StartGame(flow, true);
    EndGame(flow, GWS_LOSING, 4321);
    CAddHighScoreWnd* pEntry = flow.Manager().m_pAddScoreWnd;
    if (flow.State() != ST_ENTER_NAME || pEntry == nullptr)
        return nullptr;
    for (WCHAR ch : {u'a', u'b'})
        flow.Manager().DispatchChar(ch, 1);
    return pEntry;
}

// Frames until the name entry is whole: every button has come in. False when it never is.
bool UntilWhole(CScreenFlow& flow, const CAddHighScoreWnd* pEntry)
{
    for (int i = 0; i < 200 && !AllButtonsReleased(*pEntry); ++i)
        flow.Frame();
    return AllButtonsReleased(*pEntry);
}

// Ways to confirm a name.
enum class EConfirm
{
    DeviceKey,  // the device's Enter pressed and released
    DeviceChar, // its character alone
    KeyboardEnter,
    OkTap,
};

bool Confirm(CScreenFlow& flow, CAddHighScoreWnd* pEntry, EConfirm how)
{
    switch (how)
    {
    case EConfirm::DeviceKey:
        flow.Driver().KeyDown(VK_RETURN);
        flow.Driver().KeyUp(VK_RETURN);
        return true;
    case EConfirm::DeviceChar:
        flow.Manager().DispatchChar(u'\r', 1);
        return true;
    case EConfirm::KeyboardEnter:
        return TapKey(flow, pEntry->m_Keyboard, '\r');
    case EConfirm::OkTap:
        return flow.TapButton(pEntry, IDC_ADDHS_OK);
    }
    return false;
}

// The name of the classic table's first entry, or "(none)".
std::u16string FirstClassicName(CScreenFlow& flow)
{
    const CDynArray<CHighScoreEntry>* pEntries = flow.Manager().m_pClassicTable->GetEntries();
    return pEntries->GetSize() > 0 ? std::u16string((*pEntries)[0].m_strName.GetString()) : u"(none)";
}

// The entry stays as it was: open, OK not pressed, "ab" in the field.
void ExpectNothingConfirmed(CScreenFlow& flow, CAddHighScoreWnd* pEntry)
{
    EXPECT_EQ(ST_ENTER_NAME, flow.State());
    ASSERT_EQ(pEntry, flow.Manager().m_pAddScoreWnd);
    EXPECT_NE(BST_PRESSED, pEntry->FindButton(IDC_ADDHS_OK)->GetState());
    EXPECT_EQ(u"ab", std::u16string(pEntry->m_EditBox.m_strText.GetString()));
}

// OK was pressed by what came just now; its end enters "ab" into the table and the main menu follows.
void ExpectConfirmedAtOnce(CScreenFlow& flow, CAddHighScoreWnd* pEntry)
{
    EXPECT_EQ(BST_PRESSED, pEntry->FindButton(IDC_ADDHS_OK)->GetState()) << "OK is pressed at once";
    ASSERT_TRUE(flow.RunUntil(ST_MAIN_MENU));
    EXPECT_EQ(u"ab", FirstClassicName(flow));
}
} // namespace

TEST(GameFlow, LostGameWithoutAHighScoreShowsYouLoseAndPlaysAgain)
{
    CScreenFlow flow(kVgaBuild);
    CScreenManager& m = flow.Manager();
    FillTable(m.m_pClassicTable);
    StartGame(flow, true);
    const std::string settings = m.m_pGameWnd->GetSettingsName() ? m.m_pGameWnd->GetSettingsName() : "";
    EndGame(flow, GWS_LOSING, 120);
    EXPECT_EQ(ST_YOU_LOSE, flow.State());
    EXPECT_EQ((std::vector<DWORD>{IDW_YOULOSE, IDW_CLOSE}), flow.Shown());
    EXPECT_EQ(nullptr, m.m_pGameWnd);
    EXPECT_FALSE(flow.FileExists(kSaved)) << "a lost game leaves no saved game";
    ASSERT_NE(nullptr, m.m_pYouLoseWnd);
    EXPECT_EQ(GAME_CLASSIC, m.m_pYouLoseWnd->GetGameType());
    EXPECT_EQ(settings, m.m_pYouLoseWnd->GetSettingsName() ? m.m_pYouLoseWnd->GetSettingsName() : "");

    ASSERT_TRUE(flow.Choose(m.m_pYouLoseWnd, IDC_YOULOSE_PLAYAGAIN));
    EXPECT_EQ(ST_PLAYING, flow.State());
    ASSERT_NE(nullptr, m.m_pGameWnd);
    EXPECT_EQ(GAME_CLASSIC, m.m_pGameWnd->GetGameType());
    EXPECT_EQ(settings, m.m_pGameWnd->GetSettingsName() ? m.m_pGameWnd->GetSettingsName() : "");
    EXPECT_EQ(nullptr, m.m_pYouLoseWnd);
    EXPECT_TRUE(flow.FileExists("you_lose.ino"));
}

TEST(GameFlow, LostGameWithAHighScoreTakesTheNameFromTheKeyboard)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CScreenFlow flow(build);
        CScreenManager& m = flow.Manager();
        StartGame(flow, true);
        EndGame(flow, GWS_LOSING, 4321);
        ASSERT_EQ(ST_ENTER_NAME, flow.State());
        EXPECT_EQ((std::vector<DWORD>{IDW_ADDHSCORE, IDW_CLOSE}), flow.Shown());
        EXPECT_FALSE(flow.FileExists(kSaved));
        CAddHighScoreWnd* pEntry = m.m_pAddScoreWnd;
        ASSERT_NE(nullptr, pEntry);
        EXPECT_EQ(4321, pEntry->GetScore());
        EXPECT_EQ(GAME_CLASSIC, pEntry->GetGameType());
        EXPECT_EQ(&pEntry->m_EditBox, g_pFocusWindow);

        UntilOpen(flow, pEntry);
        for (BYTE ch : {'a', 'b'})
            ASSERT_TRUE(TapKey(flow, pEntry->m_Keyboard, ch));
        EXPECT_EQ(u"ab", std::u16string(pEntry->m_EditBox.m_strText.GetString()));
        ASSERT_TRUE(TapKey(flow, pEntry->m_Keyboard, '\r'));
        ASSERT_TRUE(flow.RunUntil(ST_MAIN_MENU));
        EXPECT_EQ(nullptr, m.m_pAddScoreWnd);
        ASSERT_EQ(1, m.m_pClassicTable->GetEntries()->GetSize());
        EXPECT_EQ(u"ab", std::u16string((*m.m_pClassicTable->GetEntries())[0].m_strName.GetString()));
        EXPECT_EQ(4321, (*m.m_pClassicTable->GetEntries())[0].m_nScore);
        EXPECT_EQ(0, m.m_pPuzzleTable->GetEntries()->GetSize());
        EXPECT_EQ(static_cast<CWindow*>(&m), g_pFocusWindow) << "the name entry gives the focus back";
    }
}

// What the name field shows is what the table and HighScores.sco keep: a letter the files' code page
// holds as it is, a Latin letter with marks as its plain letter, any other letter refused as punctuation
// is; the first five letters kept. Real names of several languages among them, typed whole.
TEST(GameFlow, TypedNameIsKeptAsTheFieldShowsIt)
{
    const struct
    {
        const char* typed;
        const char* kept;  // in the field and the table
        const char* bytes; // in the table file and the score file
    } cases[] = {
        {"Zo\u00eb", "Zoe", "Zoe"},                                                         // ë as e
        {"\u0416\u0443\u043a", "\u0416\u0443\u043a", "\xC6\xF3\xEA"},                       // Жук
        {"\u0451\u0401\u04027\u0491", "\u0451\u0401\u04027\u0491", "\xB8\xA8\x80\x37\xB4"}, // ёЁЂ7ґ
        {"\u00c5sa\u0142", "Asal", "Asal"},                                                 // Å and ł
        {"\u00dfa\u03b1b\u00e6", "ab", "ab"}, // ß, α and æ refused
        {"a\U0001F600b", "ab", "ab"},         // a character beyond 16 bits refused, both its halves
        {"a-b.c d?!", "abcd", "abcd"},        // punctuation refused
        {"\u0416\u0443\u043a\u043e\u0432\u0438\u045b", "\u0416\u0443\u043a\u043e\u0432",
         "\xC6\xF3\xEA\xEE\xE2"},                     // five places
        {"\u0218tefan", "Stefa", "Stefa"},            // Romanian Ștefan
        {"\u021au\u021bu", "Tutu", "Tutu"},           // Țuțu
        {"Nguy\u1ec5n", "Nguye", "Nguye"},            // Vietnamese Nguyễn
        {"Ph\u1ea1m", "Pham", "Pham"},                // Phạm
        {"\u0110\u1ed7", "Do", "Do"},                 // Đỗ
        {"L\u01b0u", "Luu", "Luu"},                   // Lưu
        {"H\u1ed3", "Ho", "Ho"},                      // Hồ
        {"Lu\u031bu", "Luu", "Luu"},                  // Lưu typed with its mark apart
        {"\u01cdlvin", "Alvin", "Alvin"},             // Ǎlvin
        {"\u0160\u0165astn\u00fd", "Stast", "Stast"}, // Czech Šťastný
        {"\u0130lkay", "Ilkay", "Ilkay"},             // Turkish İlkay
        {"I\u015f\u0131k", "Isik", "Isik"},           // Işık
        {"\u0141ukasz", "Lukas", "Lukas"},            // Polish Łukasz
        {"\u017b\u00f3\u0142\u0107", "Zolc", "Zolc"}, // Żółć
        {"N\u00fa\u00f1ez", "Nunez", "Nunez"},        // Spanish Núñez
        {"\u00de\u00f3r", "or", "or"},                // Icelandic Þór: the thorn is refused
        {"Gu\u00f0r\u00fan", "Gurun", "Gurun"},       // Guðrún: the eth too
        {"Stra\u00dfe", "Strae", "Strae"},            // German Straße: the sharp s too
        {"\u0407\u0436\u0430\u043a", "\u0407\u0436\u0430\u043a", "\xAF\xE6\xE0\xEA"}, // Ukrainian Їжак
        {"\u0490\u0430\u043d\u043d\u0430", "\u0490\u0430\u043d\u043d\u0430", "\xA5\xE0\xED\xED\xE0"}, // Ґанна
        {"\u0402\u043e\u0440\u0452\u0435", "\u0402\u043e\u0440\u0452\u0435",
         "\x80\xEE\xF0\x90\xE5"}, // Serbian Ђорђе
        {"\u0403\u043e\u0440\u0453\u0438", "\u0403\u043e\u0440\u0453\u0438",
         "\x81\xEE\xF0\x83\xE8"}, // Macedonian Ѓорѓи
        {"\u04d1\u043d\u044f", "\u043d\u044f",
         "\xED\xFF"}, // ӑ, a Cyrillic letter the code page lacks, refused
    };
    for (const auto& c : cases)
        for (const SBuild& build : kBuilds)
        {
            SCOPED_TRACE(std::string(build.program) + ", typed " + c.typed);
            ExpectTypedNameKept(build, c.typed, c.kept, c.bytes);
        }
}

// A lost game is judged against the table of its own kind, and the name goes into that table.
TEST(GameFlow, LostGameIsJudgedAgainstTheTableOfItsKind)
{
    const struct
    {
        const char* what;
        bool classicGame;
        bool classicFull, puzzleFull;
        int32_t state;
    } cases[] = {
        {"puzzle game, classic table full", false, true, false, ST_ENTER_NAME},
        {"puzzle game, puzzle table full", false, false, true, ST_YOU_LOSE},
        {"classic game, puzzle table full", true, false, true, ST_ENTER_NAME},
        {"classic game, classic table full", true, true, false, ST_YOU_LOSE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CScreenFlow flow(kVgaBuild);
        CScreenManager& m = flow.Manager();
        if (c.classicFull)
            FillTable(m.m_pClassicTable);
        if (c.puzzleFull)
            FillTable(m.m_pPuzzleTable);
        const int32_t classicBefore = m.m_pClassicTable->GetEntries()->GetSize();
        const int32_t puzzleBefore = m.m_pPuzzleTable->GetEntries()->GetSize();
        StartGame(flow, c.classicGame);
        ASSERT_EQ(c.classicGame ? GAME_CLASSIC : GAME_PUZZLE, m.m_pGameWnd->GetGameType());
        EndGame(flow, GWS_LOSING, 4321);
        ASSERT_EQ(c.state, flow.State());
        if (c.state != ST_ENTER_NAME)
        {
            EXPECT_EQ((std::vector<DWORD>{IDW_YOULOSE, IDW_CLOSE}), flow.Shown());
            continue;
        }
        CAddHighScoreWnd* pEntry = m.m_pAddScoreWnd;
        ASSERT_NE(nullptr, pEntry);
        EXPECT_EQ(c.classicGame ? GAME_CLASSIC : GAME_PUZZLE, pEntry->GetGameType());
        UntilOpen(flow, pEntry);
        ASSERT_TRUE(TapKey(flow, pEntry->m_Keyboard, 'q'));
        ASSERT_TRUE(TapKey(flow, pEntry->m_Keyboard, '\r'));
        ASSERT_TRUE(flow.RunUntil(ST_MAIN_MENU));
        CHighScoreTable* pOwn = c.classicGame ? m.m_pClassicTable : m.m_pPuzzleTable;
        CHighScoreTable* pOther = c.classicGame ? m.m_pPuzzleTable : m.m_pClassicTable;
        ASSERT_EQ((c.classicGame ? classicBefore : puzzleBefore) + 1, pOwn->GetEntries()->GetSize());
        EXPECT_EQ(u"q", std::u16string((*pOwn->GetEntries())[0].m_strName.GetString()));
        EXPECT_EQ(4321, (*pOwn->GetEntries())[0].m_nScore);
        EXPECT_EQ(c.classicGame ? puzzleBefore : classicBefore, pOther->GetEntries()->GetSize());
    }
}

// A player who shoots with Enter presses it on as the game is lost: the device's Enter (its key or its
// character) confirms nothing and types nothing before the name entry is whole or within a second after
// it, and confirms once that has passed; the on-screen keyboard's Enter and OK confirm at once.
TEST(GameFlow, DeviceEnterConfirmsTheNameOnlyASecondAfterTheEntryIsWhole)
{
    constexpr int kBeforeWhole = -1;
    const struct
    {
        const char* what;
        int ticks; // after the frame in which the entry is whole, or kBeforeWhole
        EConfirm how;
        bool confirms;
    } cases[] = {
        {"Enter before the entry is whole", kBeforeWhole, EConfirm::DeviceKey, false},
        {"its character before the entry is whole", kBeforeWhole, EConfirm::DeviceChar, false},
        {"Enter as the entry is whole", 0, EConfirm::DeviceKey, false},
        {"Enter most of a second later", 25, EConfirm::DeviceKey, false},
        {"its character most of a second later", 25, EConfirm::DeviceChar, false},
        {"Enter over a second later", 35, EConfirm::DeviceKey, true},
        {"its character over a second later", 35, EConfirm::DeviceChar, true},
        {"the on-screen Enter as the entry is whole", 0, EConfirm::KeyboardEnter, true},
        {"OK as the entry is whole", 0, EConfirm::OkTap, true},
    };
    for (const auto& c : cases)
        for (const SBuild& build : kBuilds)
        {
            SCOPED_TRACE(std::string(build.program) + ": " + c.what);
            CScreenFlow flow(build);
            CAddHighScoreWnd* pEntry = EnterName(flow);
            ASSERT_NE(nullptr, pEntry);
            if (c.ticks == kBeforeWhole)
                ASSERT_FALSE(AllButtonsReleased(*pEntry));
            else
            {
                ASSERT_TRUE(UntilWhole(flow, pEntry));
                flow.Frames(c.ticks);
            }
            ASSERT_TRUE(Confirm(flow, pEntry, c.how));
            if (c.confirms)
            {
                ExpectConfirmedAtOnce(flow, pEntry);
                continue;
            }
            // Nothing happens, then or later; an Enter once the second has passed confirms the name.
            ASSERT_TRUE(UntilWhole(flow, pEntry));
            flow.Frames(40);
            ASSERT_NO_FATAL_FAILURE(ExpectNothingConfirmed(flow, pEntry));
            ASSERT_TRUE(Confirm(flow, pEntry, EConfirm::DeviceKey));
            ExpectConfirmedAtOnce(flow, pEntry);
        }
}

// Key repeats never reach the screens: an Enter pressed too early and held past the second confirms
// nothing, neither then nor at its release; pressed again, it confirms.
TEST(GameFlow, DeviceEnterHeldFromTooEarlyConfirmsOnlyWhenPressedAgain)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CScreenFlow flow(build);
        CAddHighScoreWnd* pEntry = EnterName(flow);
        ASSERT_NE(nullptr, pEntry);
        ASSERT_TRUE(UntilWhole(flow, pEntry));
        flow.Frames(10);
        flow.Driver().KeyDown(VK_RETURN);
        flow.Frames(60);
        flow.Driver().KeyUp(VK_RETURN);
        flow.Frames(10);
        ASSERT_NO_FATAL_FAILURE(ExpectNothingConfirmed(flow, pEntry));
        flow.Driver().KeyDown(VK_RETURN);
        ExpectConfirmedAtOnce(flow, pEntry);
    }
}

// The field's frame is a button too: tapped as the entry opens, it stays pressed; the second is counted
// from when OK has come in all the same.
TEST(GameFlow, DeviceEnterCountsAfterATapOnTheFieldsFrameAsTheEntryOpens)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CScreenFlow flow(build);
        CAddHighScoreWnd* pEntry = EnterName(flow);
        ASSERT_NE(nullptr, pEntry);
        CPopupButton* pFrame = pEntry->FindButton(IDC_ADDHS_UNDER);
        const CPopupButton* pOk = pEntry->FindButton(IDC_ADDHS_OK);
        for (int i = 0; i < 200 && !pFrame->m_bVisible; ++i)
            flow.Frame();
        ASSERT_NE(BST_RELEASED, pOk->GetState());
        RECT rc = pFrame->m_rcWindow; // beside the name field, which lies within it
        pEntry->RectToScreen(&rc);
        flow.Driver().Tap(rc.left + 2, (rc.top + rc.bottom) / 2);
        ASSERT_EQ(BST_PRESSED, pFrame->GetState());
        for (int i = 0; i < 200 && pOk->GetState() != BST_RELEASED; ++i)
            flow.Frame();
        ASSERT_EQ(BST_RELEASED, pOk->GetState());
        flow.Frames(35);
        ASSERT_EQ(BST_PRESSED, pFrame->GetState());
        ASSERT_TRUE(Confirm(flow, pEntry, EConfirm::DeviceKey));
        ExpectConfirmedAtOnce(flow, pEntry);
    }
}

TEST(GameFlow, WonClassicGameShowsYouWinThenNameEntryOrMainMenu)
{
    for (bool high : {true, false})
    {
        SCOPED_TRACE(high ? "a high score" : "no high score");
        CScreenFlow flow(kQvgaBuild);
        CScreenManager& m = flow.Manager();
        if (!high)
            FillTable(m.m_pClassicTable);
        StartGame(flow, true);
        EndGame(flow, GWS_CLEARED, 777);
        ASSERT_EQ(ST_YOU_WIN, flow.State());
        EXPECT_EQ((std::vector<DWORD>{IDW_YOUWIN, IDW_CLOSE}), flow.Shown());
        EXPECT_EQ(nullptr, m.m_pGameWnd);
        EXPECT_FALSE(flow.FileExists(kSaved)) << "a won game leaves no saved game";
        ASSERT_NE(nullptr, m.m_pYouWinWnd);
        EXPECT_EQ(777, m.m_pYouWinWnd->GetScore());
        EXPECT_EQ(GAME_CLASSIC, m.m_pYouWinWnd->GetGameType());
        // It closes by time.
        for (int i = 0; i < 400 && flow.State() == ST_YOU_WIN; ++i)
            flow.Frame();
        ASSERT_TRUE(flow.Settle());
        if (high)
        {
            EXPECT_EQ(ST_ENTER_NAME, flow.State());
            ASSERT_NE(nullptr, m.m_pAddScoreWnd);
            EXPECT_EQ(777, m.m_pAddScoreWnd->GetScore());
            EXPECT_EQ((std::vector<DWORD>{IDW_ADDHSCORE, IDW_CLOSE}), flow.Shown());
        }
        else
        {
            EXPECT_EQ(ST_MAIN_MENU, flow.State());
            EXPECT_EQ((std::vector<DWORD>{IDW_MAINMENU, IDW_CLOSE}), flow.Shown());
        }
        EXPECT_EQ(nullptr, m.m_pYouWinWnd);
    }
}

TEST(GameFlow, ClearedPuzzleLevelShowsTheNextLevelAndCarriesTheScore)
{
    CScreenFlow flow(kVgaBuild);
    CScreenManager& m = flow.Manager();
    StartGame(flow, false);
    ASSERT_EQ(GAME_PUZZLE, m.m_pGameWnd->GetGameType()) << "the first level of the easy set";
    EXPECT_EQ(u"easy_puzzle", std::u16string(m.m_pGameWnd->GetPuzzleSet().GetString()));
    EndGame(flow, GWS_CLEARED, 250);
    ASSERT_EQ(ST_PUZZLE_INFO, flow.State());
    EXPECT_EQ((std::vector<DWORD>{IDW_PUZZLE_DSP, IDW_CLOSE}), flow.Shown());
    EXPECT_EQ(nullptr, m.m_pGameWnd);
    EXPECT_TRUE(flow.FileExists(kSaved)) << "a level with a next one is saved";
    CPuzzleDisplayWnd* pScreen = m.m_pPuzzleDisplayWnd;
    ASSERT_NE(nullptr, pScreen);
    EXPECT_EQ(250, pScreen->GetScore());
    // The text comes once the button is in; the screen then moves on by itself.
    for (int i = 0; i < 300 && flow.State() == ST_PUZZLE_INFO; ++i)
        flow.Frame();
    ASSERT_TRUE(flow.RunUntil(ST_PLAYING));
    ASSERT_NE(nullptr, m.m_pGameWnd);
    EXPECT_EQ(1, m.m_pGameWnd->GetPuzzleLevel());
    EXPECT_EQ(GAME_PUZZLE, m.m_pGameWnd->GetGameType());
    EXPECT_EQ(250, m.m_pGameWnd->GetScore()) << "the points run on";
    EXPECT_EQ(nullptr, m.m_pPuzzleDisplayWnd);
    EXPECT_EQ((std::vector<DWORD>{IDW_GAME, IDW_CLOSE}), flow.Shown());
}

TEST(GameFlow, LastPuzzleLevelGoesStraightToYouWin)
{
    CScreenFlow flow(kQvgaBuild);
    CScreenManager& m = flow.Manager();
    StartGame(flow, false);
    m.m_pGameWnd->SetPuzzleSet(u"flow_puzzle_without_more");
    CGameWnd* pGame = m.m_pGameWnd;
    pGame->SetScore(640);
    pGame->m_nGameState = GWS_CLEARED;
    // The level's command, then the tick that carries it out.
    for (int i = 0; i < 5 && flow.State() == ST_PLAYING; ++i)
        flow.Frame();
    ASSERT_EQ(ST_LEVEL_DONE, flow.State());
    flow.Frame();
    EXPECT_EQ(ST_YOU_WIN, flow.State()) << "in the same tick";
    EXPECT_EQ((std::vector<DWORD>{IDW_YOUWIN, IDW_CLOSE}), flow.Shown());
    EXPECT_EQ(nullptr, m.m_pPuzzleDisplayWnd);
    EXPECT_EQ(nullptr, m.m_pGameWnd);
    ASSERT_NE(nullptr, m.m_pYouWinWnd);
    EXPECT_EQ(640, m.m_pYouWinWnd->GetScore());
    EXPECT_EQ(GAME_PUZZLE, m.m_pYouWinWnd->GetGameType());
    EXPECT_FALSE(flow.FileExists(kSaved));
    EXPECT_FALSE(flow.FileExists(".ino")) << "the refused screen writes no state file";
}

TEST(GameFlow, InGameMenuPausesResumesAndVisitsOptions)
{
    CScreenFlow flow(kVgaBuild);
    CScreenManager& m = flow.Manager();
    StartGame(flow, true);
    CGameWnd* pGame = m.m_pGameWnd;
    flow.Send(CMD_GAME_MENU);
    flow.Frame();
    EXPECT_EQ(ST_GAME_MENU, flow.State());
    EXPECT_EQ((std::vector<DWORD>{IDW_TEMPMENU, IDW_CLOSE}), flow.Shown());
    EXPECT_EQ(pGame, m.m_pGameWnd) << "kept while hidden";

    ASSERT_TRUE(flow.Choose(m.m_pGameMenu, IDC_TEMPMENU_OPTIONS));
    EXPECT_EQ(ST_OPTIONS_FROM_GAME, flow.State());
    EXPECT_EQ((std::vector<DWORD>{IDW_OPTIONS, IDW_CLOSE}), flow.Shown());
    ASSERT_TRUE(flow.Choose(m.m_pOptionsMenu, IDC_OPTIONS_BACK));
    EXPECT_EQ(ST_GAME_MENU, flow.State());
    EXPECT_EQ((std::vector<DWORD>{IDW_TEMPMENU, IDW_CLOSE}), flow.Shown());
    EXPECT_EQ(pGame, m.m_pGameWnd);

    ASSERT_TRUE(flow.Choose(m.m_pGameMenu, IDC_TEMPMENU_BACK));
    EXPECT_EQ(ST_PLAYING, flow.State());
    EXPECT_EQ((std::vector<DWORD>{IDW_GAME, IDW_CLOSE}), flow.Shown());
    EXPECT_EQ(pGame, m.m_pGameWnd);
    EXPECT_EQ(nullptr, m.m_pGameMenu);
}

// Main menu and play again in the in-game menu ask first; both save the game they end.
TEST(GameFlow, InGameMenuLeavesTheGameAfterConfirmation)
{
    for (int32_t button : {IDC_TEMPMENU_MAINMENU, IDC_TEMPMENU_PLAYAGAIN})
    {
        SCOPED_TRACE(button);
        CScreenFlow flow(kQvgaBuild);
        CScreenManager& m = flow.Manager();
        StartGame(flow, true);
        m.m_pGameWnd->SetScore(999);
        flow.Send(CMD_GAME_MENU);
        flow.Frame();
        ASSERT_TRUE(flow.TapButton(m.m_pGameMenu, button));
        flow.Frames(20);
        EXPECT_EQ(ST_GAME_MENU, flow.State()) << "nothing is sent before the answer";
        CMessageBox* pBox = m.m_pGameMenu->m_pConfirmBox;
        ASSERT_NE(nullptr, pBox);
        EXPECT_EQ(static_cast<CWindow*>(pBox), g_pModalWindow);
        RECT rc = pBox->m_OkButton.m_rcWindow;
        pBox->RectToScreen(&rc);
        flow.Driver().Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        ASSERT_TRUE(flow.Settle());
        // The box is gone; only a new game's hidden version box holds the modal window.
        EXPECT_EQ(m.m_pGameWnd != nullptr ? &m.m_pGameWnd->m_VersionBox : nullptr, g_pModalWindow);
        EXPECT_EQ(nullptr, m.m_pGameMenu);
        EXPECT_TRUE(flow.FileExists(kSaved));
        std::vector<std::string> sections = flow.Sections(kSaved, true);
        ASSERT_FALSE(sections.empty());
        EXPECT_EQ("finalize", sections.back()) << "the game saved itself to the end";
        if (button == IDC_TEMPMENU_MAINMENU)
        {
            EXPECT_EQ(ST_MAIN_MENU, flow.State());
            EXPECT_EQ(nullptr, m.m_pGameWnd);
            EXPECT_EQ((std::vector<DWORD>{IDW_MAINMENU, IDW_CLOSE}), flow.Shown());
        }
        else
        {
            EXPECT_EQ(ST_PLAYING, flow.State());
            ASSERT_NE(nullptr, m.m_pGameWnd);
            EXPECT_EQ(0, m.m_pGameWnd->GetScore()) << "a new game";
            EXPECT_EQ(GAME_CLASSIC, m.m_pGameWnd->GetGameType());
            EXPECT_EQ((std::vector<DWORD>{IDW_GAME, IDW_CLOSE}), flow.Shown());
        }
    }
}

// A game left through the menu is offered again at the next start.
TEST(GameFlow, SavedGameIsContinuedAtTheNextStart)
{
    std::vector<BYTE> saved;
    {
        CScreenFlow flow(kVgaBuild);
        StartGame(flow, true);
        flow.Manager().m_pGameWnd->SetScore(3210);
        flow.Send(CMD_GAME_MENU);
        flow.Frame();
        flow.Send(CMD_TEMPMENU_MAINMENU);
        flow.Frame();
        ASSERT_EQ(ST_MAIN_MENU, flow.State());
        saved = ReadTestFile(flow.FilePath(kSaved));
    }
    ASSERT_FALSE(saved.empty());
    CScreenFlow flow(kVgaBuild, [&](CScreenFlow& f) { WriteTestFile(f.FilePath(kSaved), saved); });
    flow.Send(CMD_INTRO_DONE);
    flow.Frame();
    ASSERT_EQ(ST_CONTINUE_MENU, flow.State());
    flow.Send(CMD_CONTINUE_CONTINUE);
    flow.Frame();
    EXPECT_EQ(ST_PLAYING, flow.State());
    ASSERT_NE(nullptr, flow.Manager().m_pGameWnd);
    EXPECT_EQ(GWS_PLAYING, flow.Manager().m_pGameWnd->GetState());
    EXPECT_EQ(3210, flow.Manager().m_pGameWnd->GetScore()) << "the saved game, not a new one";
    EXPECT_EQ(nullptr, g_pPopupBackground) << "leaving the popups for the game frees their background";
}

TEST(GameFlow, GameLostWithoutAGameWindowDoesNothing)
{
    CScreenFlow flow(kVgaBuild);
    flow.Send(CMD_INTRO_DONE);
    flow.Frame();
    EXPECT_EQ(MR_HANDLED, flow.Send(CMD_GAME_LOST, 100));
    EXPECT_EQ(ST_MAIN_MENU, flow.State());
    flow.Frame();
    EXPECT_EQ((std::vector<DWORD>{IDW_MAINMENU, IDW_CLOSE}), flow.Shown());
}

// The puzzle-level screen reports the end of the set from its drawing: the manager takes it out of the
// tree at once, during the drawing walk, and shows the you-win screen on its next tick.
TEST(GameFlow, PuzzleScreenThatFindsNoNextLevelEndsTheSetFromItsDrawing)
{
    CScreenFlow flow(kVgaBuild);
    CScreenManager& m = flow.Manager();
    StartGame(flow, false);
    EndGame(flow, GWS_CLEARED, 480);
    ASSERT_EQ(ST_PUZZLE_INFO, flow.State());
    CPuzzleDisplayWnd* pScreen = m.m_pPuzzleDisplayWnd;
    ASSERT_NE(nullptr, pScreen);
    pScreen->SetPuzzleSet(u"no_such_set");
    ASSERT_TRUE(flow.RunUntil(ST_YOU_WIN));
    EXPECT_EQ(nullptr, m.m_pPuzzleDisplayWnd);
    EXPECT_EQ((std::vector<DWORD>{IDW_YOUWIN, IDW_CLOSE}), flow.Shown());
    ASSERT_NE(nullptr, m.m_pYouWinWnd);
    EXPECT_EQ(480, m.m_pYouWinWnd->GetScore());
    EXPECT_EQ(GAME_PUZZLE, m.m_pYouWinWnd->GetGameType());
}

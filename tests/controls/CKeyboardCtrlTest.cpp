/*
 * Drives a CKeyboardCtrl with a simulated pen and checks what reaches the window that takes its
 * keys. The fixture fills the control from the g_KeyboardRows tables, TapKey turns a key into a
 * screen point, and the sink writes down each character and key message as a short string. Keys
 * act on the release, so a test needs both a press and a release before it reads the sink, and
 * reading empties it. The tests of layout switching and of darkened keys use small key tables of
 * their own.
 */
#include "controls/CKeyboardCtrl.h"
#include "controls/KeyboardLayout.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSpeaker.h"

#include <numeric>

namespace
{
constexpr DWORD KEYBOARD_ID = 71;
// Driver points are screen points and so add this offset, while points given straight to OnPenDown
// and OnPenUp are relative to the keyboard: screen y 170 is y 70 there.
constexpr LONG KEYBOARD_TOP = 100;
constexpr LONG ROW_HEIGHT = 30;

// A window that records the keys and characters routed to it.
class CKeySink : public CWindow
{
public:
    std::vector<std::string> m_Events;

    void OnChar(WCHAR ch, DWORD) override
    {
        // Codes from 128 up are written as numbers, which keeps the strings plain ASCII: 0x430
        // becomes "char 1072".
        m_Events.push_back(ch < 128 ? std::string("char ") + (char)ch : "char " + std::to_string(ch));
    }
    void OnKeyDown(int key, DWORD vk) override
    {
        m_Events.push_back("down " + std::to_string(vk) + " key " + std::to_string(key));
    }
    void OnKeyUp(int, DWORD vk) override { m_Events.push_back("up " + std::to_string(vk)); }
    // The exchange hands the list over and leaves an empty one behind, so each call answers for
    // the events since the call before.
    std::vector<std::string> Take() { return std::exchange(m_Events, {}); }
};

class KeyboardTest : public ControlTest
{
protected:
    // The name-entry keyboard: five rows of the given width (372: every row as wide as its widest).
    void Make(CKeyboardCtrl& keyboard, LONG rowWidth = 372, int32_t variants = 2)
    {
        // Five rows of 30 and 10 more make the window 160 high, and 380 is 8 wider than the widest
        // row. That leaves points inside the window that no key covers, such as (373, 10) and (10,
        // 155).
        RECT rc = {0, KEYBOARD_TOP, 380, KEYBOARD_TOP + 5 * ROW_HEIGHT + 10};
        ASSERT_EQ(S_OK, keyboard.CreateFromIds(KEYBOARD_ID, &rc, &m_Root, 0, 0, variants));
        for (int32_t row = 0; row < KEYBOARD_ROW_COUNT; ++row)
        {
            // The bottom edge still counts as part of a row, so each row stops one short of the
            // next: row 1 holds y 0 to 29 and row 2 begins at 30.
            RECT rcRow = {0, row * ROW_HEIGHT, rowWidth, (row + 1) * ROW_HEIGHT - 1};
            ASSERT_EQ(1, keyboard.AddRow(rcRow, g_KeyboardRows[row].pKeys, g_KeyboardRows[row].nCount));
        }
    }

    // Taps the key of the row (1 to 5) whose lower case in layout 0 is ch (or whose command is ch), at
    // the middle of its given width.
    void TapKey(int row, BYTE ch)
    {
        const KeyboardRowTable& table = g_KeyboardRows[row - 1];
        LONG x = 0;
        for (int32_t i = 0; i < table.nCount; ++i)
        {
            const KeyDef& key = table.pKeys[i];
            // A command key has 0 as its lower case and the command in the next slot. Asking for
            // that 0 keeps a printable key from matching by its upper case: '|' finds the key
            // {'|', '/'}, but '/' does not.
            if (key.chars[0] == ch || (key.chars[0] == 0 && key.chars[1] == ch))
            {
                // The x is summed from the unscaled widths, so this holds only while the rows are
                // at least as wide as their keys. Shift, first in row 4 and 48 wide, is tapped at
                // x 24, y 100 + 90 + 10 = 200.
                m_Driver.Tap(x + key.nWidth / 2, KEYBOARD_TOP + (row - 1) * ROW_HEIGHT + 10);
                return;
            }
            x += key.nWidth;
        }
        ADD_FAILURE() << "no key " << (int)ch << " in row " << row;
    }

    CKeySink m_Sink;
};
} // namespace

// Pins each row by its key count and total width, then a sample of single keys. The points used in
// the other tests rest on these widths.
TEST_F(KeyboardTest, LayoutTablesAsGiven)
{
    const int32_t counts[] = {13, 13, 12, 12, 6};
    // Rows 2 and 4 end at 346 and 342, short of the 372 of the others, which leaves a strip at
    // their right without a key.
    const int32_t widths[] = {372, 346, 372, 342, 372};
    for (int32_t row = 0; row < KEYBOARD_ROW_COUNT; ++row)
    {
        const KeyboardRowTable& table = g_KeyboardRows[row];
        EXPECT_EQ(counts[row], table.nCount);
        EXPECT_EQ(widths[row], std::accumulate(table.pKeys, table.pKeys + table.nCount, 0,
                                               [](int32_t sum, const KeyDef& k) { return sum + k.nWidth; }));
        for (int32_t i = 0; i < table.nCount; ++i)
            EXPECT_EQ(0, table.pKeys[i].nReserved);
    }
    // The row counts from 1 and the index from 0. The result is the width, the lower case and the
    // upper case of the first layout.
    auto keys = [](int row, int index) {
        const KeyDef& k = g_KeyboardRows[row - 1].pKeys[index];
        return std::vector<int>{k.nWidth, k.chars[0], k.chars[1]};
    };
    EXPECT_EQ((std::vector<int>{28, '7', '7'}), keys(1, 6));
    EXPECT_EQ((std::vector<int>{54, 0, 0x08}), keys(1, 12));
    EXPECT_EQ((std::vector<int>{26, 0, 0x09}), keys(2, 0));
    EXPECT_EQ((std::vector<int>{26, '[', '{'}), keys(2, 11));
    EXPECT_EQ((std::vector<int>{54, 0, KBD_CMD_CAPS}), keys(3, 0));
    // The code 0x13 is sent as it stands: the "enter" case below expects it as "down 19".
    EXPECT_EQ((std::vector<int>{52, 0, 0x13}), keys(3, 11));
    EXPECT_EQ((std::vector<int>{48, 0, KBD_CMD_SHIFT}), keys(4, 0));
    EXPECT_EQ((std::vector<int>{26, '\'', '"'}), keys(4, 11));
    EXPECT_EQ((std::vector<int>{58, 0, 0x11}), keys(5, 0));
    EXPECT_EQ((std::vector<int>{26, '|', '/'}), keys(5, 2));
    EXPECT_EQ((std::vector<int>{182, ' ', ' '}), keys(5, 3));
    EXPECT_EQ((std::vector<int>{40, 0, 0x27}), keys(5, 5));
    // The layout command is therefore tested with a hand-made table, in
    // LayoutKeyWrapsAroundTheVariants.
    for (int32_t row = 0; row < KEYBOARD_ROW_COUNT; ++row)
        for (int32_t i = 0; i < g_KeyboardRows[row].nCount; ++i)
            EXPECT_NE(KBD_CMD_NEXT_LAYOUT, g_KeyboardRows[row].pKeys[i].chars[1])
                << "no key changes the layout";
}

// Points in the keyboard's coordinates; the rows are 372 pixels wide.
TEST_F(KeyboardTest, HitTest)
{
    // An empty list marks a point without a key. Right edges still hit: the last key of row 1 is
    // 54 wide and covers 318 to 372, so 372 types and 373 does not.
    const struct
    {
        int x, y;
        std::vector<std::string> typed;
    } cases[] = {
        {0, 10, {"char 1"}},    {26, 10, {"char 1"}}, // the border of "1" and "2": the left key wins
        {27, 10, {"char 2"}},   {372, 10, {"down 8 key 0", "up 8"}},
        {373, 10, {}},          {346, 40, {"char ]"}},
        {360, 40, {}}, // right of the last key of row 2
        {200, 130, {"char  "}}, {300, 130, {"down 37 key 1", "up 37"}},
        {10, 29, {"char 1"}}, // the bottom edge of row 1
        {10, 155, {}},        // below the rows
    };
    CKeyboardCtrl keyboard;
    Make(keyboard);
    m_Sink.SetFocus();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(S_OK, m_Driver.PenDown(c.x, KEYBOARD_TOP + c.y)) << "handled also without a key";
        EXPECT_EQ(!c.typed.empty(), keyboard.m_bKeyPressed);
        // The keyboard takes the capture only when a key was hit, which brings the release back to
        // it wherever the pen has gone.
        EXPECT_EQ(c.typed.empty() ? nullptr : &keyboard, g_pCaptureWindow);
        m_Driver.PenUp(c.x, KEYBOARD_TOP + c.y);
        EXPECT_EQ(c.typed, m_Sink.Take());
        EXPECT_EQ(nullptr, g_pCaptureWindow);
        EXPECT_FALSE(keyboard.m_bKeyPressed);
    }
    // The point (10, 10) hits "1" while the keyboard is shown, so the failure comes from the
    // hidden state and not from a miss.
    keyboard.m_bVisible = FALSE;
    EXPECT_EQ(ERR_FAILED, keyboard.OnPenDown(10, 10, nullptr));
    EXPECT_EQ(ERR_FAILED, keyboard.OnPenUp(10, 10, nullptr));
}

// Variant 0 is the lower case and 1 the upper. Caps switches between them for good, and shift
// picks the opposite for one character: with caps on, shift gives "a" and the next key "A" again.
TEST_F(KeyboardTest, ShiftIsOneShotAndCapsStays)
{
    const BYTE SHIFT = KBD_CMD_SHIFT, CAPS = KBD_CMD_CAPS;
    // Any character key uses shift up, even a digit that looks the same in both cases, so "q"
    // after shift and "7" is lower case. A command key such as 0x08 leaves shift armed.
    const struct
    {
        const char* name;
        std::vector<std::pair<int, BYTE>> keys;
        std::vector<std::string> typed;
        BOOL caps;
        int32_t variant;
    } cases[] = {
        {"shift a a", {{4, SHIFT}, {3, 'a'}, {3, 'a'}}, {"char A", "char a"}, 0, 0},
        {"caps shift a", {{3, CAPS}, {4, SHIFT}, {3, 'a'}}, {"char a"}, 1, 1},
        {"caps shift a a", {{3, CAPS}, {4, SHIFT}, {3, 'a'}, {3, 'a'}}, {"char a", "char A"}, 1, 1},
        {"caps a caps a", {{3, CAPS}, {3, 'a'}, {3, CAPS}, {3, 'a'}}, {"char A", "char a"}, 0, 0},
        {"shift twice", {{4, SHIFT}, {4, SHIFT}, {3, 'a'}}, {"char a"}, 0, 0},
        {"shift on a sign", {{4, SHIFT}, {5, '|'}, {5, '|'}}, {"char /", "char |"}, 0, 0},
        {"shift on a digit", {{4, SHIFT}, {1, '7'}, {2, 'q'}}, {"char 7", "char q"}, 0, 0},
        {"enter", {{3, 0x13}}, {"down 19 key 0", "up 19"}, 0, 0},
        {"shift stays armed over a command key",
         {{4, SHIFT}, {1, 0x08}, {3, 'a'}},
         {"down 8 key 0", "up 8", "char A"},
         0,
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh keyboard for each case, so that no caps or shift carries over from the one
        // before.
        CKeyboardCtrl keyboard;
        Make(keyboard);
        m_Sink.SetFocus();
        for (const auto& [row, ch] : c.keys)
            TapKey(row, ch);
        EXPECT_EQ(c.typed, m_Sink.Take());
        EXPECT_EQ(c.caps, keyboard.m_bCaps);
        EXPECT_EQ(c.variant, keyboard.m_nVariant);
        // By the end shift has been spent on a character, cancelled by a second tap, or was not
        // used.
        EXPECT_FALSE(keyboard.m_bShift);
    }
}

TEST_F(KeyboardTest, ReleasedAnywhereTheKeyTypes)
{
    CKeyboardCtrl keyboard;
    Make(keyboard);
    m_Sink.SetFocus();
    // The first key of row 2 is 26 wide, so x 40 falls on the second. The later points, at y 10
    // and 5, lie above the keyboard's top at 100.
    m_Driver.PenDown(40, KEYBOARD_TOP + 40); // "q"
    m_Driver.PenMove(200, 10);
    m_Driver.PenUp(230, 5);
    EXPECT_EQ(std::vector<std::string>{"char q"}, m_Sink.Take());

    m_Driver.PenDown(40, KEYBOARD_TOP + 40);
    CWindow::SetCapture(&m_Sink);
    EXPECT_FALSE(keyboard.m_bKeyPressed) << "a key whose capture is taken does nothing";
    // The capture is freed before the release, so the pen-up is not sent to the sink that held it.
    CWindow::SetCapture(nullptr);
    m_Driver.PenUp(40, KEYBOARD_TOP + 40);
    EXPECT_TRUE(m_Sink.Take().empty());
}

// Without a focus window the characters go to the modal window, else to the keyboard itself.
TEST_F(KeyboardTest, CharactersFollowTheKeyRouting)
{
    CKeyboardCtrl keyboard;
    Make(keyboard);
    CKeySink modal;
    g_pModalWindow = &modal;
    // The handlers are called directly, in the keyboard's own coordinates, because a modal window
    // keeps the driver's pen from the windows outside it.
    auto tap = [&](int x, int y) {
        keyboard.OnPenDown(x, y, nullptr);
        keyboard.OnPenUp(x, y, nullptr);
    };
    tap(65, 70); // "a"
    EXPECT_EQ(std::vector<std::string>{"char a"}, modal.Take());
    m_Sink.SetFocus();
    m_Sink.m_bVisible = FALSE;
    tap(90, 70); // "s"
    EXPECT_EQ(std::vector<std::string>{"char s"}, modal.Take()) << "a hidden focus window is passed over";
    m_Sink.m_bVisible = TRUE;
    tap(65, 70);
    EXPECT_EQ(std::vector<std::string>{"char a"}, m_Sink.Take());
    EXPECT_TRUE(modal.Take().empty());
    // The global must let go of the local window before that window is destroyed.
    g_pModalWindow = nullptr;
}

// A row narrower than its keys shares its width out; one wide enough keeps the widths.
TEST_F(KeyboardTest, NarrowRowsScaleTheirKeys)
{
    const KeyboardRowTable& table = g_KeyboardRows[0];
    // The keys add up to 372. At 372 and 400 they keep their widths, at 186 they are halved, and
    // at 13 there is about one pixel for each key.
    for (LONG width : {372L, 400L, 186L, 236L, 13L})
    {
        SCOPED_TRACE(width);
        KeyRow row = {{4, 0, 4 + width, 20}, table.pKeys, table.nCount};
        LONG previous = row.rc.left, given = row.rc.left;
        for (int32_t i = 0; i < table.nCount; ++i)
        {
            LONG start, end;
            CKeyboardCtrl::KeySpan(row, i, &start, &end);
            EXPECT_EQ(previous, start) << "keys follow one another";
            // Equal ends are allowed, since a key may shrink to nothing in a very narrow row.
            EXPECT_LE(start, end);
            if (width >= 372)
                EXPECT_EQ(given + table.pKeys[i].nWidth, end) << "the widths as given";
            else
                EXPECT_NEAR((double)table.pKeys[i].nWidth * width / 372, end - start, 1.0);
            previous = end;
            given += table.pKeys[i].nWidth;
        }
        // Rounding must not build up: the scaled keys end exactly at the row's right edge, 4 + 186
        // = 190. In the row of 400 they end at 376 and the rest stays empty.
        EXPECT_EQ(width >= 372 ? 4 + 372 : 4 + width, previous);
    }

    CKeyboardCtrl keyboard;
    Make(keyboard, 186);
    m_Sink.SetFocus();
    // At half width "1" covers 0 to 13 and keeps its right border, so "2" answers from 14. The
    // last key starts at 318 / 2 = 159.
    for (auto [x, typed] :
         {std::pair{13, "char 1"}, {14, "char 2"}, {160, "down 8 key 0"}, {186, "down 8 key 0"}})
    {
        m_Driver.Tap(x, KEYBOARD_TOP + 10);
        std::vector<std::string> events = m_Sink.Take();
        ASSERT_FALSE(events.empty()) << x;
        EXPECT_EQ(typed, events[0]) << x;
    }
}

// The layout key moves on by two variants, a lower and an upper case, and wraps at the variant
// count. With 4 variants the steps are 0, 2, 0, 2; with 2 the first step is already back at 0. A
// count of 6 is held to the four characters a key has.
TEST_F(KeyboardTest, LayoutKeyWrapsAroundTheVariants)
{
    // Lower and upper case of both layouts, and the layout key.
    static const KeyDef keys[] = {{10, {'a', 'A', 0xE0, 0xC0}, 0},
                                  {10, {0, KBD_CMD_NEXT_LAYOUT, 0, KBD_CMD_NEXT_LAYOUT}, 0}};
    const struct
    {
        int32_t variants;
        std::vector<std::string> typed;
    } cases[] = {
        {4, {"char a", "char 1072", "char a"}}, // Cyrillic a, from the code page
        {2, {"char a", "char a", "char a"}},
        {0, {"char a", "char a", "char a"}}, // no variants: nothing to divide by
        {6, {"char a", "char 1072", "char a"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.variants);
        CKeyboardCtrl keyboard;
        RECT rc = {0, KEYBOARD_TOP, 20, KEYBOARD_TOP + 10};
        keyboard.CreateFromIds(KEYBOARD_ID, &rc, &m_Root, 0, 0, c.variants);
        keyboard.AddRow(RECT{0, 0, 20, 10}, keys, 2);
        m_Sink.SetFocus();
        for (int i = 0; i < 3; ++i)
        {
            m_Driver.Tap(5, KEYBOARD_TOP + 5);
            m_Driver.Tap(15, KEYBOARD_TOP + 5);
        }
        EXPECT_EQ(c.typed, m_Sink.Take());
        EXPECT_GE(keyboard.m_nVariant, 0);
        EXPECT_LT(keyboard.m_nVariant, KBD_TABLE_VARIANTS);
    }
}

// A picture of two frames (lower, upper); the pressed key, shift and caps are darkened.
TEST_F(KeyboardTest, DrawsTheVariantAndDarkensItsKeys)
{
    CTestArchive archive;
    archive.AddSolidStrip(1300, 60, 20, {0xFFFF, 0xFFE0});
    archive.Install();
    static const KeyDef keys[] = {{20, {'a', 'A', 'a', 'A'}, 0},
                                  {20, {0, KBD_CMD_SHIFT, 0, KBD_CMD_SHIFT}, 0},
                                  {20, {0, KBD_CMD_CAPS, 0, KBD_CMD_CAPS}, 0}};
    CKeyboardCtrl keyboard;
    // A rectangle without size takes its size from the picture frame, 60 x 20.
    RECT empty = {10, 100, 10, 100};
    keyboard.CreateFromIds(KEYBOARD_ID, &empty, &m_Root, 0, 1300, 2);
    EXPECT_EQ(Edges(RECT{10, 100, 70, 120}), Edges(keyboard.m_rcWindow)) << "sized to the picture";
    keyboard.AddRow(RECT{0, 0, 60, 19}, keys, 3);
    m_Sink.SetFocus();

    // The expected colour is made by the same fill on a single pixel, so rounding in the pixel
    // format is the same on both sides.
    auto darkened = [](COLORREF color) {
        CGameSurface pixel;
        pixel.CreateSurface(0, 1, 1);
        pixel.FillRect(nullptr, color);
        KitEffect dark = {0, 127, 0, {0, 0}};
        pixel.FillRect(nullptr, 0, KIT_FILL_OPACITY, &dark);
        return pixel.GetPixel(0, 0);
    };
    const COLORREF white = RGB(255, 255, 255), yellow = RGB(255, 255, 0);
    // The colours of the three keys' middles.
    auto look = [&] {
        m_Driver.Draw();
        return std::vector<COLORREF>{m_Pixels.Color(20, 110), m_Pixels.Color(40, 110),
                                     m_Pixels.Color(60, 110)};
    };
    EXPECT_EQ((std::vector<COLORREF>{white, white, white}), look());
    m_Driver.PenDown(15, 105);
    EXPECT_EQ((std::vector<COLORREF>{darkened(white), white, white}), look()) << "pressed";
    m_Driver.PenUp(15, 105);
    m_Driver.Tap(35, 105);
    EXPECT_EQ((std::vector<COLORREF>{yellow, darkened(yellow), yellow}), look()) << "shift: upper case";
    // Typing "A" spends the shift, so that caps alone is dark in the next look.
    m_Driver.Tap(15, 105);
    m_Driver.Tap(55, 105);
    EXPECT_EQ((std::vector<COLORREF>{yellow, yellow, darkened(yellow)}), look()) << "caps";
    EXPECT_EQ((std::vector<std::string>{"char a", "char A"}), m_Sink.Take());
}

TEST_F(KeyboardTest, KeySound)
{
    CTestArchive archive;
    CTestSpeaker speaker(&archive.Manager());
    archive.AddBytes(30620, CTestSpeaker::Wav(4000), u"WAVE");
    archive.Install();
    CKeyboardCtrl keyboard;
    Make(keyboard);
    ASSERT_EQ(S_OK, keyboard.LoadKeySound(30620));
    m_Sink.SetFocus();
    m_Driver.PenDown(10, KEYBOARD_TOP + 10);
    EXPECT_FALSE(keyboard.m_KeySound.IsSoundPlaying()) << "the sound comes with the release";
    m_Driver.PenUp(10, KEYBOARD_TOP + 10);
    EXPECT_TRUE(keyboard.m_KeySound.IsSoundPlaying());
    EXPECT_EQ(30, keyboard.m_KeySound.GetSoundVolume());
}

TEST_F(KeyboardTest, ReadyPicture)
{
    CTestArchive archive;
    archive.AddSolidStrip(1301, 30, 10, {0x001F, 0xF800});
    archive.Install();
    CSprite picture;
    ASSERT_EQ(S_OK, picture.LoadArchive(archive.Archive(), 1301));
    CKeyboardCtrl keyboard;
    RECT rc = {5, 200, 5, 200};
    ASSERT_EQ(S_OK, keyboard.CreateFromImages(KEYBOARD_ID, &rc, &m_Root, 0, &picture, 2));
    // A keyboard made from a ready picture has no image id, and it draws from its own m_Image
    // rather than from the sprite passed in.
    EXPECT_EQ(0xFFFFFFFFu, keyboard.m_nImageId);
    EXPECT_EQ(&keyboard.m_Image, keyboard.GetImageSprite());
    EXPECT_EQ(Edges(RECT{5, 200, 35, 210}), Edges(keyboard.m_rcWindow));
    m_Driver.Frames(10);
    EXPECT_TRUE(m_Pixels.Is(6, 201, RGB(0, 0, 255))) << "the picture does not animate";
    // The variant selects the frame: 0 is blue and 1 is red. The picture has two frames, so 5
    // selects none.
    keyboard.m_nVariant = 1;
    m_Driver.Draw();
    EXPECT_TRUE(m_Pixels.Is(6, 201, RGB(255, 0, 0)));
    keyboard.m_nVariant = 5;
    m_Driver.Draw();
    EXPECT_TRUE(m_Pixels.Is(6, 201, RGB(0, 0, 255))) << "a variant without a frame shows the current frame";

    CKeyboardCtrl none;
    ASSERT_EQ(S_OK, none.CreateFromImages(KEYBOARD_ID, &rc, &m_Root, 0, nullptr, 2));
    EXPECT_EQ(nullptr, none.GetImageSprite());
}

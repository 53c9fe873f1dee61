/*
 * Exercises an edit box as the child of a root window that records notifications: typing, the
 * length limit, pen placement of the cursor, the caret and padding. A test creates the box, sets
 * its text and state, sends input through the driver or the root, then checks the box's members,
 * the recorded notifications or the pixels drawn. The fixture turns notifications into strings and
 * black pixels into column lists, so results compare as plain values. Tests that look for black
 * pixels first clear the buffer to white, since leftovers would count as drawn.
 */
#include "controls/CEditBox.h"
#include "core/graphics/TextDrawing.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestFont.h"
#include "tests/support/KitPictures.h"

namespace
{
constexpr DWORD EDIT_ID = 61;
// 100 pixels wide and 16 high, placed off the screen origin so that box and screen coordinates
// differ: x = 0 in the box is x = 10 on the screen.
const RECT EDIT_RECT = {10, 20, 110, 36};
const COLORREF WHITE = RGB(255, 255, 255);

class EditBoxTest : public ControlTest
{
protected:
    // Returns void because ASSERT_EQ requires it; a failure leaves this helper, not the calling
    // test. Without a font the box draws in the default font, and with caret id 0 the caret is a
    // line instead of a picture.
    void Make(CEditBox& box, CBitmapFont* pFont = nullptr, int32_t filter = EDIT_FILTER_ALL,
              DWORD caretId = 0, int32_t blinkHalf = 10)
    {
        ASSERT_EQ(S_OK,
                  box.CreateWithFont(EDIT_ID, &EDIT_RECT, &m_Root, 0, pFont, filter, 0, caretId, blinkHalf));
    }

    // The root's notifications: "key N" and "changed" (a change that does not carry the box reads "bad").
    std::vector<std::string> Notes(const CEditBox& box)
    {
        std::vector<std::string> out;
        for (const CRecordedMessage& m : m_Root.Take())
        {
            // The id is tested before the message type, so a notification under a foreign id shows
            // up as an error whatever it says.
            if (m.extra != EDIT_ID)
                out.push_back("bad extra");
            else if (m.msg == MSG_EDIT_KEY)
                out.push_back("key " + std::to_string(m.value));
            else if (m.msg == MSG_EDIT_CHANGED)
                out.push_back(m.value == (MSGPARAM)&box ? "changed" : "bad");
            else
                out.push_back("message " + std::to_string(m.msg));
        }
        return out;
    }

    // The columns of the first row of the box's text line that are black, against a white screen.
    std::vector<int> BlackColumns(int row)
    {
        std::vector<int> columns;
        // Scans x = 10 to 149, 40 pixels past the right edge, so that black drawn beyond the box
        // is found as well. Black text would count like the caret, so callers use coloured glyphs
        // or an empty box.
        for (int x = EDIT_RECT.left; x < EDIT_RECT.right + 40; ++x)
            if (m_Pixels.Is(x, row, 0))
                columns.push_back(x);
        return columns;
    }
};

// Widens char by char without decoding, so it suits ASCII text only; other characters in the table
// are written as UTF-16 literals or as codes.
std::u16string U16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}
} // namespace

// Events: "char C" (a character), "code N" (the character of that code) and "key N" (a virtual key).
TEST_F(EditBoxTest, KeysAndCharacters)
{
    const struct
    {
        const char* name;
        const char* text;
        int32_t cursor;
        BOOL overwrite;
        // The bits add up: 1 lets digits through, 2 letters, 4 other characters including the
        // space, 8 the space alone, so 15 admits all four groups.
        int32_t filter;
        // A full box can still overwrite: with 5 of 5 characters and the cursor at 2, X replaces
        // c. With the cursor at 5 there is nothing to replace, so the character is refused.
        int32_t max;
        std::vector<std::string> input;
        std::u16string wantText;
        int32_t wantCursor;
        // The order counts: a virtual key is reported before the change it causes, a character
        // after it. A refused character still gives its key note, and overwriting b with b moves
        // the cursor without a "changed".
        std::vector<std::string> notes;
    } cases[] = {
        {"back at 0 changes nothing", "abc", 0, 0, 15, 10, {"key 8"}, u"abc", 0, {"key 8"}},
        {"back", "abc", 2, 0, 15, 10, {"key 8"}, u"ac", 1, {"key 8", "changed"}},
        {"back at the end", "abc", 3, 0, 15, 10, {"key 8"}, u"ab", 2, {"key 8", "changed"}},
        {"delete at the end changes nothing", "abc", 3, 0, 15, 10, {"key 46"}, u"abc", 3, {"key 46"}},
        {"delete", "abc", 1, 0, 15, 10, {"key 46"}, u"ac", 1, {"key 46", "changed"}},
        {"left stops at 0", "abc", 1, 0, 15, 10, {"key 37", "key 37"}, u"abc", 0, {"key 37", "key 37"}},
        {"right stops at the end",
         "abc",
         2,
         0,
         15,
         10,
         {"key 39", "key 39"},
         u"abc",
         3,
         {"key 39", "key 39"}},
        {"other keys only report", "abc", 1, 0, 15, 10, {"key 13"}, u"abc", 1, {"key 13"}},
        {"insert", "ac", 1, 0, 15, 10, {"char b"}, u"abc", 2, {"changed", "key 98"}},
        {"insert key toggles overwrite",
         "abc",
         1,
         0,
         15,
         10,
         {"key 45", "char x"},
         u"axc",
         2,
         {"key 45", "changed", "key 120"}},
        {"overwrite in a full box", "abcde", 2, 1, 15, 5, {"char X"}, u"abXde", 3, {"changed", "key 88"}},
        {"overwrite at the end of a full box", "abcde", 5, 1, 15, 5, {"char X"}, u"abcde", 5, {"key 88"}},
        {"overwrite at the end appends", "abc", 3, 1, 15, 5, {"char X"}, u"abcX", 4, {"changed", "key 88"}},
        {"overwrite with the same character", "abc", 1, 1, 15, 5, {"char b"}, u"abc", 2, {"key 98"}},
        {"full box refuses in insert mode", "abcde", 2, 0, 15, 5, {"char X"}, u"abcde", 2, {"key 88"}},
        {"characters beyond the maximum",
         "a",
         1,
         0,
         15,
         2,
         {"char b", "char c"},
         u"ab",
         2,
         {"changed", "key 98", "key 99"}},
        {"control characters are not inserted",
         "ab",
         2,
         0,
         15,
         10,
         {"code 13", "code 8"},
         u"ab",
         2,
         {"key 13", "key 8"}},
        {"letters and digits refuse a space", "ab", 2, 0, 3, 10, {"char  "}, u"ab", 2, {"key 32"}},
        {"other accepts a space", "ab", 2, 0, 4, 10, {"char  "}, u"ab ", 3, {"changed", "key 32"}},
        {"other refuses letters and digits",
         "",
         0,
         0,
         4,
         10,
         {"char a", "char 7", "char -"},
         u"-",
         1,
         {"key 97", "key 55", "changed", "key 45"}},
        {"digits only", "", 0, 0, 1, 10, {"char a", "char 7"}, u"7", 1, {"key 97", "changed", "key 55"}},
        {"letters of other scripts",
         "",
         0,
         0,
         2,
         10,
         {"code 1046", "code 233", "code 937", "code 1", "char _"},
         u"\u0416\u00e9\u03a9",
         3,
         {"changed", "key 1046", "changed", "key 233", "changed", "key 937", "key 1", "key 95"}},
        {"space only", "", 0, 0, 8, 10, {"char a", "char  "}, u" ", 1, {"key 97", "changed", "key 32"}},
        // The code page's bit: Ж and µ kept, ë, Å and ł as their plain letters, ß and Ω refused.
        {"letters as the code page keeps them",
         "",
         0,
         0,
         EDIT_FILTER_DIGITS | EDIT_FILTER_LETTERS | EDIT_FILTER_CODE_PAGE,
         10,
         {"code 1046", "code 235", "code 197", "code 322", "code 223", "code 937", "code 181", "char 7"},
         u"\u0416eAl\u00b57",
         6,
         {"changed", "key 1046", "changed", "key 235", "changed", "key 197", "changed", "key 322", "key 223",
          "key 937", "changed", "key 181", "changed", "key 55"}},
        {"others as the code page keeps them",
         "",
         0,
         0,
         EDIT_FILTER_OTHER | EDIT_FILTER_CODE_PAGE,
         10,
         {"code 8364", "code 8800", "code 233", "char -"},
         u"\u20ac-",
         2,
         {"changed", "key 8364", "key 8800", "key 233", "changed", "key 45"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEditBox box;
        Make(box, nullptr, c.filter);
        // The limit is set before the text, and the cursor after both, because applying a limit
        // can cut the text and pull the cursor back.
        box.SetMaxLength(c.max);
        box.SetText(reinterpret_cast<const WCHAR*>(U16(c.text).c_str()));
        // Written straight to the members, so that the recorded notes come from the row's events
        // and not from keys used to reach this state.
        box.m_nCursor = c.cursor;
        box.m_bOverwrite = c.overwrite;
        // The focus has to be in place before the events, which go to the driver and the root
        // rather than to the box itself.
        box.SetFocus();
        for (const std::string& event : c.input)
        {
            // Splits at the first space only, so "char" followed by two spaces gives the verb
            // "char" and a single space as its argument.
            std::string verb = event.substr(0, event.find(' '));
            std::string arg = event.substr(verb.size() + 1);
            // Keys and characters take separate routes, which is why the same number can act
            // differently: key 8 deletes the character before the cursor, while code 8 arrives as
            // a control character and is refused.
            if (verb == "key")
                m_Driver.KeyDown((DWORD)std::stoul(arg));
            else if (verb == "code")
                m_Root.DispatchChar((WCHAR)std::stoul(arg), 0);
            else
                m_Root.DispatchChar((WCHAR)(unsigned char)arg[0], 0);
        }
        EXPECT_EQ(c.wantText, std::u16string(box.m_strText.GetString()));
        EXPECT_EQ(c.wantCursor, box.m_nCursor);
        EXPECT_EQ(c.notes, Notes(box));
    }
}

// Both setters enforce the limit: lowering it cuts text already there, and longer text set later
// is cut on the way in.
TEST_F(EditBoxTest, MaximumLengthCutsTheText)
{
    CEditBox box;
    Make(box);
    box.SetText(u"abcdefg");
    // Stands at the end of the seven characters, so the cut to five has to move it to 5; otherwise
    // it would point past the text.
    box.m_nCursor = 7;
    box.SetMaxLength(5);
    EXPECT_EQ(u"abcde", std::u16string(box.m_strText.GetString()));
    EXPECT_EQ(5, box.m_nCursor);
    // A cursor that still fits is left alone when the text is replaced: it stays at 2 in "01234".
    box.m_nCursor = 2;
    box.SetText(u"0123456789");
    EXPECT_EQ(u"01234", std::u16string(box.m_strText.GetString()));
    EXPECT_EQ(2, box.m_nCursor);
    // A null text leaves the old one in place instead of emptying the box.
    box.SetText(nullptr);
    EXPECT_EQ(u"01234", std::u16string(box.m_strText.GetString()));
    EXPECT_TRUE(m_Root.m_Messages.empty()) << "setting the text reports nothing";
}

// Glyphs 6 pixels wide; with the alpha font each character advances by its glyph and one pixel of
// spacing. The point is in the box's own coordinates (the box starts at x = 10).
TEST_F(EditBoxTest, PenDownTakesTheFocusAndPlacesTheCursor)
{
    CTestFont plain(u"abcd", 6, 12);
    CTestFont alpha(u"abcd", 6, 12, 0xFFFF, true, 1);
    // The expected cursor is x divided by the advance, rounded down and capped at the 4
    // characters. In the plain font 23 / 6 gives 3 and 90 stops at 4; in the alpha font the
    // advance is 7, so 27 gives 3 and 28 gives 4. The 2 pixels by which drawn text is indented
    // play no part.
    const struct
    {
        CBitmapFont* pFont;
        int x;
        int32_t cursor;
    } cases[] = {
        {&plain, 0, 0},  {&plain, 5, 0},  {&plain, 6, 1}, {&plain, 11, 1}, {&plain, 12, 2}, {&plain, 23, 3},
        {&plain, 24, 4}, {&plain, 90, 4}, {&alpha, 6, 0}, {&alpha, 7, 1},  {&alpha, 27, 3}, {&alpha, 28, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        CEditBox box;
        Make(box, c.pFont);
        box.SetText(u"abcd");
        m_Driver.PenDown(EDIT_RECT.left + c.x, 25);
        EXPECT_EQ(&box, g_pFocusWindow);
        EXPECT_EQ(c.cursor, box.m_nCursor);
        // Ends the press at the same point, so the next row starts with the pen up.
        m_Driver.PenUp(EDIT_RECT.left + c.x, 25);
    }
}

// The caret stands where the text drawn so far ends: 2 pixels in, plus the advance of the characters
// before the cursor (glyph and spacing in the alpha font).
TEST_F(EditBoxTest, CaretLineAfterTheCharactersBeforeTheCursor)
{
    // Red glyphs keep the text out of BlackColumns, which leaves the caret as the only black in
    // the box.
    CTestFont alpha(u"abcd", 6, 12, 0xF800, true, 1);
    CEditBox box;
    Make(box, &alpha);
    box.SetText(u"abcd");
    box.m_nCursor = 2;
    box.m_nCaretTop = 1;
    box.m_nCaretBottom = -1;
    m_BackBuffer.Clear(WHITE);
    m_Driver.Draw();
    EXPECT_TRUE(BlackColumns(28).empty()) << "no caret without the focus";
    box.SetFocus();
    m_Driver.Draw();
    // Two characters of 6 + 1 pixels make 14, so the caret is at x = 10 + 2 + 14 = 26. Vertically
    // it runs from 20 + 1 + 2 = 23 to 36 - 1 - 2 = 33; the loop below checks rows 20 to 37 to
    // catch a line that is too long at either end.
    int caretX = EDIT_RECT.left + 2 + 14;
    EXPECT_EQ(std::vector<int>{caretX}, BlackColumns(EDIT_RECT.top + 3));
    // From top + caret top + 2 down to top + height + caret bottom - 2, both ends included.
    for (int y = EDIT_RECT.top; y < EDIT_RECT.bottom + 2; ++y)
        EXPECT_EQ(y >= EDIT_RECT.top + 3 && y <= EDIT_RECT.bottom - 3, m_Pixels.Is(caretX, y, 0)) << y;
    EXPECT_TRUE(m_Pixels.Is(EDIT_RECT.left + 2, EDIT_RECT.top + 1, RGB(255, 0, 0))) << "text 2 pixels in";
    EXPECT_TRUE(m_Pixels.Is(EDIT_RECT.left + 1, EDIT_RECT.top + 1, WHITE));
}

// With the half period of 10 the caret shows for 11 frames and is hidden for 10, starting visible.
// The 42 frames cover two such periods of 21, so the restart is checked too.
TEST_F(EditBoxTest, CaretBlinksWhileFocused)
{
    CEditBox box;
    Make(box);
    box.SetFocus();
    std::string seen;
    for (int frame = 0; frame < 42; ++frame)
    {
        m_BackBuffer.Clear(WHITE);
        m_Driver.Frame();
        seen += BlackColumns(EDIT_RECT.top + 5).empty() ? '.' : '|';
    }
    std::string on(11, '|'), off(10, '.');
    EXPECT_EQ(on + off + on + off, seen);

    CRecordingWindow other;
    other.SetFocus();
    // Read after the focus has moved, so that only the five frames that follow are compared.
    int32_t counter = box.m_nBlinkCounter;
    m_Driver.Frames(5);
    EXPECT_EQ(counter, box.m_nBlinkCounter) << "no blinking without the focus";
}

// An empty name on the name-entry screen: five placeholders and the caret at the left edge.
TEST_F(EditBoxTest, PaddedTextInTheDefaultFont)
{
    // Padding fills up to the maximum length: "AB" with a limit of 5 gets three underscores, and
    // "ABCDE" gets none.
    const struct
    {
        const char* text;
        BOOL pad;
        const char* shown;
    } cases[] = {{"", 1, "_____"}, {"AB", 1, "AB___"}, {"AB", 0, "AB"}, {"ABCDE", 1, "ABCDE"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CEditBox box;
        Make(box);
        box.SetMaxLength(5);
        box.SetText(reinterpret_cast<const WCHAR*>(U16(c.text).c_str()));
        box.m_bPad = c.pad;
        m_BackBuffer.Clear(WHITE);
        m_Driver.Draw();

        // The expected picture is drawn directly into a second buffer of the same size and
        // compared as a whole, so a stray pixel anywhere fails. The box has no focus here, which
        // keeps the caret out of the picture.
        CMemoryBackBuffer want(m_BackBuffer.GetWidth(), m_BackBuffer.GetHeight(), WHITE);
        DrawTextWithFont(&want, EDIT_RECT.left + 2, EDIT_RECT.top,
                         reinterpret_cast<const WCHAR*>(U16(c.shown).c_str()), g_pDefaultFont, 0, nullptr, 0,
                         nullptr);
        EXPECT_EQ(PictureOf(want), PictureOf(m_BackBuffer));
    }

    CEditBox box;
    Make(box);
    box.SetMaxLength(5);
    // Placeholders do not move the caret: the text is empty and the cursor is 0, so it stands at
    // the 2 pixel indent, before the first underscore.
    box.m_bPad = TRUE;
    box.SetFocus();
    m_BackBuffer.Clear(WHITE);
    m_Driver.Draw();
    EXPECT_TRUE(m_Pixels.Is(EDIT_RECT.left + 2, EDIT_RECT.top + 5, 0)) << "caret at the left edge";
}

TEST_F(EditBoxTest, CaretPicture)
{
    CTestArchive archive;
    archive.AddSolidStrip(1200, 2, 4, {0x001F, 0x07E0});
    // Installed before the box is created, because creation already loads the caret picture, a
    // strip with a blue and a green frame.
    archive.Install();
    CEditBox box;
    Make(box, nullptr, EDIT_FILTER_ALL, 1200, 1);
    ASSERT_NE(nullptr, box.GetCaretSprite());
    EXPECT_EQ(1200u, box.m_nCaretId);
    EXPECT_EQ(nullptr, box.GetBackgroundSprite());
    box.SetFocus();
    std::string seen;
    // With blinkHalf 1 a frame lasts two ticks, so six ticks show blue, green and blue again. The
    // picture alternates its frames where the line caret would switch on and off.
    for (int frame = 0; frame < 6; ++frame)
    {
        m_Driver.Frame();
        seen += m_Pixels.Is(EDIT_RECT.left + 2, EDIT_RECT.top, RGB(0, 0, 255)) ? 'B' : 'G';
    }
    EXPECT_EQ("BBGGBB", seen) << "a frame lasts blinkHalf + 1 ticks";
}

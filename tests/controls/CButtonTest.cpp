/*
 * Runs real buttons under a recording root window and checks the state they reach, the
 * notifications they send and the pixels they draw. The fixture installs a small archive of
 * pictures, Make writes a settings section and creates the button from it, the driver sends
 * stylus, key and tick events, and Notes turns what the root recorded into words. States are
 * numbered 0 disabled, 1 appearing, 2 released and 3 pressed. Tests that build one button after
 * another reuse the section name, so they clear the settings store between cases, and they empty
 * the root's record before the events they want to judge.
 */
#include "controls/CButton.h"
#include "controls/ControlSprites.h"
#include "core/window/PenPress.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSettings.h"
#include "tests/support/CTestSpeaker.h"

#include <functional>
#include <map>

namespace
{
// The id each notification has to carry along with the button's address; Notes checks both.
constexpr DWORD BUTTON_ID = 77;

// Pictures of 10 x 10 (one of 8 x 6): the released one is transparent (magenta) on its left half.
void AddButtonPictures(CTestArchive& archive)
{
    archive.AddSolidStrip(1000, 10, 10, {0x8410});                 // disabled
    // The colours are 16-bit values with 5, 6 and 5 bits: red, green, blue. Each frame has its
    // own, so the colour on screen tells which frame is showing.
    archive.AddSolidStrip(1001, 10, 10, {0xF800, 0x07E0, 0x001F}); // appearing: three frames
    // Ten equal rows, columns 0 to 4 in the key colour K and 5 to 9 white. Inside the button x = 2
    // is therefore transparent and x = 7 opaque.
    Picture released(10, "KKKKKWWWWW");
    archive.AddStrip(1002, {released});
    archive.AddSolidStrip(1003, 10, 10, {0xFFE0, 0x07FF, 0xFFFF}); // pressed: three frames
    // Its size differs from the other pictures, so a button sized from it can be told apart.
    archive.AddSolidStrip(1004, 8, 6, {0x4208});
    // Red on the left half and green on the right, to show which columns are left after clipping.
    archive.AddStrip(1005, {{"RRRRRGGGGG", "RRRRRGGGGG"}});
    archive.Install();
}

// Holds the archive and the settings a button is made from; the root, the driver and the drawing
// surface used by the tests are the base fixture's.
class ButtonTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        AddButtonPictures(m_Archive);
    }

    // A button at (20, 30) from the section keys, child of the root.
    void Make(CButton& button, DWORD style, const std::string& keys, const char* rect = "20 30 10 10")
    {
        // No rectangle is passed to the creator, so position and size come from the rect key:
        // left, top, width, height. The assertion below leaves this helper alone and the calling
        // test goes on.
        m_Settings.Add("[btn]\nrect=" + std::string(rect) + "\n" + keys);
        ASSERT_EQ(S_OK,
                  button.CreateFromSection(BUTTON_ID, nullptr, &m_Root, style, m_Settings.Section("btn")));
    }

    // The root's notifications by name; a click, press or release that does not carry the button and
    // its id reads "bad".
    std::vector<std::string> Notes(const CButton* pButton)
    {
        // Reading the notes empties the root's record, so a second call reports just what came in
        // between. The button's address is compared and not followed.
        static const std::map<DWORD, std::string> names = {
            {MSG_PRESSED, "pressed"}, {MSG_RELEASED, "released"}, {MSG_CLICKED, "clicked"}};
        std::vector<std::string> out;
        for (const CRecordedMessage& m : m_Root.Take())
        {
            // An end notice carries the number of the state whose animation ended, as in "anim
            // done 3" for the pressed one.
            if (m.msg == MSG_ANIM_DONE)
                out.push_back("anim done " + std::to_string(m.value));
            else if (names.count(m.msg))
                out.push_back(m.value == (MSGPARAM)pButton && m.extra == BUTTON_ID ? names.at(m.msg) : "bad");
            else
                out.push_back("message " + std::to_string(m.msg));
        }
        // Messages without a name were kept with their number, so an unexpected one makes the
        // comparison fail instead of passing unseen.
        return out;
    }

    CTestArchive m_Archive;
    CTestSettings m_Settings;
};

// Without animpar the pictures loop at the default speed, so a deferred click, which waits for the
// end of the pressed picture, does not come.
const char* const PLAIN = "rel_ID=1002\npres_ID=1003\n";
// In animpar the third number is the speed and the fourth, when 1, plays the picture once. At
// speed 0 a frame lasts one tick, so the three pressed frames end on the third tick.
const char* const ONCE = "rel_ID=1002\npres_ID=1003\nanimpar=0 1 0 1\n";
// Having an appearing picture, the button starts in state 1 and passes to 2 after three ticks.
const char* const APPEARING = "app_ID=1001\nrel_ID=1002\npres_ID=1003\nanimpar=0 1 0 1\n";
// The disabled picture does not make the button start disabled: it starts in state 2, and the
// cases put it in 0 themselves.
const char* const DISABLED = "dis_ID=1000\nrel_ID=1002\npres_ID=1003\n";
} // namespace

// Points in screen coordinates: the button covers (20, 30) to (30, 40); (27, 35) is opaque, (22, 35)
// transparent.
TEST_F(ButtonTest, StateMachine)
{
    const struct
    {
        const char* name;
        DWORD style;
        const char* keys;
        // A verb with up to two numbers: screen coordinates for the stylus verbs, a count for
        // "tick", a state for "state". "held" counts only as the first event, because it has to
        // happen before the button exists.
        std::vector<std::string> events;
        // The state after the last event. With click on release, a tap in state 0 or 1 ends in
        // state 2 although the button was not pressed on the way.
        int32_t state;
        // All notifications in order. For a deferred tap with ONCE, two ticks leave just
        // "pressed"; the third adds "released" and "clicked", after "anim done 3" if the end
        // notice is asked for.
        std::vector<std::string> notes;
    } cases[] = {
        {"tap", 0, PLAIN, {"down 27 35", "up 27 35"}, 2, {"pressed", "released", "clicked"}},
        {"drag off, release far away",
         0,
         PLAIN,
         {"down 27 35", "up 200 300"},
         2,
         {"pressed", "released", "clicked"}},
        {"release without a press", 0, PLAIN, {"up 27 35"}, 2, {}},
        {"press while pressed", 0, PLAIN, {"down 27 35", "down 27 35"}, 3, {"pressed"}},
        {"click on release in state 1",
         BS_CLICK_ON_RELEASE,
         APPEARING,
         {"down 27 35", "up 27 35"},
         2,
         {"released", "clicked"}},
        {"click on release in state 0",
         BS_CLICK_ON_RELEASE,
         DISABLED,
         {"state 0", "down 27 35", "up 27 35"},
         2,
         {"released", "clicked"}},
        {"click on release: a release without a press", BS_CLICK_ON_RELEASE, APPEARING, {"up 27 35"}, 1, {}},
        // Shown under the stylus while it is down, as a menu shows the next choice in place of the
        // pressed one.
        {"click on release: shown during the press",
         BS_CLICK_ON_RELEASE,
         PLAIN,
         {"hide", "down 27 35", "show", "up 27 35"},
         2,
         {}},
        {"shown during the press", 0, PLAIN, {"hide", "down 27 35", "show", "up 27 35"}, 2, {}},
        {"a tap once shown",
         BS_CLICK_ON_RELEASE,
         PLAIN,
         {"hide", "show", "down 27 35", "up 27 35"},
         2,
         {"pressed", "released", "clicked"}},
        // "held": the stylus went down (elsewhere) before the button was made and is still down.
        {"release of a press begun before the button",
         BS_CLICK_ON_RELEASE,
         APPEARING,
         {"held", "up 27 35"},
         1,
         {}},
        {"release of a press begun before a released button",
         BS_CLICK_ON_RELEASE,
         PLAIN,
         {"held", "up 27 35"},
         2,
         {}},
        {"a tap on it while it appears, after such a release",
         BS_CLICK_ON_RELEASE,
         APPEARING,
         {"held", "up 27 35", "down 27 35", "up 27 35"},
         2,
         {"released", "clicked"}},
        {"a tap on it once released, after such a release",
         BS_CLICK_ON_RELEASE,
         PLAIN,
         {"held", "up 200 300", "down 27 35", "up 27 35"},
         2,
         {"pressed", "released", "clicked"}},
        {"a press begun before the button, without click on release", 0, PLAIN, {"held", "up 27 35"}, 2, {}},
        {"no press in state 0", 0, DISABLED, {"state 0", "down 27 35", "up 27 35"}, 0, {}},
        {"no press while appearing", 0, APPEARING, {"down 27 35"}, 1, {}},
        {"deferred: nothing before the pressed picture ends",
         BS_DEFERRED_CLICK,
         ONCE,
         {"down 27 35", "up 27 35", "tick 2"},
         3,
         {"pressed"}},
        {"deferred: the click on the tick the pressed picture ends",
         BS_DEFERRED_CLICK,
         ONCE,
         {"down 27 35", "up 27 35", "tick 3"},
         2,
         {"pressed", "released", "clicked"}},
        {"deferred with end notice",
         BS_DEFERRED_CLICK | BS_NOTIFY_ANIM_END,
         ONCE,
         {"down 27 35", "up 27 35", "tick 3"},
         2,
         {"pressed", "anim done 3", "released", "clicked"}},
        {"deferred: a looping pressed picture never clicks",
         BS_DEFERRED_CLICK,
         PLAIN,
         {"down 27 35", "up 27 35", "tick 100"},
         3,
         {"pressed"}},
        {"deferred: pending from the press",
         BS_DEFERRED_CLICK,
         ONCE,
         {"down 27 35", "tick 3", "up 27 35"},
         2,
         {"pressed", "released", "clicked"}},
        {"pixel test swallows a transparent press", BS_PIXEL_TEST, PLAIN, {"down 22 35", "up 22 35"}, 2, {}},
        {"pixel test: a release outside the picture clicks",
         BS_PIXEL_TEST,
         PLAIN,
         {"down 27 35", "up 200 300"},
         2,
         {"pressed", "released", "clicked"}},
        {"pixel test: a release left of the picture clicks",
         BS_PIXEL_TEST,
         PLAIN,
         {"down 27 35", "up 0 35"},
         2,
         {"pressed", "released", "clicked"}},
        {"pixel test: a transparent release",
         BS_PIXEL_TEST,
         PLAIN,
         {"down 27 35", "up 22 35"},
         2,
         {"pressed"}},
        {"capture taken by another window", 0, PLAIN, {"down 27 35", "steal"}, 2, {"pressed"}},
        {"appearing passes on to released", BS_NOTIFY_ANIM_END, APPEARING, {"tick 3"}, 2, {"anim done 1"}},
        {"appearing still playing", BS_NOTIFY_ANIM_END, APPEARING, {"tick 2"}, 1, {}},
        {"unloaded appearing state passes on at the next tick", 0, PLAIN, {"state 1", "tick 1"}, 2, {}},
        {"key down", 0, PLAIN, {"keydown"}, 3, {}},
        {"key up clicks", 0, PLAIN, {"keydown", "keyup"}, 2, {"clicked"}},
        {"double click", 0, PLAIN, {"dbl 27 35"}, 2, {"clicked"}},
        {"hidden button", 0, PLAIN, {"hide", "down 27 35", "up 27 35"}, 2, {}},
        {"state out of range is 0", 0, PLAIN, {"state 7"}, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the button and so destroyed after it, as the window that "steal" gives
        // the capture to.
        CRecordingWindow other;
        CButton button;
        // The stylus goes down before Make, away from the button's place, so that the later
        // release belongs to a press the button has not seen.
        bool held = !c.events.empty() && c.events[0] == "held";
        if (held)
            m_Driver.PenDown(200, 300);
        Make(button, c.style, c.keys);
        // Drops whatever was recorded up to here, so the notes hold the events' own messages.
        m_Root.Take();
        for (const std::string& event : c.events)
        {
            if (event == "held")
                continue;
            char what[16] = {};
            int x = 0, y = 0;
            // The width 15 leaves room for the closing zero in what. Verbs without numbers, such
            // as "show", leave x and y at 0.
            std::sscanf(event.c_str(), "%15s %d %d", what, &x, &y);
            std::string verb = what;
            if (verb == "down")
                m_Driver.PenDown(x, y);
            else if (verb == "up")
                m_Driver.PenUp(x, y);
            else if (verb == "dbl")
                m_Driver.PenDblClick(x, y);
            else if (verb == "tick")
                for (int i = 0; i < x; ++i)
                    m_Driver.Tick();
            else if (verb == "state")
                button.SetButtonState(x, TRUE);
            else if (verb == "steal")
                CWindow::SetCapture(&other);
            else if (verb == "hide" || verb == "show")
                button.m_bVisible = verb == "show";
            else if (verb == "keydown" || verb == "keyup")
            {
                // Keys go to the window with the focus, so the button takes it first; 0x0D is
                // Enter.
                button.SetFocus();
                verb == "keydown" ? m_Driver.KeyDown(0x0D) : m_Driver.KeyUp(0x0D);
            }
            else
                FAIL() << event;
        }
        EXPECT_EQ(c.state, button.GetState());
        EXPECT_EQ(c.notes, Notes(&button));
        // Some cases end with the stylus still down or the capture at the other window. The tree
        // is cleared before the next case, and the root has to be set again after that.
        CWindowTreeReset::Clear();
        g_pRootWindow = &m_Root;
        m_Settings.Store().Clear();
    }
}

TEST_F(ButtonTest, StylusHandlersSayWhetherTheyTookTheEvent)
{
    g_nPenPress = 1; // a press in progress, as the dispatch counts them
    CButton button;
    Make(button, BS_PIXEL_TEST, PLAIN);
    // Handlers take coordinates within the button: (2, 5) here is (22, 35) on the screen. The
    // press is reported as taken, yet the state stays released and the capture is not claimed.
    EXPECT_EQ(S_OK, button.OnPenDown(2, 5, nullptr)) << "a transparent press is taken";
    EXPECT_EQ(2, button.GetState());
    EXPECT_EQ(ERR_FAILED, button.OnPenUp(7, 5, nullptr)) << "no press to release";
    EXPECT_EQ(S_OK, button.OnPenDown(7, 5, nullptr));
    EXPECT_EQ(g_pCaptureWindow, &button);
    // A second press is refused and must leave the first intact: the release after it still
    // succeeds.
    EXPECT_EQ(ERR_FAILED, button.OnPenDown(7, 5, nullptr)) << "pressed already";
    EXPECT_EQ(S_OK, button.OnPenUp(7, 5, nullptr));
    EXPECT_EQ(g_pCaptureWindow, nullptr);
    // Hiding comes after the release, so the two refusals below are due to visibility and not to a
    // press still in progress.
    button.m_bVisible = FALSE;
    EXPECT_EQ(ERR_FAILED, button.OnPenDown(7, 5, nullptr));
    EXPECT_EQ(ERR_FAILED, button.OnPenDblClick(7, 5, nullptr));
}

TEST_F(ButtonTest, PenUpGivesTheCaptureBackToTheWindowThatHadIt)
{
    g_nPenPress = 1;
    CRecordingWindow holder;
    // The holder has the capture before the press. The button must remember it and hand it back;
    // in the test above, where nobody held it, the capture ends at null.
    CWindow::SetCapture(&holder);
    CButton button;
    Make(button, 0, PLAIN);
    ASSERT_EQ(S_OK, button.OnPenDown(7, 5, nullptr));
    EXPECT_EQ(&button, g_pCaptureWindow);
    EXPECT_EQ(S_OK, button.OnPenUp(7, 5, nullptr));
    EXPECT_EQ(&holder, g_pCaptureWindow);
    EXPECT_EQ((std::vector<std::string>{"pressed", "released", "clicked"}), Notes(&button));
}

// A frame lasts speed + 1 ticks: the colours drawn frame after frame show how long each picture stays.
TEST_F(ButtonTest, AnimationSpeedFromTheSection)
{
    // With neither key the speed is 10, hence 11 ticks a frame; animspeed=-1 gives 4 ticks, and
    // the 2 in animpar gives 3.
    const struct
    {
        const char* keys;
        int ticksPerFrame;
    } cases[] = {
        {"", 11},
        {"animspeed=10\n", 11},
        {"animspeed=-1\n", 4},
        {"animspeed=0\n", 1},
        {"animpar=0 1 2 0\n", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        CButton button;
        // The three-coloured strip serves as the released picture, so the button starts in it and
        // loops through red, green and blue.
        Make(button, 0, std::string("rel_ID=1001\n") + c.keys);
        std::vector<COLORREF> drawn;
        // One frame more than a full round, 3 * 11 + 1 = 34 at the default speed: the last one
        // shows that the loop is back at red.
        for (int i = 0; i < 3 * c.ticksPerFrame + 1; ++i)
        {
            m_Driver.Frame();
            // A point inside the button, which covers (20, 30) to (30, 40).
            drawn.push_back(m_Pixels.Color(25, 35));
        }
        std::vector<COLORREF> want;
        for (COLORREF color : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)})
            want.insert(want.end(), c.ticksPerFrame, color);
        want.push_back(RGB(255, 0, 0));
        EXPECT_EQ(want, drawn);
        m_Settings.Store().Clear();
    }
}

TEST_F(ButtonTest, DeferredClickComesWithTheLastPressedFrame)
{
    for (int speed : {0, 1, 4})
    {
        SCOPED_TRACE(speed);
        CButton button;
        Make(button, BS_DEFERRED_CLICK,
             "rel_ID=1002\npres_ID=1003\nanimpar=0 1 " + std::to_string(speed) + " 1\n");
        m_Driver.Tap(27, 35);
        // Takes away the "pressed" of the tap, so that the loop below stops at the first message
        // the ticks bring.
        m_Root.Take();
        int ticks = 0;
        // The record is looked at without being emptied, so Notes can still read it. The limit
        // turns a click that does not come into a failed check instead of an endless loop.
        while (m_Root.m_Messages.empty() && ticks < 100)
        {
            m_Driver.Tick();
            ++ticks;
        }
        // At speed 4 a frame lasts 5 ticks, so the click comes on tick 15; at speed 0 on tick 3.
        EXPECT_EQ(3 * (speed + 1), ticks) << "three pressed frames, then the end";
        EXPECT_EQ((std::vector<std::string>{"released", "clicked"}), Notes(&button));
        m_Settings.Store().Clear();
    }
}

TEST_F(ButtonTest, EmptyRectangleTakesTheFirstLoadedPicture)
{
    const struct
    {
        const char* keys;
        // A rectangle with a size is kept even if the picture is larger. An empty one grows from
        // its left and top by the first picture that loads, in state order: with 1999 missing, the
        // 8 x 6 released picture makes (5, 6) into (5, 6, 13, 12). If none loads it stays empty.
        RECT want;
    } cases[] = {
        {"rect=5 6 0 0\nrel_ID=1002\n", {5, 6, 15, 16}},
        {"rect=5 6 0 0\napp_ID=1004\nrel_ID=1002\n", {5, 6, 13, 12}},
        {"rect=5 6 0 0\ndis_ID=1999\nrel_ID=1004\npres_ID=1002\n", {5, 6, 13, 12}},
        {"rect=5 6 3 4\nrel_ID=1002\n", {5, 6, 8, 10}},
        {"rel_ID=1004\n", {0, 0, 8, 6}},
        {"rect=5 6 0 0\nrel_ID=1999\n", {5, 6, 5, 6}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        m_Settings.Add(std::string("[b]\n") + c.keys);
        CButton button;
        ASSERT_EQ(S_OK, button.CreateFromSection(1, nullptr, &m_Root, 0, m_Settings.Section("b")));
        EXPECT_EQ(Edges(c.want), Edges(button.m_rcWindow));
        m_Settings.Store().Clear();
    }
}

TEST_F(ButtonTest, NegativeLeftDrawsTheVisiblePartAtTheParentsEdge)
{
    CRecordingWindow parent;
    RECT rc = {20, 30, 120, 130};
    parent.Create(2, &rc, &m_Root, 0);
    // Relative to the parent at (20, 30) the button covers x 15 to 25 and y 29 to 31. Inside the
    // parent remain x 20 to 25 of the one row y = 30.
    m_Settings.Add("[b]\nrect=-5 -1 10 2\nrel_ID=1005\n");
    CButton button;
    ASSERT_EQ(S_OK, button.CreateFromSection(1, nullptr, &parent, 0, m_Settings.Section("b")));
    m_Driver.Draw();
    // Columns 5 to 9 (green) of the second row show at the parent's corner; nothing of the red half.
    EXPECT_TRUE(m_Pixels.All(RECT{20, 30, 25, 31}, RGB(0, 255, 0)));
    // The red half would fall on x 15 to 19, left of the parent, so any red pixel means the
    // clipping cut the wrong side or moved the picture.
    EXPECT_EQ(0, m_Pixels.Count(m_BackBuffer.Rect(), RGB(255, 0, 0)));
    EXPECT_EQ(Edges(RECT{20, 30, 25, 31}), Edges(m_Pixels.Bounds(0)));
}

TEST_F(ButtonTest, ColorKeyAndOpacity)
{
    CButton button;
    Make(button, WND_COLORKEY, PLAIN);
    // Blue occurs in neither half of the released picture, so pixels left alone can be told from
    // key colour and white.
    m_BackBuffer.Clear(RGB(0, 0, 255));
    m_Driver.Draw();
    EXPECT_TRUE(m_Pixels.All(RECT{20, 30, 25, 40}, RGB(0, 0, 255))) << "the key colour is not drawn";
    EXPECT_TRUE(m_Pixels.All(RECT{25, 30, 30, 40}, RGB(255, 255, 255)));
    // White at about half strength over black has to land strictly between the two; the exact grey
    // is left open.
    button.m_nOpacity = 128;
    m_BackBuffer.Clear(0);
    m_Driver.Draw();
    COLORREF half = m_Pixels.Color(27, 35);
    EXPECT_NE(half, RGB(255, 255, 255));
    EXPECT_NE(half, 0u);
}

TEST_F(ButtonTest, AlphaPictureIsTheMask)
{
    m_Archive.AddSolidMask(1010, 10, 10, {0});
    m_Archive.AddSolidMask(1011, 10, 10, {255});
    // Installed again because SetUp had already installed the archive before these masks were
    // added.
    m_Archive.Install();
    const struct
    {
        const char* alpha;
        COLORREF want;
    } cases[] = {{"1010", RGB(0, 0, 255)}, {"1011", RGB(255, 255, 0)}};
    // Mask value 0 leaves the blue ground, 255 shows the picture in full: yellow, the first frame
    // of 1003.
    for (const auto& c : cases)
    {
        CButton button;
        Make(button, WND_COLORKEY, std::string("rel_ID=1003\nrel_AID=") + c.alpha + "\n");
        m_BackBuffer.Clear(RGB(0, 0, 255));
        m_Driver.Draw();
        EXPECT_TRUE(m_Pixels.All(RECT{20, 30, 30, 40}, c.want)) << c.alpha;
        m_Settings.Store().Clear();
    }
}

TEST_F(ButtonTest, OtherCreators)
{
    // Declared outside the loop, so the ready sprites outlive each button made from them.
    CSprite appearing, released;
    ASSERT_EQ(S_OK, appearing.LoadArchive(m_Archive.Archive(), 1001));
    ASSERT_EQ(S_OK, released.LoadArchive(m_Archive.Archive(), 1002));
    // The same numbers as animpar=0 1 0 1: one tick a frame, played once.
    const AnimParams once = {0, 1, 0, 1};
    // An empty rectangle, so the 10 x 10 checked below has to come from the pictures.
    RECT rc = {0, 0, 0, 0};
    // Three frames of one tick each take an appearing button to state 2 on the third tick. Without
    // timing of the caller's the sprites loop, and the button is still in state 1.
    const struct
    {
        const char* name;
        std::function<void(CButton&)> create;
        int32_t state;
        int32_t afterThreeTicks;
    } cases[] = {
        {"ids, appearing plays once",
         [&](CButton& b) { b.CreateFromIds(1, &rc, &m_Root, 0, 0, 1001, 1002, 1003, &once); }, 1, 2},
        {"ids, sprites keep their own looping timing",
         [&](CButton& b) { b.CreateFromIds(1, &rc, &m_Root, 0, 0, 1001, 1002, 1003, nullptr); }, 1, 1},
        {"ids without appearing",
         [&](CButton& b) { b.CreateFromIds(1, &rc, &m_Root, 0, 1000, 0, 1002, 0, &once); }, 2, 2},
        {"images",
         [&](CButton& b) {
             b.CreateFromImages(1, &rc, &m_Root, 0, nullptr, &appearing, &released, nullptr, &once);
         },
         1, 2},
        {"images without appearing",
         [&](CButton& b) {
             // With no appearing picture the button starts released, and three ticks change
             // nothing.
             b.CreateFromImages(1, &rc, &m_Root, 0, nullptr, nullptr, &released, nullptr, nullptr);
         },
         2, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CButton button;
        c.create(button);
        EXPECT_EQ(c.state, button.GetState());
        EXPECT_EQ(10, button.Width());
        EXPECT_EQ(10, button.Height());
        m_Driver.Frames(3);
        EXPECT_EQ(c.afterThreeTicks, button.GetState());
    }
    CButton none;
    // Without a section the call fails before the window joins the tree: the state keeps -1, which
    // is none of the four, and there is no parent.
    EXPECT_EQ(E_INVALIDARG, none.CreateFromSection(1, &rc, &m_Root, 0, nullptr));
    EXPECT_EQ(-1, none.GetState());
    EXPECT_EQ(nullptr, none.m_pParent) << "nothing created";
}

TEST_F(ButtonTest, LoadOnDemandKeepsOnlyTheCurrentStateAndItsAnimation)
{
    CButton button;
    Make(button, BS_LOAD_ON_DEMAND | BS_NOTIFY_ANIM_END, DISABLED);
    // One flag for each state in order 0 to 3, so {0, 0, 1, 0} means that the released picture
    // alone is loaded.
    auto loaded = [&] {
        std::vector<int> flags;
        for (const CStateImages& images : button.m_StateImages)
            flags.push_back(images.m_bLoaded ? 1 : 0);
        return flags;
    };
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0}), loaded());
    // The pressed picture plays once, as popups set it; the setting must outlive the reload.
    button.GetStateSprite(3)->SetAnimation(1, 0, CSprite::KEEP_STEP, 1, 0);
    // The tap takes the button to pressed and back to released, so the pressed picture is loaded,
    // dropped and then loaded anew by the next line.
    m_Driver.Tap(27, 35);
    button.SetButtonState(3, TRUE);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), loaded());
    m_Root.Take();
    // The section has no animpar, so by its own timing the first frame alone would last 11 ticks.
    // An end after three proves that the timing set above is in force.
    m_Driver.Frames(3);
    EXPECT_EQ((std::vector<std::string>{"anim done 3"}), Notes(&button));
    button.SetButtonState(0, TRUE);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0}), loaded());
    EXPECT_EQ(1, g_FrameSetCache.GetCount()) << "only the disabled picture is held";
}

TEST_F(ButtonTest, ReleasedSurfacesComeBackWithTheirAnimation)
{
    CSprite shared;
    ASSERT_EQ(S_OK, shared.LoadArchive(m_Archive.Archive(), 1004));
    CButton fromImages;
    RECT rc = {100, 100, 108, 106};
    // Placed away from the other button, so its drawing does not touch the area checked for white
    // pixels.
    fromImages.CreateFromImages(2, &rc, &m_Root, 0, nullptr, nullptr, &shared, nullptr, nullptr);
    CButton button;
    Make(button, BS_NOTIFY_ANIM_END, PLAIN);
    button.GetStateSprite(3)->SetAnimation(1, 0, CSprite::KEEP_STEP, 1, 0);

    // The button acts on the message and still answers that it is unhandled; the restore message
    // below does the same.
    EXPECT_EQ(MR_UNHANDLED, CWindow::SendTo(&button, MSG_RELEASE_SURFACES, 0, 0));
    CWindow::SendTo(&fromImages, MSG_RELEASE_SURFACES, 0, 0);
    EXPECT_FALSE(button.m_StateImages[2].m_bLoaded);
    EXPECT_TRUE(fromImages.m_StateImages[2].m_bLoaded) << "pictures of ready sprites stay";
    m_Driver.Draw();
    // With its surface released the button is still in the tree but must draw nothing, so no white
    // of the released picture may show.
    EXPECT_EQ(0, m_Pixels.Count(RECT{20, 30, 30, 40}, RGB(255, 255, 255)));

    EXPECT_EQ(MR_UNHANDLED, CWindow::SendTo(&button, MSG_RESTORE_SURFACES, 0, 0));
    EXPECT_TRUE(button.m_StateImages[2].m_bLoaded);
    EXPECT_TRUE(button.m_StateImages[3].m_bLoaded);
    m_Driver.Draw();
    EXPECT_TRUE(m_Pixels.All(RECT{25, 30, 30, 40}, RGB(255, 255, 255)));
    // Entering the pressed state after the restore shows whether the play-once timing came back
    // with the picture: if so, it ends within three frames.
    button.SetButtonState(3, TRUE);
    m_Root.Take();
    m_Driver.Frames(3);
    EXPECT_EQ((std::vector<std::string>{"anim done 3"}), Notes(&button));
}

TEST_F(ButtonTest, PressSoundPlaysOnAnAcceptedPress)
{
    // Declared before the button, so it is destroyed after it.
    CTestSpeaker speaker(&m_Archive.Manager());
    m_Archive.AddBytes(30600, CTestSpeaker::Wav(2000), u"WAVE");
    m_Archive.Install();
    CButton button;
    Make(button, BS_PIXEL_TEST, std::string(PLAIN) + "press_sound=30600\n");
    // No release is needed before the next press: the swallowed one did not put the button into
    // the pressed state, so it can still accept another.
    m_Driver.PenDown(22, 35);
    EXPECT_FALSE(button.m_PressSound.IsSoundPlaying()) << "a swallowed press is silent";
    m_Driver.PenDown(27, 35);
    EXPECT_TRUE(button.m_PressSound.IsSoundPlaying());
    EXPECT_EQ(30, button.m_PressSound.GetSoundVolume());
}

// A receiver may delete the button from any notification: the button touches nothing of itself
// afterwards (checked by the sanitizer build), and sends nothing more.
TEST_F(ButtonTest, ReceiverMayDeleteTheButton)
{
    const struct
    {
        const char* name;
        DWORD style;
        // Which events drive the case. "tick" taps like "pen" and leaves the rest to the tick
        // loop; "appear" sends no event, since ticks alone end the appearing picture.
        const char* path;
        DWORD deleteOn;
        // Everything the root may see, ending with the message on which the button is deleted; one
        // more entry would mean that it went on sending.
        std::vector<DWORD> want;
    } cases[] = {
        {"press", 0, "pen", MSG_PRESSED, {MSG_PRESSED}},
        {"release", 0, "pen", MSG_RELEASED, {MSG_PRESSED, MSG_RELEASED}},
        {"click", 0, "pen", MSG_CLICKED, {MSG_PRESSED, MSG_RELEASED, MSG_CLICKED}},
        {"double click", 0, "dbl", MSG_CLICKED, {MSG_CLICKED}},
        {"key", 0, "key", MSG_CLICKED, {MSG_CLICKED}},
        {"deferred end notice",
         BS_DEFERRED_CLICK | BS_NOTIFY_ANIM_END,
         "tick",
         MSG_ANIM_DONE,
         {MSG_PRESSED, MSG_ANIM_DONE}},
        {"deferred release", BS_DEFERRED_CLICK, "tick", MSG_RELEASED, {MSG_PRESSED, MSG_RELEASED}},
        {"deferred click", BS_DEFERRED_CLICK, "tick", MSG_CLICKED, {MSG_PRESSED, MSG_RELEASED, MSG_CLICKED}},
        {"appearing end notice", BS_NOTIFY_ANIM_END, "appear", MSG_ANIM_DONE, {MSG_ANIM_DONE}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = c.path;
        // On the heap, because the receiver deletes it in the middle of a notification.
        CButton* pButton = new CButton();
        Make(*pButton, c.style, path == "appear" ? APPEARING : ONCE);
        m_Root.Take();
        // The lambda holds the pointer by reference. Setting it to null after the delete prevents
        // a second delete and stops the tick loop, which tests it before each tick.
        m_Root.m_onMessage = [&](const CRecordedMessage& m) {
            if (m.msg == c.deleteOn && pButton != nullptr)
            {
                delete pButton;
                pButton = nullptr;
            }
        };
        if (path == "pen" || path == "tick")
            m_Driver.Tap(27, 35);
        else if (path == "dbl")
            m_Driver.PenDblClick(27, 35);
        else if (path == "key")
        {
            // The key release alone is enough for a click; no key press comes before it.
            pButton->SetFocus();
            m_Driver.KeyUp(0x0D);
        }
        // Ticks straight to the button: the tree walk would go on into the children of a deleted window.
        for (int i = 0; i < 5 && pButton != nullptr; ++i)
            pButton->Tick(0);
        EXPECT_EQ(nullptr, pButton);
        EXPECT_EQ(c.want, m_Root.Codes());
        // A button deleted while pressed held the capture, so its destruction has to give that up
        // and also take it out of the root's children.
        EXPECT_EQ(nullptr, g_pCaptureWindow);
        EXPECT_EQ(0, m_Root.m_Children.GetSize());
        // The lambda refers to variables of this round of the loop and must not be called after
        // they are gone.
        m_Root.m_onMessage = nullptr;
        m_Settings.Store().Clear();
    }
}

TEST(PixelTest, ReadsOnlyInsideTheFrame)
{
    CGameSurface surface;
    // Key colour at (0, 0) and (1, 1), white at the other two.
    Paint(surface, {"KW", "WK"});
    // Points outside count as not transparent, which is why a release far from the picture still
    // clicks under the pixel test. (2, 0) lies one past the end of a row, where an unchecked read
    // could run on into the next.
    const struct
    {
        int x, y;
        bool transparent;
    } cases[] = {{0, 0, true},  {1, 0, false}, {1, 1, true},   {-1, 0, false},
                 {2, 0, false}, {0, 2, false}, {0, -1, false}, {100000, 100000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.transparent, IsTransparentPixel(&surface, c.x, c.y, COLOR_KEY)) << c.x << "," << c.y;
    EXPECT_FALSE(IsTransparentPixel(&surface, 1, 0, RGB(0, 0, 0))) << "another key";
    EXPECT_FALSE(IsTransparentPixel(nullptr, 0, 0, COLOR_KEY));
    CSprite empty;
    EXPECT_FALSE(IsTransparentPixel(empty, 0, 0, COLOR_KEY)) << "no frames: nothing is transparent";
}

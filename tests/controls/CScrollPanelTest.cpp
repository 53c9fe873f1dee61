/*
 * Checks CScrollPanel by putting a panel under a recording root window and reading back item
 * rectangles, scroll ranges and the messages sent. Items go in first, and UpdateScrollInfo then
 * derives range, page and position for both axes from the content and the panel size. Button
 * presses, scroll controls, ScrollTo and EnsureVisible leave a move pending that the next draw
 * carries out, while PerformScroll acts at once. Most tests therefore follow the order add,
 * update, send input, draw, compare. The later tests fill the panel from a settings section
 * instead and check which windows the panel owns afterwards.
 */
#include "controls/CScrollPanel.h"
#include "controls/CButton.h"
#include "controls/CImageCtrl.h"
#include "controls/CLabel.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSettings.h"

#include <map>
#include <memory>
#include <tuple>

namespace
{
// PANEL_ID comes back as the last field of messages the panel sends to its scroll controls and its
// parent, so the expected messages below name it.
constexpr DWORD PANEL_ID = 90;
constexpr int32_t UP_ID = 91;
constexpr int32_t DOWN_ID = 92;
// Items are placed relative to this corner, but the pen and the pixels use root coordinates: panel
// point (20, 10) is root point (40, 40).
const RECT PANEL_RECT = {20, 30, 120, 110}; // 100 x 80

// An item window of a given rectangle.
std::unique_ptr<CRecordingWindow> Item(DWORD id, RECT rc)
{
    // The caller owns the window at first. A panel made without SPS_KEEP_ITEMS deletes its items,
    // so such tests pass release(); the others hold on to the pointer and need the keep style.
    auto pItem = std::make_unique<CRecordingWindow>();
    pItem->m_nID = id;
    pItem->m_rcWindow = rc;
    return pItem;
}

// Items 1 to count of one size, each added below the one before.
std::vector<std::unique_ptr<CRecordingWindow>> Column(CScrollPanel& panel, int count, LONG width, LONG height)
{
    // The vector owns the windows, so the panel must have SPS_KEEP_ITEMS. A caller that declares
    // the vector after the panel destroys the items first and must call RemoveAll(FALSE) before
    // leaving.
    std::vector<std::unique_ptr<CRecordingWindow>> items;
    for (DWORD id = 1; id <= (DWORD)count; ++id)
    {
        items.push_back(Item(id, RECT{0, 0, width, height}));
        panel.AddItem(items.back().get(), SPF_BELOW);
    }
    return items;
}

// Shared set-up for the panel tests, on top of the root window, pen driver and back buffer used
// from ControlTest.
class ScrollPanelTest : public ControlTest
{
protected:
    // The default style leaves the items to the test; passing 0 makes the panel delete them. A
    // failed ASSERT in this helper returns from the helper only, so the calling test carries on.
    void Make(CScrollPanel& panel, DWORD style = SPS_KEEP_ITEMS, DWORD backgroundId = 0)
    {
        ASSERT_EQ(S_OK, panel.CreateFromIds(PANEL_ID, &PANEL_RECT, &m_Root, style, backgroundId));
    }

    // The instructions screen's panel: one tall picture (100 x 500), the up and down buttons (no
    // pictures, pressable where they stand), 2 pixels a frame for 30 ticks, then 10.
    void MakeInstructions(CScrollPanel& panel, CButton& up, CButton& down, LONG height = 500)
    {
        Make(panel, WND_COLORKEY | SPS_KEEP_ITEMS);
        m_pHelp = Item(7, RECT{0, 0, 100, height});
        panel.AddItem(m_pHelp.get(), 0);
        RECT rcUp = {200, 10, 220, 30}, rcDown = {200, 40, 220, 60};
        // The buttons are children of the root and not of the panel, and they lie to the right of
        // it. Their presses reach the panel through m_pListener, and the panel tells up from down
        // by the ids registered below.
        up.CreateFromIds(UP_ID, &rcUp, &m_Root, 0, 0, 0, 0, 0, nullptr);
        down.CreateFromIds(DOWN_ID, &rcDown, &m_Root, 0, 0, 0, 0, 0, nullptr);
        up.m_pListener = &panel;
        down.m_pListener = &panel;
        panel.SetScrollButtonId(SCROLL_BUTTON_UP, UP_ID);
        panel.SetScrollButtonId(SCROLL_BUTTON_DOWN, DOWN_ID);
        panel.SetScrollSpeed(SCROLL_AXIS_VERTICAL, 2, 10, 30);
        // Must follow AddItem, because the range comes from the content: with the default height,
        // 500 - 80 gives a largest position of 420.
        panel.UpdateScrollInfo(TRUE, TRUE);
    }

    // Owned by the fixture, so it outlives the panel, which is a local of each test and keeps its
    // items.
    std::unique_ptr<CRecordingWindow> m_pHelp;
};
} // namespace

TEST_F(ScrollPanelTest, ItemsArePlacedNextToTheOneBefore)
{
    const struct
    {
        const char* name;
        // Each item's starting rectangle, of which placing keeps just the size, and its layout
        // flags. Without a placing flag the rectangle is used as it stands.
        std::vector<std::pair<RECT, int32_t>> items;
        // In "right, left, above" the second item starts at the first one's right edge, 50. The
        // third is 20 wide and must end at 50, so it starts at 30. The fourth is 7 high and must
        // end at 40, so its top is 33.
        std::vector<RECT> placed;
    } cases[] = {
        {"first below: at the origin", {{{5, 5, 15, 25}, SPF_BELOW}}, {{0, 0, 10, 20}}},
        {"first unplaced keeps its place", {{{5, 5, 15, 25}, 0}}, {{5, 5, 15, 25}}},
        {"a column",
         {{{5, 5, 15, 25}, 8}, {{0, 0, 30, 10}, 8}, {{50, 50, 60, 52}, 8}},
         {{0, 0, 10, 20}, {0, 20, 30, 30}, {0, 30, 10, 32}}},
        {"right, left, above",
         {{{40, 40, 50, 50}, 0},
          {{0, 0, 5, 5}, SPF_RIGHT},
          {{0, 0, 20, 4}, SPF_LEFT},
          {{0, 0, 3, 7}, SPF_ABOVE}},
         {{40, 40, 50, 50}, {50, 40, 55, 45}, {30, 40, 50, 44}, {30, 33, 33, 40}}},
        {"flags 3: left wins",
         {{{40, 40, 50, 50}, 0}, {{0, 0, 5, 5}, 3}},
         {{40, 40, 50, 50}, {35, 40, 40, 45}}},
        {"other bits do not place",
         {{{40, 40, 50, 50}, 0}, {{1, 2, 6, 7}, 16}},
         {{40, 40, 50, 50}, {1, 2, 6, 7}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CScrollPanel panel;
        Make(panel, 0);
        std::vector<RECT> placed;
        // The expected content is the union of the placed rectangles, worked out here
        // independently of the panel.
        RECT content = {0, 0, 0, 0};
        for (size_t i = 0; i < c.items.size(); ++i)
        {
            CWindow* pItem = Item((DWORD)i + 1, c.items[i].first).release();
            EXPECT_EQ(0u, panel.AddItem(pItem, c.items[i].second));
            EXPECT_EQ(&panel, pItem->m_pParent);
            placed.push_back(pItem->m_rcWindow);
            const RECT& r = pItem->m_rcWindow;
            // The first item replaces the zero rectangle instead of being joined to it; otherwise
            // the origin would count as content. For "right, left, above" the union is {30, 33,
            // 55, 50}, so the width is 25 and not 55.
            content = i == 0 ? r
                             : RECT{std::min(content.left, r.left), std::min(content.top, r.top),
                                    std::max(content.right, r.right), std::max(content.bottom, r.bottom)};
        }
        // The sizes must match before the loop below indexes both vectors.
        ASSERT_EQ(c.placed.size(), placed.size());
        for (size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ(Edges(c.placed[i]), Edges(placed[i])) << i;
        EXPECT_EQ(Edges(content), Edges(panel.m_rcContent));
        EXPECT_EQ(content.right - content.left, panel.m_szContent.cx);
        // An item is held twice, in the panel's item list and among its child windows, and the two
        // counts have to agree.
        EXPECT_EQ((int32_t)c.items.size(), panel.GetItemCount());
        EXPECT_EQ((int32_t)c.items.size(), panel.m_Children.GetSize());
    } // the panel deletes its items
}

TEST_F(ScrollPanelTest, AddingTwiceOrNothing)
{
    auto pItem = Item(1, RECT{0, 0, 10, 10});
    CScrollPanel panel;
    Make(panel);
    EXPECT_EQ(0u, panel.AddItem(pItem.get(), SPF_BELOW));
    // Adding a window that is already an item reports success but neither adds it again nor
    // applies the new flag, so it stays at the origin.
    EXPECT_EQ(0u, panel.AddItem(pItem.get(), SPF_RIGHT));
    EXPECT_EQ(1, panel.GetItemCount());
    EXPECT_EQ(Edges(RECT{0, 0, 10, 10}), Edges(pItem->m_rcWindow));
    EXPECT_EQ(SP_NO_ITEM, panel.AddItem(nullptr, 0));
    EXPECT_EQ(pItem.get(), panel.FindItem(1));
    EXPECT_EQ(pItem.get(), panel.GetItem(0));
    // An index past the end gives null rather than a failure, just as an unknown id does in
    // FindItem.
    EXPECT_EQ(nullptr, panel.GetItem(1));
    EXPECT_EQ(nullptr, panel.FindItem(2));
}

// The panel is 100 x 80.
TEST_F(ScrollPanelTest, RangesFromTheContent)
{
    const struct
    {
        const char* name;
        std::vector<RECT> items;
        // The values are smallest position, largest position, page and position. The largest is
        // content minus page and never below 0: 500 - 80 = 420 for "tall", 250 - 100 = 150 for
        // "wide". An item without width adds no content, so its height of 300 still gives 0.
        ScrollRecord vertical, horizontal;
    } cases[] = {
        {"tall", {{0, 0, 100, 500}}, {0, 420, 80, 0}, {0, 0, 100, 0}},
        {"smaller than the page", {{0, 0, 50, 50}}, {0, 0, 80, 0}, {0, 0, 100, 0}},
        {"exactly the page", {{0, 0, 100, 80}}, {0, 0, 80, 0}, {0, 0, 100, 0}},
        {"wide", {{0, 0, 250, 10}, {0, 10, 250, 20}}, {0, 0, 80, 0}, {0, 150, 100, 0}},
        {"no width: no content, page 1", {{0, 0, 0, 300}}, {0, 0, 80, 0}, {0, 0, 1, 0}},
        {"no items", {}, {0, 0, 1, 0}, {0, 0, 1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CScrollPanel panel;
        Make(panel, 0);
        // The repeated id 1 does no harm, as nothing here looks an item up by id. Flag 0 keeps the
        // rectangles of the table.
        for (const RECT& rc : c.items)
            panel.AddItem(Item(1, rc).release(), 0);
        CRecordingWindow vertical, horizontal;
        // The controls are attached before the update so that they receive the new ranges.
        panel.SetScrollControl(SCROLL_AXIS_VERTICAL, 301, &vertical);
        panel.SetScrollControl(SCROLL_AXIS_HORIZONTAL, 302, &horizontal);
        EXPECT_EQ(S_OK, panel.UpdateScrollInfo(TRUE, TRUE));
        for (auto [axis, want, pControl] : {std::tuple{SCROLL_AXIS_VERTICAL, c.vertical, &vertical},
                                            {SCROLL_AXIS_HORIZONTAL, c.horizontal, &horizontal}})
        {
            // This has to be a reference: the message carries the address of the panel's own
            // record, and a copy would have a different one.
            const ScrollRecord& info = panel.GetScrollInfo(axis);
            EXPECT_EQ((std::vector<int32_t>{want.nMin, want.nMax, want.nPage, want.nPos}),
                      (std::vector<int32_t>{info.nMin, info.nMax, info.nPage, info.nPos}))
                << axis;
            // Each control gets exactly one message, even when its axis has nothing to scroll.
            EXPECT_EQ((std::vector<CRecordedMessage>{{MSG_SET_SCROLLINFO, (MSGPARAM)&info, PANEL_ID}}),
                      pControl->Take());
        }
    }
}

TEST_F(ScrollPanelTest, RangesWithoutRecomputingUseOnePixelPages)
{
    CScrollPanel panel;
    Make(panel, 0);
    panel.AddItem(Item(1, RECT{0, 0, 100, 500}).release(), 0);
    // The second argument asks for the page to be worked out again. With FALSE the page stays at
    // 1, and the largest position becomes 500 - 1 = 499.
    panel.UpdateScrollInfo(TRUE, FALSE);
    EXPECT_EQ(1, panel.GetScrollInfo(SCROLL_AXIS_VERTICAL).nPage) << "no average item size yet";
    EXPECT_EQ(499, panel.GetScrollInfo(SCROLL_AXIS_VERTICAL).nMax);
}

// Holding the down button: 2 pixels a drawn frame while the 30-tick countdown runs, then 10, up to the end.
TEST_F(ScrollPanelTest, HoldingTheDownButton)
{
    CScrollPanel panel;
    CButton up, down;
    MakeInstructions(panel, up, down);
    ASSERT_EQ(420, panel.GetScrollInfo(SCROLL_AXIS_VERTICAL).nMax);
    // The point lies inside the down button, {200, 40, 220, 60}. The pen stays down through the
    // whole loop.
    m_Driver.PenDown(210, 50);
    std::map<int, int32_t> seen;
    for (int frame = 1; frame <= 80; ++frame)
    {
        m_Driver.Frame();
        seen[frame] = panel.GetScrollPos(SCROLL_AXIS_VERTICAL);
    }
    // Frames 1 to 30 move 2 each and reach 60. From frame 31 each moves 10, so frame 65 is at 60 +
    // 35 * 10 = 410 and frame 66 at 420, the largest position, where it stays until frame 80.
    const std::map<int, int32_t> want = {{1, 2},   {2, 4},    {30, 60},  {31, 70},
                                         {32, 80}, {65, 410}, {66, 420}, {80, 420}};
    for (auto [frame, pos] : want)
        EXPECT_EQ(pos, seen[frame]) << "frame " << frame;
    // An item's offset is the scroll position with its sign turned, so position 420 puts the top
    // at -420.
    EXPECT_EQ(-420, m_pHelp->m_rcWindow.top) << "the content moved up";
    EXPECT_EQ(0, m_pHelp->m_rcWindow.left);

    m_Driver.PenUp(210, 50);
    m_Driver.Frame();
    EXPECT_EQ(420, panel.GetScrollPos(SCROLL_AXIS_VERTICAL)) << "released";
    // The panel consumes the press and the release as scroll commands and passes on the click, so
    // the root sees one message.
    EXPECT_EQ((std::vector<DWORD>{MSG_CLICKED}), m_Root.Codes())
        << "the button's click still reaches the screen";

    m_Driver.PenDown(210, 20); // up again: slow first
    m_Driver.Frame();
    EXPECT_EQ(418, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    // With the frame before, 31 frames have run: 30 * 2 + 10 = 70, and 420 - 70 = 350.
    m_Driver.Frames(30);
    EXPECT_EQ(350, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    m_Driver.PenUp(210, 20);
}

TEST_F(ScrollPanelTest, TicksWithoutDrawingDoNotScroll)
{
    CScrollPanel panel;
    CButton up, down;
    MakeInstructions(panel, up, down);
    m_Driver.PenDown(210, 50);
    // Ticks run the countdown down and draws move the content. Fifty ticks outlast the delay of
    // 30, so the first draw already uses the fast step of 10, and the ticks without a draw are not
    // made up for.
    for (int i = 0; i < 50; ++i)
        m_Driver.Tick();
    EXPECT_EQ(0, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    m_Driver.Draw();
    EXPECT_EQ(10, panel.GetScrollPos(SCROLL_AXIS_VERTICAL)) << "the countdown ran out in the ticks";
    m_Driver.PenUp(210, 50);
}

TEST_F(ScrollPanelTest, SecondPressDoesNotRestartTheCountdown)
{
    CScrollPanel panel;
    CButton up, down;
    MakeInstructions(panel, up, down);
    // The message is sent straight to the panel, which replaces the pen and the button's own
    // handling.
    panel.OnMessage(MSG_PRESSED, (MSGPARAM)&down, DOWN_ID);
    m_Driver.Frames(35);
    int32_t pos = panel.GetScrollPos(SCROLL_AXIS_VERTICAL);
    // The button already counts as pressed, so this must leave the countdown alone. Were it
    // restarted, the next frame would move 2 instead of 10.
    EXPECT_EQ(0u, panel.OnMessage(MSG_PRESSED, (MSGPARAM)&down, DOWN_ID));
    m_Driver.Frame();
    EXPECT_EQ(pos + 10, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));

    EXPECT_EQ(0u, panel.OnMessage(MSG_RELEASED, (MSGPARAM)&down, DOWN_ID));
    EXPECT_EQ(0u, panel.OnMessage(MSG_PRESSED, (MSGPARAM)&down, DOWN_ID));
    m_Driver.Frame();
    // The 10 of the frame above plus 2 for the first frame of the new press.
    EXPECT_EQ(pos + 12, panel.GetScrollPos(SCROLL_AXIS_VERTICAL)) << "a press after a release starts slowly";
}

TEST_F(ScrollPanelTest, HorizontalButtonCancelsTheVerticalMove)
{
    auto pItem = Item(1, RECT{0, 0, 300, 300});
    CScrollPanel panel;
    Make(panel);
    panel.AddItem(pItem.get(), 0);
    panel.UpdateScrollInfo(TRUE, TRUE);
    panel.SetScrollButtonId(SCROLL_BUTTON_DOWN, 1001);
    panel.SetScrollButtonId(SCROLL_BUTTON_RIGHT, 1003);
    // The arguments are the first step, the later step and the delay in ticks. The vertical axis
    // is left alone so that its defaults can be read below.
    panel.SetScrollSpeed(SCROLL_AXIS_HORIZONTAL, 5, 7, 2);
    int32_t first = 0, later = 0, delay = 0;
    panel.GetScrollSpeed(SCROLL_AXIS_HORIZONTAL, &first, &later, &delay);
    EXPECT_EQ((std::vector<int32_t>{5, 7, 2}), (std::vector<int32_t>{first, later, delay}));
    panel.GetScrollSpeed(SCROLL_AXIS_VERTICAL, &first, &later, &delay);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 30}), (std::vector<int32_t>{first, later, delay}))
        << "the defaults";

    // The sender is 0 here: a scroll button is recognised by its id alone.
    panel.OnMessage(MSG_PRESSED, 0, 1001);
    panel.OnMessage(MSG_PRESSED, 0, 1003);
    m_Driver.Frame();
    // Both buttons are held, but just the horizontal axis moves.
    EXPECT_EQ(0, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    EXPECT_EQ(5, panel.GetScrollPos(SCROLL_AXIS_HORIZONTAL));
    m_Driver.Frames(2);
    // The delay of 2 covers the first two frames, 5 each, and the third moves 7, which makes 17.
    EXPECT_EQ(5 + 5 + 7, panel.GetScrollPos(SCROLL_AXIS_HORIZONTAL));
    EXPECT_EQ(Edges(RECT{-17, 0, 283, 300}), Edges(pItem->m_rcWindow));
    // The down button was never released, so the vertical move takes over again once the
    // horizontal button is let go.
    panel.OnMessage(MSG_RELEASED, 0, 1003);
    m_Driver.Frame();
    EXPECT_EQ(1, panel.GetScrollPos(SCROLL_AXIS_VERTICAL)) << "the vertical default: 1 pixel";
}

TEST_F(ScrollPanelTest, ScrollControlsFollowAndSteer)
{
    auto pItem = Item(1, RECT{0, 0, 300, 500});
    CScrollPanel panel;
    Make(panel);
    panel.AddItem(pItem.get(), 0);
    CRecordingWindow vertical, horizontal;
    panel.SetScrollControl(SCROLL_AXIS_VERTICAL, 301, &vertical);
    panel.SetScrollControl(SCROLL_AXIS_HORIZONTAL, 302, &horizontal);
    EXPECT_EQ(301, panel.GetScrollControlId(SCROLL_AXIS_VERTICAL));
    EXPECT_EQ(&horizontal, panel.GetScrollControl(SCROLL_AXIS_HORIZONTAL));
    panel.UpdateScrollInfo(TRUE, TRUE);
    // Drops the range messages of the update so that the checks below see the position messages
    // alone.
    vertical.Take();
    horizontal.Take();

    // The order is horizontal, vertical. The draw limits 1000 to the largest vertical position,
    // 500 - 80 = 420; 50 fits within 300 - 100 = 200.
    panel.ScrollTo(50, 1000);
    EXPECT_EQ(0, panel.GetScrollPos(SCROLL_AXIS_VERTICAL)) << "at the next draw";
    m_Driver.Draw();
    EXPECT_EQ(420, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    EXPECT_EQ(50, panel.GetScrollPos(SCROLL_AXIS_HORIZONTAL));
    EXPECT_EQ((std::vector<CRecordedMessage>{{MSG_SET_POS, 420, PANEL_ID}}), vertical.Take());
    EXPECT_EQ((std::vector<CRecordedMessage>{{MSG_SET_POS, 50, PANEL_ID}}), horizontal.Take());
    // Takes effect without a draw, and -5 is limited to 0. The horizontal position is already 50,
    // so its control is not told.
    panel.PerformScroll(50, -5);
    EXPECT_EQ(0, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    EXPECT_TRUE(horizontal.Take().empty()) << "no change, no message";
    EXPECT_EQ(1u, vertical.Take().size());

    // Set directly, as if the down button were held, to show that input from a scroll control ends
    // the button move.
    panel.m_bPressed[SCROLL_BUTTON_DOWN] = TRUE;
    EXPECT_EQ(0u, panel.OnMessage(MSG_SCROLL_CHANGED, 100, 301));
    EXPECT_FALSE(panel.m_bPressed[SCROLL_BUTTON_DOWN]) << "a control stops the buttons";
    m_Driver.Draw();
    EXPECT_EQ(100, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    EXPECT_EQ(50, panel.GetScrollPos(SCROLL_AXIS_HORIZONTAL));
    // Both message codes are accepted from a scroll control. The id decides the axis, and the
    // other axis keeps its position.
    EXPECT_EQ(0u, panel.OnMessage(MSG_VALUE_CHANGED, 30, 302));
    m_Driver.Draw();
    EXPECT_EQ(100, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    EXPECT_EQ(30, panel.GetScrollPos(SCROLL_AXIS_HORIZONTAL));
    EXPECT_EQ(Edges(RECT{-30, -100, 270, 400}), Edges(pItem->m_rcWindow));
}

TEST_F(ScrollPanelTest, OtherMessagesGoToTheParent)
{
    CScrollPanel panel;
    Make(panel);
    // The root answers 77, a value used to show that the panel returns its parent's answer
    // unchanged.
    m_Root.m_nResult = 77;
    EXPECT_EQ(77u, panel.OnMessage(MSG_CLICKED, 5, 1234));
    EXPECT_EQ(77u, panel.OnMessage(MSG_VALUE_CHANGED, 5, 303)) << "not from a scroll control";
    // No button ids were registered, so id 0 must not be taken for a button that was left unset.
    EXPECT_EQ(77u, panel.OnMessage(MSG_PRESSED, 5, 0)) << "not from a scroll button";
    EXPECT_EQ(77u, panel.OnMessage(MSG_ANIM_DONE, 3, UP_ID));
    // The root acts on this message itself and hides, so the answer is MR_HANDLED and not 77. Its
    // visibility is put back afterwards.
    EXPECT_EQ(MR_HANDLED, panel.OnMessage(MSG_SET_VISIBLE, 0, 0)) << "the parent's answer";
    EXPECT_FALSE(m_Root.m_bVisible);
    m_Root.m_bVisible = TRUE;
    EXPECT_TRUE(panel.m_bVisible) << "the panel does not hide itself";
    EXPECT_EQ(
        (std::vector<DWORD>{MSG_CLICKED, MSG_VALUE_CHANGED, MSG_PRESSED, MSG_ANIM_DONE, MSG_SET_VISIBLE}),
        m_Root.Codes());
}

TEST_F(ScrollPanelTest, UpdateAfterScrollingResetsThePositionsOnly)
{
    auto pItem = Item(1, RECT{0, 0, 100, 500});
    CScrollPanel panel;
    Make(panel);
    panel.AddItem(pItem.get(), 0);
    panel.UpdateScrollInfo(TRUE, TRUE);
    panel.PerformScroll(0, 100);
    ASSERT_EQ(-100, pItem->m_rcWindow.top);
    // The position goes back to 0 while the item stays at -100, so position and offset no longer
    // correspond. The content keeps its size, which leaves the largest position at 420.
    panel.UpdateScrollInfo(TRUE, TRUE);
    EXPECT_EQ(0, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    EXPECT_EQ(-100, pItem->m_rcWindow.top) << "the items stay";
    EXPECT_EQ(420, panel.GetScrollInfo(SCROLL_AXIS_VERTICAL).nMax);

    // Items move by the difference between the old and the new position, so a pending scroll to 0
    // shifts nothing here.
    panel.UpdateScrollInfo(FALSE, TRUE);
    m_Driver.Draw();
    EXPECT_EQ(-100, pItem->m_rcWindow.top) << "a scroll to 0 from 0 moves nothing";
}

TEST_F(ScrollPanelTest, EnsureVisibleBringsAnItemToTheTop)
{
    CScrollPanel panel;
    Make(panel);
    auto items = Column(panel, 5, 100, 60);
    panel.UpdateScrollInfo(TRUE, TRUE); // content 300, page 80, max 220
    // The result tells whether the id was found, not whether anything moved. TRUE as the second
    // argument accepts an item that is partly in sight.
    EXPECT_EQ(0, panel.EnsureVisible(9, TRUE));
    EXPECT_EQ(1, panel.EnsureVisible(1, FALSE));
    m_Driver.Draw();
    EXPECT_EQ(0, panel.GetScrollPos(SCROLL_AXIS_VERTICAL)) << "wholly in sight already";
    // Item 2 spans 60 to 120 and the page ends at 80, so a part shows. With FALSE below, the same
    // item is scrolled until its top is at 0.
    EXPECT_EQ(1, panel.EnsureVisible(2, TRUE));
    m_Driver.Draw();
    EXPECT_EQ(0, panel.GetScrollPos(SCROLL_AXIS_VERTICAL)) << "partly in sight is enough";
    panel.EnsureVisible(2, FALSE);
    m_Driver.Draw();
    EXPECT_EQ(60, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    EXPECT_EQ(0, items[1]->m_rcWindow.top);
    // The target is the current position plus the item's top as it now stands: 60 + 120 = 180,
    // below the limit of 220.
    panel.EnsureVisible(4, TRUE); // at 120 in sight, 180 in the content
    m_Driver.Draw();
    EXPECT_EQ(180, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    EXPECT_EQ(0, items[3]->m_rcWindow.top);
    panel.EnsureVisible(1, TRUE);
    m_Driver.Draw();
    EXPECT_EQ(0, panel.GetScrollPos(SCROLL_AXIS_VERTICAL));
    // The items were declared after the panel and are destroyed before it, so the panel has to let
    // go of them first.
    panel.RemoveAll(FALSE);
}

TEST_F(ScrollPanelTest, InsertingKeepsLaterItemsInPlace)
{
    CScrollPanel panel;
    Make(panel);
    auto items = Column(panel, 3, 10, 10);
    auto pNew = Item(4, RECT{0, 0, 10, 5});
    // The new item goes below item 0, at 10 to 15. With shift on, the two later items move down by
    // its height of 5, and the content grows from 30 to 35.
    EXPECT_EQ(0u, panel.InsertItem(pNew.get(), 1, SPF_BELOW, TRUE));
    EXPECT_EQ(pNew.get(), panel.GetItem(1));
    EXPECT_EQ(Edges(RECT{0, 10, 10, 15}), Edges(pNew->m_rcWindow));
    EXPECT_EQ(Edges(RECT{0, 15, 10, 25}), Edges(items[1]->m_rcWindow));
    EXPECT_EQ(Edges(RECT{0, 25, 10, 35}), Edges(items[2]->m_rcWindow));
    EXPECT_EQ(35, panel.m_szContent.cy);

    auto pNoShift = Item(5, RECT{0, 0, 10, 5});
    // As the first item it has none before it, so it goes to the origin and overlaps the old first
    // item, which is not moved.
    panel.InsertItem(pNoShift.get(), 0, SPF_BELOW, FALSE);
    EXPECT_EQ(Edges(RECT{0, 0, 10, 5}), Edges(pNoShift->m_rcWindow));
    EXPECT_EQ(Edges(RECT{0, 0, 10, 10}), Edges(items[0]->m_rcWindow)) << "without shift nothing moves";

    auto pLast = Item(6, RECT{0, 0, 10, 5});
    // An index past the end appends. The last item ends at 35, so this one spans 35 to 40.
    panel.InsertItem(pLast.get(), 99, SPF_BELOW, TRUE);
    EXPECT_EQ(pLast.get(), panel.GetItem(panel.GetItemCount() - 1));
    EXPECT_EQ(Edges(RECT{0, 35, 10, 40}), Edges(pLast->m_rcWindow));
    panel.RemoveAll(FALSE);
}

TEST_F(ScrollPanelTest, RemovingItems)
{
    // Declared outside both blocks so that it outlives the panels: it is taken out of the first by
    // hand and let go by the destructor of the second.
    auto pKept = Item(2, RECT{0, 0, 10, 10});
    {
        CScrollPanel panel;
        Make(panel, 0);
        panel.AddItem(Item(1, RECT{0, 0, 10, 10}).release(), 0);
        panel.AddItem(pKept.get(), SPF_BELOW);
        panel.AddItem(Item(3, RECT{0, 0, 10, 10}).release(), SPF_BELOW);
        EXPECT_EQ(MR_NO_RECEIVER, panel.RemoveItem(9, TRUE));
        EXPECT_EQ(0u, panel.RemoveItem(2, FALSE));
        EXPECT_EQ(nullptr, pKept->m_pParent);
        EXPECT_EQ(0u, panel.RemoveItem(1, TRUE));
        EXPECT_EQ(1, panel.GetItemCount());
        // The layout flags have to shrink with the items. The entry left belongs to item 3; if
        // item 1's had stayed behind, the first flag would be 0.
        EXPECT_EQ(1, panel.m_LayoutFlags.GetSize());
        EXPECT_EQ(SPF_BELOW, panel.m_LayoutFlags[0]);
        EXPECT_EQ(30, panel.m_szContent.cy) << "the content stays";
        EXPECT_EQ(1, panel.m_Children.GetSize());
    } // deletes item 3
    {
        CScrollPanel panel;
        Make(panel, SPS_KEEP_ITEMS);
        panel.AddItem(pKept.get(), 0);
    } // keeps it
    EXPECT_EQ(nullptr, pKept->m_pParent) << "a kept item no longer points to the panel";
}

// A background of 10 x 10 whose left half is the key colour, in a panel of 100 x 80.
TEST_F(ScrollPanelTest, BackgroundAndThePixelTest)
{
    CTestArchive archive;
    archive.AddStrip(1400, {Picture(10, "KKKKKGGGGG")});
    archive.Install();
    CScrollPanel panel;
    Make(panel, SPS_PIXEL_TEST | WND_COLORKEY, 1400);
    ASSERT_NE(nullptr, panel.GetBackground());
    // Blue on the back buffer shows through where the key colour is skipped, so the left half of
    // the picture must stay blue and the right half green.
    m_BackBuffer.Clear(RGB(0, 0, 255));
    m_Driver.Draw();
    EXPECT_TRUE(m_Pixels.All(RECT{20, 30, 25, 40}, RGB(0, 0, 255)));
    EXPECT_TRUE(m_Pixels.All(RECT{25, 30, 30, 40}, RGB(0, 255, 0)));

    // The points are relative to the panel. At 2 the picture has the key colour and the parent is
    // told; 7 is opaque, 50 lies beyond the 10-pixel picture and -3 outside the panel. The call
    // returns S_OK in each case.
    for (auto [x, notified] : {std::pair{2, true}, {7, false}, {50, false}, {-3, false}})
    {
        EXPECT_EQ(S_OK, panel.OnPenUp(x, 5, nullptr));
        auto messages = m_Root.Take();
        std::vector<CRecordedMessage> want;
        if (notified)
            want.push_back({MSG_VALUE_CHANGED, (MSGPARAM)&panel, PANEL_ID});
        EXPECT_EQ(want, messages) << x;
    }
    // A hidden panel refuses the pen even at a point that would have notified.
    panel.m_bVisible = FALSE;
    EXPECT_EQ(ERR_FAILED, panel.OnPenUp(2, 5, nullptr));
    panel.m_bVisible = TRUE;

    panel.OnMessage(MSG_RELEASE_SURFACES, 0, 0);
    EXPECT_EQ(nullptr, panel.GetBackground());
    EXPECT_EQ(S_OK, panel.OnPenUp(2, 5, nullptr));
    // The picture was named by id, so the panel can load it again after releasing it.
    panel.OnMessage(MSG_RESTORE_SURFACES, 0, 0);
    EXPECT_NE(nullptr, panel.GetBackground());
    // Clears the messages so far, so that the last check covers the shared panel alone.
    m_Root.Take();

    CScrollPanel missing;
    // A background that cannot be loaded does not make creation fail; the panel simply has none.
    EXPECT_EQ(S_OK, missing.CreateFromIds(PANEL_ID, &PANEL_RECT, &m_Root, 0, 9999));
    EXPECT_EQ(nullptr, missing.GetBackground());

    CScrollPanel shared;
    // This panel borrows the first one's picture. It is declared later and so destroyed first,
    // which keeps the picture's owner alive for as long as it is used.
    ASSERT_EQ(S_OK,
              shared.CreateFromImages(PANEL_ID, &PANEL_RECT, &m_Root, SPS_PIXEL_TEST, panel.GetBackground()));
    ASSERT_NE(nullptr, shared.GetBackground());
    EXPECT_EQ(0xFFFFFFFFu, shared.m_nBackgroundId);
    shared.OnMessage(MSG_RELEASE_SURFACES, 0, 0);
    EXPECT_NE(nullptr, shared.GetBackground()) << "a shared picture is not released";
    EXPECT_EQ(S_OK, shared.OnPenUp(2, 5, nullptr));
    // The release message is still passed to the parent, and the pixel test goes on working with
    // the borrowed picture.
    EXPECT_EQ((std::vector<DWORD>{MSG_RELEASE_SURFACES, MSG_VALUE_CHANGED}), m_Root.Codes());
}

// ---- The loader

namespace
{
// Adds an archive with picture 1500, 8 x 6 pixels, and a settings store from which the tests build
// page sections.
class ScrollLoaderTest : public ScrollPanelTest
{
protected:
    void SetUp() override
    {
        ScrollPanelTest::SetUp();
        m_Archive.AddSolidStrip(1500, 8, 6, {0x07E0, 0xF800});
        m_Archive.Install();
    }
    CTestArchive m_Archive;
    CTestSettings m_Settings;
};
} // namespace

TEST_F(ScrollLoaderTest, TextsPicturesAndLinks)
{
    // For a text the numbers after the kind are alignment, left, gap below the previous item,
    // width, height and font, then one more. A picture gives left and gap, and takes its size from
    // the image.
    m_Settings.Add("[page]\nitem_count=5\n"
                   "1_type=1 1 5 2 80 20 0 0\n1_value=TITLE\n1_link=first link\n"
                   "2_type=2 10 4 1 0\n2_value=1500\n"
                   "3_type=1 2 0 0 60 0 0 0\n" // no value: skipped
                   "4_type=7\n4_value=x\n"     // unknown kind
                   "5_type=1 3 0 1 90 12 4 0\n5_value=plain\n");
    CScrollPanel panel;
    Make(panel);
    // Registered before loading, because the text is replaced while the label is being made.
    ASSERT_EQ(S_OK, panel.AddSubstitution(u"TITLE", u"Help"));
    EXPECT_EQ(ERR_FAILED, panel.AddSubstitution(nullptr, u"x"));
    ASSERT_EQ(S_OK, panel.LoadFromSection(m_Settings.Section("page")));

    // The title, its link, the picture and the plain text. A link is a window of its own with the
    // next id, and skipped entries use up no id, so the ids run on without gaps.
    ASSERT_EQ(4, panel.GetItemCount());
    EXPECT_EQ(4, panel.m_nLoaderItems);
    auto* pTitle = dynamic_cast<CLabel*>(panel.FindItem(SP_LOADER_FIRST_ID));
    auto* pLink = dynamic_cast<CButton*>(panel.FindItem(SP_LOADER_FIRST_ID + 1));
    auto* pPicture = dynamic_cast<CImageCtrl*>(panel.FindItem(SP_LOADER_FIRST_ID + 2));
    auto* pPlain = dynamic_cast<CLabel*>(panel.FindItem(SP_LOADER_FIRST_ID + 3));
    ASSERT_TRUE(pTitle && pLink && pPicture && pPlain);
    EXPECT_EQ(u"Help", std::u16string(pTitle->m_strText.GetString())) << "substituted";
    EXPECT_EQ(Edges(RECT{5, 2, 85, 22}), Edges(pTitle->m_rcWindow));
    EXPECT_EQ(LBL_ALIGN_LEFT, pTitle->m_nAlign);
    EXPECT_TRUE(pTitle->m_bColorKeyed);
    EXPECT_EQ(Edges(pTitle->m_rcWindow), Edges(pLink->m_rcWindow)) << "the link lies over its item";
    EXPECT_EQ(u"first link", std::u16string(pLink->m_strText.GetString()));
    EXPECT_EQ(Edges(RECT{10, 26, 18, 32}), Edges(pPicture->m_rcWindow)) << "below the title, picture size";
    int32_t running = 0, step = 0, stop = 0, tick = 0;
    uint32_t speed = 0;
    pPicture->m_Image.GetAnimation(&running, &speed, &step, &stop, &tick);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 0}),
              (std::vector<int32_t>{running, (int32_t)speed, step, stop}));
    EXPECT_EQ(LBL_ALIGN_CENTER, pPlain->m_nAlign);
    // The vertical cursor adds up: the title ends at 22, the picture starts 4 lower at 26 and is 6
    // high, so it ends at 32. This text starts 1 lower at 33 and ends at 45.
    EXPECT_EQ(Edges(RECT{0, 33, 90, 45}), Edges(pPlain->m_rcWindow))
        << "item 3 was skipped, the cursor stayed";
    EXPECT_EQ(nullptr, pPlain->m_pFont) << "no font 4: the default font";
    EXPECT_EQ(Edges(RECT{0, 2, 90, 45}), Edges(panel.m_rcContent));

    // Tapping the link: MSG_LINK with the link's text, valid during the call.
    std::string target;
    // The text is copied inside the callback, since the pointer must not be used once the call has
    // returned.
    m_Root.m_onMessage = [&](const CRecordedMessage& m) {
        if (m.msg == MSG_LINK)
            target = reinterpret_cast<const char*>(m.extra);
    };
    m_Driver.Tap(PANEL_RECT.left + 20, PANEL_RECT.top + 10);
    std::vector<CRecordedMessage> messages = m_Root.Take();
    // These are not scroll buttons, so the press and the release pass through to the root. The
    // click does not: the panel sends MSG_LINK in its place.
    ASSERT_EQ((std::vector<DWORD>{MSG_PRESSED, MSG_RELEASED, MSG_LINK}),
              (std::vector<DWORD>{messages[0].msg, messages[1].msg, messages[2].msg}));
    EXPECT_EQ((MSGPARAM)pLink, messages[2].value);
    EXPECT_EQ("first link", target);

    m_Root.m_nResult = 77;
    EXPECT_EQ(77u, panel.OnMessage(MSG_CLICKED, (MSGPARAM)pLink, SP_LOADER_FIRST_ID + 4))
        << "past the loader's ids: to the parent";
    EXPECT_EQ(77u, panel.OnMessage(MSG_CLICKED, 0, SP_LOADER_FIRST_ID)) << "without a sender: to the parent";
    EXPECT_EQ((std::vector<DWORD>{MSG_CLICKED, MSG_CLICKED}), m_Root.Codes());
}

TEST_F(ScrollLoaderTest, LoadingAgainReplacesThePage)
{
    // In the second section font 1 names a picture that is not there and font 2 gives just a
    // colour, so loading has to cope with incomplete entries.
    m_Settings.Add("[page]\nitem_count=1\n1_type=1 1 0 0 50 10 0 0\n1_value=one\n1_link=x\n"
                   "[fonts]\nfont_count=2\nfont_1=9999\nfont_2_color=10 20 30\nitem_count=0\n");
    CScrollPanel panel;
    Make(panel, SPS_KEEP_ITEMS);
    auto pOwn = Item(5, RECT{0, 0, 10, 10});
    panel.AddItem(pOwn.get(), 0);
    ASSERT_EQ(S_OK, panel.LoadFromSection(m_Settings.Section("page")));
    // The two items are the label and its link. Loading empties the panel first, whoever made the
    // items.
    EXPECT_EQ(2, panel.GetItemCount()) << "the owner's item is taken out, not deleted";
    EXPECT_EQ(nullptr, pOwn->m_pParent);
    ASSERT_EQ(S_OK, panel.LoadFromSection(m_Settings.Section("fonts")));
    EXPECT_EQ(0, panel.GetItemCount());
    EXPECT_EQ(0, panel.m_nLoaderItems);
    ASSERT_EQ(2, panel.m_Fonts.GetSize());
    // Font numbers start at 1 and the arrays at 0, so font 1 is entry 0 and the colour of font 2
    // is entry 1. A failed font keeps its entry, so later numbers do not shift.
    EXPECT_EQ(nullptr, panel.m_FontsByNumber[0]) << "a font that does not load";
    EXPECT_EQ(RGB(10, 20, 30), panel.m_FontColors[1]);
    EXPECT_EQ(ERR_FAILED, panel.LoadFromSection(nullptr));
    EXPECT_EQ(ERR_FAILED, panel.LoadFonts(nullptr));
    // After the failed calls the fonts of the earlier page are gone too.
    EXPECT_EQ(0, panel.m_Fonts.GetSize());
    panel.ClearSubstitutions();
}

TEST_F(ScrollLoaderTest, LoaderWindowsGoWithAPanelThatKeepsItsItems)
{
    m_Settings.Add("[page]\nitem_count=2\n1_type=1 1 0 0 50 10 0 0\n1_value=one\n1_link=x\n"
                   "2_type=2 0 0 1 0\n2_value=1500\n");
    auto pPanel = std::make_unique<CScrollPanel>();
    Make(*pPanel, SPS_KEEP_ITEMS);
    ASSERT_EQ(S_OK, pPanel->LoadFromSection(m_Settings.Section("page")));
    EXPECT_EQ(3, pPanel->GetItemCount());
    // SPS_KEEP_ITEMS covers the items the owner added. Windows made by the loader have no other
    // owner, so the panel deletes them whatever its style.
    pPanel.reset(); // no leak: the sanitizer build checks
    EXPECT_EQ(0, m_Root.m_Children.GetSize());
}

// A page window taken out without deleting is the caller's: the panel neither deletes it then nor later.
TEST_F(ScrollLoaderTest, PageWindowRemovedWithoutDeletingIsKept)
{
    m_Settings.Add("[page]\nitem_count=2\n1_type=1 1 0 0 50 10 0 0\n1_value=one\n"
                   "2_type=2 0 0 1 0\n2_value=1500\n");
    // The rule must hold for both styles: one where the panel deletes its items and one where it
    // keeps them.
    for (DWORD style : {0u, (DWORD)SPS_KEEP_ITEMS})
    {
        SCOPED_TRACE(style);
        auto pPanel = std::make_unique<CScrollPanel>();
        Make(*pPanel, style);
        ASSERT_EQ(S_OK, pPanel->LoadFromSection(m_Settings.Section("page")));
        CWindow* pLabel = pPanel->FindItem(SP_LOADER_FIRST_ID);
        ASSERT_NE(nullptr, pLabel);
        EXPECT_EQ(0u, pPanel->RemoveItem(SP_LOADER_FIRST_ID, FALSE));
        // Ownership passes to the test here, so the panel must also have struck the window from
        // its record of loader windows.
        std::unique_ptr<CWindow> kept(pLabel);
        EXPECT_EQ(nullptr, kept->m_pParent);
        EXPECT_EQ(1, pPanel->GetItemCount());
        // Deleted when asked.
        EXPECT_EQ(0u, pPanel->RemoveItem(SP_LOADER_FIRST_ID + 1, TRUE));
        EXPECT_EQ(0, pPanel->GetItemCount());
        pPanel.reset(); // the kept window is not deleted twice: the sanitizer build checks
        // Reading the id after the panel is gone touches the window's memory, so a wrongful
        // deletion would show up here too.
        EXPECT_EQ(SP_LOADER_FIRST_ID, kept->m_nID);
    }
}

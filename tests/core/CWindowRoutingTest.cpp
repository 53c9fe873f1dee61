// Ticking, key and stylus routing, focus and capture, messages between windows.
#include "tests/core/CWindowTestProbe.h"

namespace
{

constexpr RECT R(int l, int t, int r, int b)
{
    return RECT{l, t, r, b};
}

const RECT kScreen = R(0, 0, 100, 100);

// A key list with every code different, in the kit's order up, down, left, right, start, A, B, C.
const KitKeyList kKeys = {0x26, 0x28, 0x25, 0x27, 0x0D, 0xC1, 0xC2, 0xC3};

} // namespace

TEST_F(WindowTreeTest, TickWalkSkipsInvisibleSubtreesAndNonTickingWindows)
{
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pA = Make("A", pRoot, kScreen);
    Make("A1", pA, kScreen);
    CProbeWindow* pHidden = Make("hidden", pRoot, kScreen);
    Make("H1", pHidden, kScreen);
    CProbeWindow* pQuiet = Make("quiet", pRoot, kScreen);
    Make("Q1", pQuiet, kScreen);
    pHidden->m_bVisible = FALSE;
    pQuiet->m_bTicking = FALSE;
    TakeLog();

    EXPECT_EQ(S_OK, pRoot->TickTree(9));
    EXPECT_EQ((EventLog{"root tick 9", "A tick 9", "A1 tick 9", "Q1 tick 9"}), TakeLog());
}

TEST(WindowKeyMapTest, VirtualKeysMapByNameAndFirstMatchWins)
{
    const struct
    {
        DWORD vk;
        int key;
    } cases[] = {
        {0x26, KEY_UP}, {0x28, KEY_DOWN}, {0x25, KEY_LEFT}, {0x27, KEY_RIGHT}, {0x0D, KEY_START},
        {0xC1, KEY_A},  {0xC2, KEY_B},    {0xC3, KEY_C},    {0x41, KEY_NONE},  {0, KEY_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, CWindow::LogicalKey(c.vk, &kKeys)) << c.vk;

    // Turned screen: the same code twice; the earlier entry in the list wins.
    KitKeyList dup = kKeys;
    dup.vkLeft = dup.vkDown;
    dup.vkC = dup.vkA;
    EXPECT_EQ(KEY_DOWN, CWindow::LogicalKey(0x28, &dup));
    EXPECT_EQ(KEY_A, CWindow::LogicalKey(0xC1, &dup));
    EXPECT_EQ(KEY_NONE, CWindow::LogicalKey(0x25, &dup));
    EXPECT_EQ(KEY_NONE, CWindow::LogicalKey(0x26, nullptr));
}

TEST_F(WindowTreeTest, KeysGoToFocusElseModalElseScreen)
{
    CProbeWindow* pScreen = Make("screen", nullptr, kScreen);
    CProbeWindow* pFocus = Make("focus", pScreen, R(0, 0, 10, 10));
    CProbeWindow* pModal = Make("modal", pScreen, R(20, 20, 30, 30));

    enum State
    {
        ABSENT,
        SHOWN,
        HIDDEN,
        SNAPSHOT
    };
    auto apply = [](CProbeWindow* pWnd, State state) {
        pWnd->m_bVisible = state != HIDDEN;
        pWnd->m_bSnapshot = state == SNAPSHOT;
    };
    const struct
    {
        State focus, modal, screen;
        const char* receiver;
    } cases[] = {
        {SHOWN, SHOWN, SHOWN, "focus"},      {HIDDEN, SHOWN, SHOWN, "modal"},
        {SNAPSHOT, SHOWN, SHOWN, "modal"},   {ABSENT, SHOWN, SHOWN, "modal"},
        {HIDDEN, HIDDEN, SHOWN, "screen"},   {HIDDEN, SNAPSHOT, SHOWN, "screen"},
        {ABSENT, ABSENT, SHOWN, "screen"},   {ABSENT, ABSENT, HIDDEN, nullptr},
        {ABSENT, ABSENT, SNAPSHOT, nullptr}, {SHOWN, ABSENT, HIDDEN, "focus"},
    };
    for (const auto& c : cases)
    {
        g_pFocusWindow = c.focus == ABSENT ? nullptr : pFocus;
        g_pModalWindow = c.modal == ABSENT ? nullptr : pModal;
        apply(pFocus, c.focus);
        apply(pModal, c.modal);
        apply(pScreen, c.screen);
        // Keys do not care about the stylus enable flag.
        pFocus->m_bEnabled = pModal->m_bEnabled = pScreen->m_bEnabled = FALSE;
        TakeLog();

        EXPECT_EQ(S_OK, pScreen->DispatchKeyDown(0x27, &kKeys));
        EXPECT_EQ(S_OK, pScreen->DispatchKeyUp(0x41, &kKeys));
        EXPECT_EQ(S_OK, pScreen->DispatchChar(u'z', 0x2C0001));
        EventLog expected;
        if (c.receiver != nullptr)
        {
            std::string r = c.receiver;
            expected = {r + " keydown 3 39", r + " keyup 0 65", r + " char 122 2883585"};
        }
        EXPECT_EQ(expected, TakeLog()) << c.focus << c.modal << c.screen;
    }
}

TEST_F(WindowTreeTest, StylusWalkFindsTheWindowUnderThePoint)
{
    // screen (topmost first) > panel at (10, 10) > buttons; "low" and "high" overlap at (60..80, 60..80).
    CProbeWindow* pScreen = Make("screen", nullptr, kScreen, 0, WND_TOPMOST_FIRST);
    CProbeWindow* pPanel = Make("panel", pScreen, R(10, 10, 50, 50));
    CProbeWindow* pButton = Make("button", pPanel, R(5, 5, 15, 15));
    CProbeWindow* pLow = Make("low", pScreen, R(55, 55, 80, 80), 1);
    CProbeWindow* pHigh = Make("high", pScreen, R(60, 60, 90, 90), 2);
    CProbeWindow* pLabel = Make("label", pScreen, R(0, 90, 20, 100), 3, WND_NOPEN);
    (void)pButton;
    (void)pLow;
    (void)pHigh;
    (void)pLabel;

    const struct
    {
        int x, y;
        const char* hit;
    } cases[] = {
        {16, 17, "button pendown 1,2"},                                   // nested offsets
        {25, 25, "button pendown 10,10"},                                 // right and bottom edges are inside
        {15, 15, "button pendown 0,0"},                                   // top-left corner
        {26, 26, "panel pendown 16,16"},                                  // just past the button
        {70, 70, "high pendown 10,10"},                                   // topmost first
        {56, 56, "low pendown 1,1"},      {5, 95, "screen pendown 5,95"}, // the label takes no stylus input
        {99, 1, "screen pendown 99,1"},
    };
    POINT received = {123, 456};
    for (const auto& c : cases)
    {
        TakeLog();
        EXPECT_EQ(S_OK, pScreen->DispatchPenDown(c.x, c.y, &received));
        EXPECT_EQ((EventLog{std::string(c.hit) + " from 123,456"}), TakeLog()) << c.x << "," << c.y;
    }

    // Without the style the list order decides: the earlier child wins the overlap.
    pScreen->m_nStyle = 0;
    TakeLog();
    pScreen->DispatchPenDown(70, 70, nullptr);
    EXPECT_EQ((EventLog{"low pendown 15,15"}), TakeLog());
}

TEST_F(WindowTreeTest, StylusWalkFallsThroughUnhandledAndDisabledWindows)
{
    CProbeWindow* pScreen = Make("screen", nullptr, kScreen, 0, WND_TOPMOST_FIRST);
    CProbeWindow* pUnder = Make("under", pScreen, R(0, 0, 50, 50), 1);
    CProbeWindow* pOver = Make("over", pScreen, R(0, 0, 50, 50), 2);
    CProbeWindow* pChild = Make("child", pOver, R(0, 0, 10, 10));

    pChild->m_hrPen = ERR_FAILED;
    pOver->m_hrPen = ERR_FAILED;
    TakeLog();
    EXPECT_EQ(S_OK, pScreen->DispatchPenUp(5, 5, nullptr));
    EXPECT_EQ((EventLog{"child penup 5,5", "over penup 5,5", "under penup 5,5"}), TakeLog());

    // An input block disables the window: the walk goes on to the next child.
    pOver->BlockInput(2);
    EXPECT_EQ(S_OK, pScreen->DispatchPenMove(5, 5, nullptr));
    EXPECT_EQ((EventLog{"under penmove 5,5"}), TakeLog());

    // Nobody handles it: the parent's own handler decides the result.
    pUnder->m_hrPen = ERR_FAILED;
    pScreen->m_hrPen = ERR_FAILED;
    EXPECT_EQ(ERR_FAILED, pScreen->DispatchPenDblClick(5, 5, nullptr));
    EXPECT_EQ((EventLog{"under pendbl 5,5", "screen pendbl 5,5"}), TakeLog());

    // A screen that is hidden, in snapshot state or disabled takes nothing.
    for (int variant = 0; variant < 3; ++variant)
    {
        pScreen->m_bVisible = variant != 0;
        pScreen->m_bSnapshot = variant == 1;
        pScreen->m_bEnabled = variant != 2;
        EXPECT_EQ(ERR_FAILED, pScreen->DispatchPenExtra(5, 5, nullptr, 1, 2)) << variant;
        EXPECT_TRUE(TakeLog().empty()) << variant;
    }
}

TEST_F(WindowTreeTest, CaptureAndModalWindowsTakeTheStylus)
{
    CProbeWindow* pScreen = Make("screen", nullptr, kScreen, 0, WND_TOPMOST_FIRST);
    CProbeWindow* pPanel = Make("panel", pScreen, R(10, 20, 60, 80));
    CProbeWindow* pThumb = Make("thumb", pPanel, R(5, 5, 15, 15));
    CProbeWindow* pBox = Make("box", pScreen, R(30, 30, 70, 70), 5);
    CProbeWindow* pOk = Make("ok", pBox, R(10, 10, 20, 20));
    (void)pOk;

    // The capture window gets every event in its own coordinates, even far outside it, and the
    // result is 0 whatever its handler says.
    CWindow::SetCapture(pThumb);
    pThumb->m_hrPen = ERR_FAILED;
    TakeLog();
    EXPECT_EQ(S_OK, pScreen->DispatchPenMove(95, 3, nullptr));
    EXPECT_EQ(S_OK, pScreen->DispatchPenUp(0, 0, nullptr));
    EXPECT_EQ((EventLog{"thumb penmove 80,-22", "thumb penup -15,-25"}), TakeLog());

    // A hidden capture window is passed over; the modal tree gets client coordinates; taps outside
    // the modal window still go into it.
    pThumb->m_bVisible = FALSE;
    g_pModalWindow = pBox;
    pBox->m_hrPen = ERR_FAILED;
    EXPECT_EQ(S_OK, pScreen->DispatchPenDown(45, 45, nullptr));
    EXPECT_EQ(ERR_FAILED, pScreen->DispatchPenDown(5, 5, nullptr));
    EXPECT_EQ((EventLog{"ok pendown 5,5", "box pendown -25,-25"}), TakeLog());

    // A modal window in snapshot state is passed over too; the hidden thumb is skipped by the walk.
    pBox->m_bSnapshot = TRUE;
    EXPECT_EQ(S_OK, pScreen->DispatchPenDown(20, 30, nullptr));
    EXPECT_EQ((EventLog{"panel pendown 10,10"}), TakeLog());
}

TEST_F(WindowTreeTest, FocusAndCaptureChangesTellThePreviousHolder)
{
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pEdit = Make("edit", pRoot, kScreen);
    CProbeWindow* pOther = Make("other", pRoot, kScreen);
    TakeLog();

    pEdit->SetFocus();
    EXPECT_EQ(pEdit, g_pFocusWindow);
    pEdit->SetFocus();
    pOther->SetFocus();
    EXPECT_EQ(pOther, g_pFocusWindow);

    CWindow::SetCapture(pEdit);
    CWindow::SetCapture(pOther);
    CWindow::SetCapture(nullptr);
    EXPECT_EQ(nullptr, g_pCaptureWindow);
    EXPECT_EQ((EventLog{"edit killfocus edit", "edit killfocus other", "edit capturelost other",
                        "other capturelost null"}),
              TakeLog());
}

TEST_F(WindowTreeTest, NotificationsReachParentOrListener)
{
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pButton = Make("button", pRoot, kScreen, 0, 0, 42);
    CProbeWindow* pPanel = Make("panel", pRoot, kScreen);
    pRoot->m_nMessageResult = 7;
    pPanel->m_nMessageResult = 9;
    TakeLog();

    EXPECT_EQ(MR_NO_RECEIVER, pRoot->Notify(MSG_CLICKED, 1, 2));
    EXPECT_EQ(MR_NO_RECEIVER, CWindow::SendTo(nullptr, MSG_CLICKED, 1, 2));
    EXPECT_TRUE(TakeLog().empty());

    const MSGPARAM self = reinterpret_cast<MSGPARAM>(pButton);
    EXPECT_EQ(7u, pButton->Notify(MSG_PRESSED, self, pButton->m_nID));
    EXPECT_EQ(7u, pButton->NotifyListener(MSG_RELEASED, 5, 42));
    pButton->m_pListener = pPanel;
    EXPECT_EQ(9u, pButton->NotifyListener(MSG_CLICKED, 6, 42));
    EXPECT_EQ(9u, CWindow::SendTo(pPanel, MSG_SET_POS, 3, 0));
    EXPECT_EQ((EventLog{"root msg 33 " + std::to_string(self) + " 42", "root msg 34 5 42",
                        "panel msg 32 6 42", "panel msg 25 3 0"}),
              TakeLog());
}

TEST_F(WindowTreeTest, BroadcastFindAndSendById)
{
    EXPECT_EQ(MR_NO_RECEIVER, CWindow::Broadcast(MSG_RELEASE_SURFACES, 0, 0));
    EXPECT_EQ(nullptr, CWindow::FindById(1));

    CProbeWindow* pRoot = Make("root", nullptr, kScreen, 0, 0, 1);
    CProbeWindow* pA = Make("A", pRoot, kScreen, 0, 0, 2);
    CProbeWindow* pA1 = Make("A1", pA, kScreen, 0, 0, 5);
    CProbeWindow* pB = Make("B", pRoot, kScreen, 1, 0, 3);
    CProbeWindow* pB1 = Make("B1", pB, kScreen, 0, 0, 4);
    CProbeWindow* pB2 = Make("B2", pB, kScreen, 1, 0, 5);
    (void)pB1;
    (void)pB2;
    pA->m_nMessageResult = MR_SKIP_CHILDREN;
    TakeLog();

    EXPECT_EQ(0u, CWindow::Broadcast(MSG_RESTORE_SURFACES, 8, 9));
    EXPECT_EQ((EventLog{"root msg 22 8 9", "A msg 22 8 9", "B msg 22 8 9", "B1 msg 22 8 9", "B2 msg 22 8 9"}),
              TakeLog());

    EXPECT_EQ(pA1, CWindow::FindById(5)); // depth first: A1 before B2
    EXPECT_EQ(pB, CWindow::FindById(3));
    EXPECT_EQ(nullptr, CWindow::FindById(6));

    // The first answer other than "no receiver" ends the search; unrelated windows are not asked.
    pA1->m_nMessageResult = MR_NO_RECEIVER;
    pB2->m_nMessageResult = 11;
    EXPECT_EQ(11u, pRoot->SendToId(5, MSG_LINK, 1, 0));
    EXPECT_EQ((EventLog{"A1 msg 112 1 0", "B2 msg 112 1 0"}), TakeLog());
    EXPECT_EQ(MR_NO_RECEIVER, pRoot->SendToId(99, MSG_LINK, 1, 0));
    EXPECT_EQ(MR_NO_RECEIVER, pA->SendToId(4, MSG_LINK, 1, 0)); // B1 is not below A
    EXPECT_TRUE(TakeLog().empty());
}

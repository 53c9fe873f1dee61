// The window base: tree order, geometry, the drawing walk, own surfaces, the input block, destruction.
#include "tests/core/CWindowTestProbe.h"

#include <cmath>
#include <numbers>

namespace
{

// The four numbers are edges, not a size: R(10, 20, 60, 70) is 50 wide and 50 high.
constexpr RECT R(int l, int t, int r, int b)
{
    return RECT{l, t, r, b};
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// As a macro it reports a failure at the line of the calling test. The message shows only the
// expression text, not the edge values.
#define EXPECT_RECT(expected, actual) EXPECT_TRUE(SameRect(expected, actual))

const RECT kScreen = R(0, 0, 100, 100);

} // namespace

// The window is constructed but never passed to Create, so these are the constructor's values
// alone. An m_nInputBlock of -1 means that no countdown is running; 0 would still be part of one.
TEST_F(WindowTreeTest, FreshWindowHasItsInitialState)
{
    CWindow window;
    EXPECT_EQ(16u, window.m_nAppRequest);
    EXPECT_EQ(-1, window.m_nInputBlock);
    EXPECT_TRUE(window.m_bVisible && window.m_bEnabled && window.m_bTicking);
    EXPECT_FALSE(window.m_bSnapshot || window.m_bHasSurface || window.m_nOpacity || window.m_bColorKeyed);
    EXPECT_EQ(nullptr, window.m_pParent);
    EXPECT_EQ(0, window.m_Children.m_nSize);
    EXPECT_TRUE(window.m_strText.IsEmpty());
    EXPECT_RECT(R(0, 0, 0, 0), window.m_rcWindow);
}

TEST_F(WindowTreeTest, CreateTakesStyleAndMakesParentlessWindowsTheRoot)
{
    CProbeWindow* pRoot = Make("root", nullptr, kScreen, 0, WND_TOPMOST_FIRST, 10001);
    EXPECT_EQ(pRoot, g_pRootWindow);
    EXPECT_EQ(10001u, pRoot->m_nID);
    EXPECT_EQ(WND_TOPMOST_FIRST, pRoot->m_nStyle);

    // m_bColorKeyed keeps the masked style bit itself, not 1, so it must be tested as zero or
    // non-zero. WND_NOPEN shows up as a cleared m_bEnabled.
    CProbeWindow* pChild = Make("child", pRoot, R(1, 2, 3, 4), 0, WND_NOPEN | WND_COLORKEY | 0x100, 7);
    EXPECT_EQ(pRoot, g_pRootWindow);
    EXPECT_EQ(pRoot, pChild->m_pParent);
    EXPECT_EQ(WND_COLORKEY, pChild->m_bColorKeyed);
    EXPECT_FALSE(pChild->m_bEnabled);
    // Before any drawing walk the clip is simply the window rectangle, still in the parent's
    // coordinates. The walk later replaces it with one relative to the window.
    EXPECT_RECT(R(1, 2, 3, 4), pChild->m_rcClip);
    EXPECT_EQ(std::vector<CWindow*>{pChild}, Children(*pRoot));

    // The last parentless window becomes the root.
    CProbeWindow* pOther = Make("other", nullptr, kScreen);
    EXPECT_EQ(pOther, g_pRootWindow);
}

// The keys are A 5, B 0, C 5, D -3, which gives D, B, A, C. C goes behind A because an equal key
// is inserted after those already there. The drawing walk follows this list, so later children end
// up on top.
TEST_F(WindowTreeTest, ChildrenKeepAscendingZOrderAndInsertionOrderForEqualKeys)
{
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pA = Make("A", pRoot, kScreen, 5);
    CProbeWindow* pB = Make("B", pRoot, kScreen, 0);
    CProbeWindow* pC = Make("C", pRoot, kScreen, 5);
    CProbeWindow* pD = Make("D", pRoot, kScreen, -3);
    EXPECT_EQ((std::vector<CWindow*>{pD, pB, pA, pC}), Children(*pRoot));

    // Neither call may change the list: adding a present child must not enter it twice, and
    // removing a stranger must leave the others alone.
    pRoot->AddChild(pA);       // already a child
    pRoot->RemoveChild(pRoot); // not a child
    EXPECT_EQ((std::vector<CWindow*>{pD, pB, pA, pC}), Children(*pRoot));

    pRoot->RemoveChild(pB);
    EXPECT_EQ((std::vector<CWindow*>{pD, pA, pC}), Children(*pRoot));
    pRoot->AddChild(pB); // shown again: back at its z-order place
    EXPECT_EQ((std::vector<CWindow*>{pD, pB, pA, pC}), Children(*pRoot));

    // The keys are now B 0, A 1, C 5, D 9. They are written straight into the fields, so
    // SortChildren has to be called to bring the list into line.
    pD->m_nZOrder = 9;
    pA->m_nZOrder = 1;
    pRoot->SortChildren();
    EXPECT_EQ((std::vector<CWindow*>{pB, pA, pC, pD}), Children(*pRoot));
}

TEST_F(WindowTreeTest, RectangleChangesReportTheOldRectangle)
{
    CProbeWindow* pWnd = Make("w", nullptr, R(10, 20, 30, 50));
    TakeLog();

    pWnd->MoveTo(5, 6);
    EXPECT_RECT(R(5, 6, 25, 36), pWnd->m_rcWindow);
    pWnd->MoveBy(-10, 4);
    EXPECT_RECT(R(-5, 10, 15, 40), pWnd->m_rcWindow);
    // The last two arguments are width and height: left 1 plus 3 gives right 4, top 2 plus 4 gives
    // bottom 6.
    pWnd->SetRectXYWH(1, 2, 3, 4);
    EXPECT_RECT(R(1, 2, 4, 6), pWnd->m_rcWindow);
    // A null rectangle leaves the position as it is but still counts as a change: m_rcOld is set
    // to the current rectangle and a move is reported. That is why the log below ends with two
    // equal entries, one from this call and one from the real change after it.
    pWnd->SetRect(nullptr);
    EXPECT_RECT(R(1, 2, 4, 6), pWnd->m_rcWindow);
    EXPECT_RECT(R(1, 2, 4, 6), pWnd->m_rcOld);
    RECT rc = R(7, 8, 9, 10);
    pWnd->SetRect(&rc);
    EXPECT_RECT(rc, pWnd->m_rcWindow);
    EXPECT_RECT(R(1, 2, 4, 6), pWnd->m_rcOld);

    EXPECT_EQ((EventLog{"w move from 10,20 30,50", "w move from 5,6 25,36", "w move from -5,10 15,40",
                        "w move from 1,2 4,6", "w move from 1,2 4,6"}),
              TakeLog());
}

TEST_F(WindowTreeTest, CoordinatesConvertThroughEveryAncestor)
{
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pMid = Make("mid", pRoot, R(10, 20, 90, 90));
    CProbeWindow* pLeaf = Make("leaf", pMid, R(3, 4, 13, 14));

    // Each level adds its own left and top: x is 1 + 3 + 10 = 14 and y is 2 + 4 + 20 = 26.
    // PointToClient subtracts the same offsets, so the pair must give back the starting point.
    POINT pt = {1, 2};
    pLeaf->PointToScreen(&pt);
    EXPECT_EQ(14, pt.x);
    EXPECT_EQ(26, pt.y);
    pLeaf->PointToClient(&pt);
    EXPECT_EQ(1, pt.x);
    EXPECT_EQ(2, pt.y);

    RECT rc = R(0, 0, 5, 6);
    pLeaf->RectToScreen(&rc);
    EXPECT_RECT(R(13, 24, 18, 30), rc);
    pLeaf->RectToClient(&rc);
    EXPECT_RECT(R(0, 0, 5, 6), rc);

    // The leaf covers screen (13, 24) to (23, 34), edges included.
    const struct
    {
        // The points are screen coordinates. (3, 4) is the leaf's corner as its parent sees it,
        // and so it misses.
        POINT pt;
        BOOL hit;
    } cases[] = {
        {{13, 24}, TRUE},  {{23, 34}, TRUE},  {{18, 30}, TRUE}, {{12, 24}, FALSE},
        {{24, 30}, FALSE}, {{18, 35}, FALSE}, {{3, 4}, FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hit, pLeaf->HitTest(c.pt)) << c.pt.x << "," << c.pt.y;
}

// The origin passed to a window is that of its parent, so A gets 3,4 and A1 gets 3 + 10, 4 + 20 =
// 13,24. B comes before A because of its lower z-order, although it was created later. The overlay
// call follows the children, which lets a window paint over them, and the last argument reaches
// every window unchanged.
TEST_F(WindowTreeTest, DrawingWalkGoesParentFirstAtParentOrigins)
{
    CGameSurface surface;
    CProbeWindow* pRoot = Make("root", nullptr, R(0, 0, 100, 100));
    CProbeWindow* pA = Make("A", pRoot, R(10, 20, 60, 70), 1);
    Make("A1", pA, R(5, 5, 15, 15));
    Make("B", pRoot, R(50, 50, 90, 90), 0);
    // The bit is set after creation, so the walk has to read the style at drawing time.
    pA->m_nStyle |= WND_OVERLAY;
    TakeLog();

    EXPECT_EQ(S_OK, pRoot->DrawTree(&surface, 3, 4, kScreen, 77));
    EXPECT_EQ((EventLog{"root draw 3,4 u77", "B draw 3,4 u77", "A draw 3,4 u77", "A1 draw 13,24 u77",
                        "A overlay 3,4"}),
              TakeLog());
    EXPECT_EQ(&surface, pA->m_pSurfaceSeen);
}

// The panel at (20, 30) to (80, 60) is cut by the clip's bottom of 50, leaving 60 by 20 in its own
// coordinates. Its child at (50, 10) to (70, 40) is cut by that to (50, 10) to (60, 20), which is
// 10 by 10 once moved to the child's origin.
TEST_F(WindowTreeTest, ClipIsIntersectedAndKeptRelativeToTheWindow)
{
    CGameSurface surface;
    CProbeWindow* pRoot = Make("root", nullptr, R(0, 0, 100, 100));
    CProbeWindow* pPanel = Make("panel", pRoot, R(20, 30, 80, 60));
    CProbeWindow* pPartly = Make("partly", pPanel, R(50, 10, 70, 40)); // sticks out right and below
    CProbeWindow* pOutside = Make("outside", pPanel, R(61, 0, 70, 5));
    // Left edge 60 meets the clip's right edge 60, so the intersection has no width and nothing is
    // drawn. Clipping leaves out the right and bottom edges, whereas HitTest counts them as
    // inside.
    Make("touching", pPanel, R(60, 0, 70, 5)); // shares only an edge
    pOutside->BlockInput(2);
    TakeLog();

    pRoot->DrawTree(&surface, 0, 0, R(0, 0, 100, 50), 0);
    EXPECT_RECT(R(0, 0, 60, 20), pPanel->m_rcClipSeen);
    EXPECT_RECT(R(0, 0, 10, 10), pPartly->m_rcClipSeen);
    EXPECT_EQ((EventLog{"root draw 0,0 u0", "panel draw 0,0 u0", "partly draw 20,30 u0"}), TakeLog());
    // A clipped-away window is not drawn, so its countdown stays where BlockInput put it.
    EXPECT_EQ(2, pOutside->m_nInputBlock);
}

TEST_F(WindowTreeTest, InvisibleSubtreeDrawsNothing)
{
    CGameSurface surface;
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pHidden = Make("hidden", pRoot, kScreen);
    Make("inner", pHidden, kScreen);
    Make("shown", pRoot, kScreen);
    EXPECT_EQ(MR_HANDLED, pHidden->OnMessage(MSG_SET_VISIBLE, 0, 0));
    TakeLog();

    pRoot->DrawTree(&surface, 0, 0, kScreen, 0);
    EXPECT_EQ((EventLog{"root draw 0,0 u0", "shown draw 0,0 u0"}), TakeLog());
}

// A window in snapshot state gets one snapshot call in place of its draw, its children and its
// overlay, hence no overlay entry despite WND_OVERLAY. At left 200 it lies wholly outside the 100
// wide screen and the call must still come.
TEST_F(WindowTreeTest, SnapshotReplacesDrawAndChildrenEvenWhenClippedAway)
{
    CGameSurface surface;
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pSlide = Make("slide", pRoot, R(200, 0, 300, 50), 0, WND_OVERLAY);
    Make("inner", pSlide, R(0, 0, 10, 10));
    pSlide->m_bSnapshot = TRUE;
    for (int left : {200, 10}) // clipped away, then on screen
    {
        pSlide->MoveTo(left, 0);
        // Drops the entry that MoveTo has just logged, so that only the walk is compared.
        TakeLog();
        pRoot->DrawTree(&surface, 1, 2, kScreen, 0);
        EXPECT_EQ((EventLog{"root draw 1,2 u0", "slide snapshot 1,2"}), TakeLog()) << left;
    }
}

// BlockInput(3) keeps the window disabled for three drawn frames, counting 2, 1, 0. The fourth
// drawn frame takes the count to -1 and enables it again. The hidden and the clipped-away frame
// repeat the previous count, which gives 2, 2, 1, 1, 0, -1.
TEST_F(WindowTreeTest, InputBlockCountsDrawnFramesOnly)
{
    CGameSurface surface;
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pWnd = Make("w", pRoot, R(0, 0, 10, 10));
    EXPECT_EQ(pWnd, pWnd->BlockInput(3));
    EXPECT_FALSE(pWnd->m_bEnabled);

    std::vector<LONG> counts;
    auto frame = [&] {
        pRoot->DrawTree(&surface, 0, 0, kScreen, 0);
        counts.push_back(pWnd->m_nInputBlock);
    };
    frame();
    pWnd->m_bVisible = FALSE; // hidden frames do not count
    frame();
    pWnd->m_bVisible = TRUE;
    frame();
    pWnd->MoveTo(500, 0); // clipped-away frames do not count
    frame();
    pWnd->MoveTo(0, 0);
    frame();
    EXPECT_FALSE(pWnd->m_bEnabled);
    frame();
    EXPECT_TRUE(pWnd->m_bEnabled);
    EXPECT_EQ((std::vector<LONG>{2, 2, 1, 1, 0, -1}), counts);

    // Zero or a negative count cancels a running block at once instead of waiting for a frame.
    pWnd->BlockInput(5);
    pWnd->BlockInput(0);
    EXPECT_TRUE(pWnd->m_bEnabled);
    EXPECT_EQ(-1, pWnd->m_nInputBlock);
    pWnd->BlockInput(-4);
    EXPECT_TRUE(pWnd->m_bEnabled);

    // A window created without stylus input is enabled when a countdown ends.
    CProbeWindow* pLabel = Make("label", pRoot, R(0, 0, 10, 10), 0, WND_NOPEN);
    // Writing the counter directly skips BlockInput, so the flag is still off only because of
    // WND_NOPEN. The first frame takes the count from 1 to 0, the second to -1, where the flag is
    // switched on.
    pLabel->m_nInputBlock = 1;
    frame();
    EXPECT_FALSE(pLabel->m_bEnabled);
    frame();
    EXPECT_TRUE(pLabel->m_bEnabled);
}

TEST_F(WindowTreeTest, DestroyingAWindowClearsGlobalsParentListAndChildLinks)
{
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    // Owned by the test itself, so that reset() can destroy it while its parent and its child are
    // still alive.
    auto pMid = std::make_unique<CProbeWindow>(&m_Log, "mid");
    pMid->Create(1, &kScreen, pRoot, 0);
    CProbeWindow* pLeaf = Make("leaf", pMid.get(), kScreen);

    g_pFocusWindow = pMid.get();
    g_pCaptureWindow = pMid.get();
    g_pModalWindow = pMid.get();
    pMid.reset();
    EXPECT_EQ(nullptr, g_pFocusWindow);
    EXPECT_EQ(nullptr, g_pCaptureWindow);
    EXPECT_EQ(nullptr, g_pModalWindow);
    // The root pointer is cleared only when the root itself dies, not for just any window.
    EXPECT_EQ(pRoot, g_pRootWindow);
    EXPECT_TRUE(Children(*pRoot).empty());
    // The leaf outlived its parent: it no longer points at it.
    EXPECT_EQ(nullptr, pLeaf->m_pParent);
    POINT pt = {5, 5};
    // The conversion climbs the parent links, so a link left over from the destroyed window would
    // make it read freed memory.
    pLeaf->PointToScreen(&pt);
    EXPECT_EQ(5, pt.x);

    auto pTop = std::make_unique<CProbeWindow>(&m_Log, "top");
    pTop->Create(2, &kScreen, nullptr, 0);
    EXPECT_EQ(pTop.get(), g_pRootWindow);
    pTop.reset();
    // The earlier root is still alive but is not put back; the pointer simply becomes null.
    EXPECT_EQ(nullptr, g_pRootWindow);
}

TEST_F(WindowTreeTest, BaseMessageHandlerShowsAndHides)
{
    CProbeWindow* pWnd = Make("w", nullptr, kScreen);
    CWindow& base = *pWnd;
    // The qualified name calls the base handler directly and bypasses the probe's override.
    EXPECT_EQ(MR_HANDLED, base.CWindow::OnMessage(MSG_SET_VISIBLE, 0, 0));
    EXPECT_FALSE(pWnd->m_bVisible);
    EXPECT_EQ(MR_HANDLED, base.CWindow::OnMessage(MSG_SET_VISIBLE, 1, 0));
    EXPECT_TRUE(pWnd->m_bVisible);
    for (DWORD msg : {MSG_RELEASE_SURFACES, MSG_RESTORE_SURFACES, MSG_CLICKED, MSG_BOX_RESULT, 0u})
        EXPECT_EQ(MR_UNHANDLED, base.CWindow::OnMessage(msg, 1, 2)) << msg;
}

// A positive angle turns the x axis towards the y axis: (10, 0) by a quarter turn gives (0, 10),
// and (0, 5) gives (-5, 0). The large inputs come to about 3.04 billion, beyond a 32-bit LONG.
// Converting such a value or a NaN directly is undefined in C++, so the result must be limited
// first, with NaN giving 0.
TEST(RotatePointTest, TurnsAndTruncatesTowardZero)
{
    const double pi = std::numbers::pi;
    const struct
    {
        int x, y;
        double angle;
        LONG ex, ey;
    } cases[] = {
        {10, 0, 0.0, 10, 0},
        {10, 0, pi / 2, 0, 10},
        {10, 0, pi, -10, 0},
        {0, 5, pi / 2, -5, 0},
        {-3, 0, 0.5, -2, -1},                            // -2.63, -1.43
        {7, 7, pi / 4, 0, 9},                            // 0, 9.899
        {2147483647, 2147483647, pi / 4, 0, 2147483647}, // saturates instead of overflowing
        {-2147483647, -2147483647, pi / 4, 0, -2147483647 - 1},
        {5, 5, std::nan(""), 0, 0},
    };
    for (const auto& c : cases)
    {
        POINT pt = RotatePoint(c.x, c.y, c.angle);
        EXPECT_EQ(c.ex, pt.x) << c.x << "," << c.y << " " << c.angle;
        EXPECT_EQ(c.ey, pt.y) << c.x << "," << c.y << " " << c.angle;
    }
}

TEST_F(WindowTreeTest, OwnSurfaceTakesTheChildrenAndIsCompositedWithTheColourKey)
{
    const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    CGameSurface target;
    ASSERT_EQ(S_OK, target.CreateSurface(0, 16, 16));
    target.FillRect(nullptr, blue);

    CProbeWindow* pRoot = Make("root", nullptr, R(0, 0, 16, 16));
    CProbeWindow* pLayer = Make("layer", pRoot, R(0, 0, 16, 16), 0, WND_OWNSURFACE | WND_OVERLAY);
    CProbeWindow* pChip = Make("chip", pLayer, R(2, 3, 6, 5));
    pChip->m_bFill = true;
    pChip->m_crFill = red;
    ASSERT_TRUE(pLayer->m_bHasSurface);
    ASSERT_EQ(16, pLayer->m_Surface.GetWidth());
    ASSERT_EQ(16, pLayer->m_Surface.GetHeight());
    // The surface starts out filled with the key colour, so whatever nobody draws stays
    // transparent when it is copied to the target.
    EXPECT_EQ(COLOR_KEY, pLayer->m_Surface.GetPixel(15, 15));
    TakeLog();

    EXPECT_EQ(S_OK, pRoot->DrawTree(&target, 0, 0, R(0, 0, 16, 16), 0));
    EXPECT_EQ((EventLog{"root draw 0,0 u0", "layer draw 0,0 u0", "chip draw 0,0 u0", "layer overlay 0,0"}),
              TakeLog());
    EXPECT_EQ(&pLayer->m_Surface, pLayer->m_pSurfaceSeen);
    EXPECT_EQ(&pLayer->m_Surface, pChip->m_pSurfaceSeen);
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            // The chip fills x 2 to 5 and y 3 to 4, without its right and bottom edges. Elsewhere
            // the layer holds the key colour and the target keeps its blue, even though the layer
            // was made without WND_COLORKEY.
            bool inChip = x >= 2 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(inChip ? red : COLOR_KEY, pLayer->m_Surface.GetPixel(x, y)) << x << "," << y;
            EXPECT_EQ(inChip ? red : blue, target.GetPixel(x, y)) << x << "," << y;
        }
    }

    // The surface keeps what was drawn into it: a window repaints it in Draw.
    target.FillRect(nullptr, green);
    // With the chip hidden nobody paints the layer, so its old red pixels are copied again over
    // the fresh green.
    pChip->m_bVisible = FALSE;
    pRoot->DrawTree(&target, 0, 0, R(0, 0, 16, 16), 0);
    EXPECT_EQ(red, target.GetPixel(2, 3));
    EXPECT_EQ(green, target.GetPixel(0, 0));
}

TEST_F(WindowTreeTest, OwnSurfaceFollowsSizeChangesAndCanBeReleasedAndRestored)
{
    CProbeWindow* pWnd = Make("w", nullptr, R(0, 0, 8, 4), 0, WND_OWNSURFACE);
    ASSERT_TRUE(pWnd->m_bHasSurface);
    pWnd->m_Surface.FillRect(nullptr, RGB(255, 255, 255));

    // White marks the old pixels: (7, 3) is the last one of the 8 by 4 surface and would lose its
    // colour if the surface were made anew.
    pWnd->MoveBy(3, 3); // same size: the surface and its pixels stay
    pWnd->SetRectXYWH(0, 0, 8, 4);
    EXPECT_EQ(RGB(255, 255, 255), pWnd->m_Surface.GetPixel(7, 3));

    pWnd->SetRectXYWH(1, 1, 5, 6); // new size: a new, cleared surface
    EXPECT_TRUE(pWnd->m_bHasSurface);
    EXPECT_EQ(5, pWnd->m_Surface.GetWidth());
    EXPECT_EQ(6, pWnd->m_Surface.GetHeight());
    EXPECT_EQ(RGB(0, 0, 0), pWnd->m_Surface.GetPixel(4, 5));

    // Releasing frees the pixels but leaves m_bHasSurface set, and restoring makes a surface of
    // the window's current size, 5 by 6. Both messages are acted on although the answer is
    // MR_UNHANDLED.
    EXPECT_EQ(MR_UNHANDLED, pWnd->OnMessage(MSG_RELEASE_SURFACES, 0, 0));
    EXPECT_EQ(0, pWnd->m_Surface.GetWidth());
    EXPECT_TRUE(pWnd->m_bHasSurface);
    EXPECT_EQ(MR_UNHANDLED, pWnd->OnMessage(MSG_RESTORE_SURFACES, 0, 0));
    EXPECT_TRUE(pWnd->m_bHasSurface);
    EXPECT_EQ(5, pWnd->m_Surface.GetWidth());
    EXPECT_EQ(6, pWnd->m_Surface.GetHeight());

    // A size the kit refuses leaves the window drawing into its parent's surface.
    pWnd->SetRectXYWH(0, 0, 0, 6);
    EXPECT_FALSE(pWnd->m_bHasSurface);
    CProbeWindow* pEmpty = Make("empty", nullptr, R(0, 0, 0, 0), 0, WND_OWNSURFACE);
    EXPECT_FALSE(pEmpty->m_bHasSurface);
    CGameSurface target;
    ASSERT_EQ(S_OK, target.CreateSurface(0, 4, 4));
    // A valid size does not bring back a surface that was lost to a refused one: the window goes
    // on drawing into the surface it is given.
    pWnd->SetRectXYWH(0, 0, 4, 4);
    pWnd->DrawTree(&target, 1, 2, R(0, 0, 4, 4), 0);
    EXPECT_EQ(&target, pWnd->m_pSurfaceSeen);
}

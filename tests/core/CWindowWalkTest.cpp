// Walks over the children stay safe when a handler changes the tree in the middle of the walk.
#include "tests/core/CWindowTestProbe.h"

namespace
{

const RECT kScreen = {0, 0, 100, 100};

} // namespace

class WindowWalkTest : public WindowTreeTest
{
protected:
    // root > a, b, c, all covering the screen; b and c are deleted by the tests.
    void SetUp() override
    {
        WindowTreeTest::SetUp();
        m_pRoot = Make("root", nullptr, kScreen);
        m_pA = Make("a", m_pRoot, kScreen, 0);
        m_pB = NewLoose("b", 0);
        m_pC = NewLoose("c", 0);
        TakeLog();
    }
    void TearDown() override
    {
        delete m_pB;
        delete m_pC;
        delete m_pD;
        WindowTreeTest::TearDown();
    }
    CProbeWindow* NewLoose(const char* name, LONG zOrder)
    {
        auto* pWnd = new CProbeWindow(&m_Log, name);
        pWnd->m_nZOrder = zOrder;
        pWnd->Create(0, &kScreen, m_pRoot, 0);
        return pWnd;
    }
    void DeleteB()
    {
        delete m_pB;
        m_pB = nullptr;
    }
    void DeleteC()
    {
        delete m_pC;
        m_pC = nullptr;
    }

    CProbeWindow* m_pRoot = nullptr;
    CProbeWindow* m_pA = nullptr;
    CProbeWindow* m_pB = nullptr;
    CProbeWindow* m_pC = nullptr;
    CProbeWindow* m_pD = nullptr;
    CGameSurface m_Surface;
};

TEST_F(WindowWalkTest, DrawingSurvivesDeletedSiblingsAndSeesAddedOnes)
{
    // a deletes the last child: the walk must not reach it through the old count.
    m_pA->m_onDraw = [this] { DeleteC(); };
    m_pRoot->DrawTree(&m_Surface, 0, 0, kScreen, 0);
    EXPECT_EQ((EventLog{"root draw 0,0 u0", "a draw 0,0 u0", "b draw 0,0 u0"}), TakeLog());

    // a hides itself and opens a new window on top: b and the new window are still drawn once.
    m_pA->m_onDraw = [this] {
        m_pRoot->RemoveChild(m_pA);
        m_pD = NewLoose("d", 9);
    };
    m_pRoot->DrawTree(&m_Surface, 0, 0, kScreen, 0);
    EXPECT_EQ((EventLog{"root draw 0,0 u0", "a draw 0,0 u0", "b draw 0,0 u0", "d draw 0,0 u0"}), TakeLog());
}

TEST_F(WindowWalkTest, TickingSurvivesChangesBeforeAndAfterTheCurrentChild)
{
    // b takes the earlier a out of the list and deletes the later c.
    m_pB->m_onTick = [this] {
        m_pRoot->RemoveChild(m_pA);
        DeleteC();
    };
    m_pRoot->TickTree(1);
    EXPECT_EQ((EventLog{"root tick 1", "a tick 1", "b tick 1"}), TakeLog());

    // b, now first, hides itself: the windows after it are neither skipped nor ticked twice.
    m_pRoot->AddChild(m_pA);
    m_pD = NewLoose("d", 0);
    m_pB->m_onTick = [this] { m_pRoot->RemoveChild(m_pB); };
    m_pRoot->TickTree(2);
    EXPECT_EQ((EventLog{"root tick 2", "b tick 2", "a tick 2", "d tick 2"}), TakeLog());
}

TEST_F(WindowWalkTest, StylusWalkSurvivesAnUnhandledEventThatDeletesWindows)
{
    m_pRoot->m_nStyle |= WND_TOPMOST_FIRST;
    // c is asked first; it deletes b (next in line) and itself stays, without handling the event.
    m_pC->m_hrPen = ERR_FAILED;
    m_pC->m_onPen = [this] { DeleteB(); };
    EXPECT_EQ(S_OK, m_pRoot->DispatchPenDown(5, 5, nullptr));
    EXPECT_EQ((EventLog{"c pendown 5,5", "a pendown 5,5"}), TakeLog());

    // In list order: a fails and deletes c, the last child; the walk ends at the parent.
    m_pRoot->m_nStyle = 0;
    m_pA->m_hrPen = ERR_FAILED;
    m_pA->m_onPen = [this] { DeleteC(); };
    m_pRoot->m_hrPen = ERR_FAILED;
    EXPECT_EQ(ERR_FAILED, m_pRoot->DispatchPenUp(5, 5, nullptr));
    EXPECT_EQ((EventLog{"a penup 5,5", "root penup 5,5"}), TakeLog());
}

TEST_F(WindowWalkTest, BroadcastAndSendByIdSurviveDeletedWindows)
{
    m_pA->m_onMessage = [this] { DeleteB(); };
    EXPECT_EQ(0u, CWindow::Broadcast(MSG_SET_POS, 1, 0));
    EXPECT_EQ((EventLog{"root msg 25 1 0", "a msg 25 1 0", "c msg 25 1 0"}), TakeLog());

    m_pC->m_nID = 7;
    m_pA->m_nID = 7;
    m_pA->m_nMessageResult = MR_NO_RECEIVER;
    m_pA->m_onMessage = [this] { DeleteC(); };
    EXPECT_EQ(MR_NO_RECEIVER, m_pRoot->SendToId(7, MSG_SET_POS, 2, 0));
    EXPECT_EQ((EventLog{"a msg 25 2 0"}), TakeLog());
}

// The focus lent to a window and given back: to the window that had it, or to none, and never to a
// window that has gone.
#include "core/window/CFocusLoan.h"
#include "tests/core/CWindowTestProbe.h"

namespace
{
const RECT kScreen = {0, 0, 100, 100};
} // namespace

TEST_F(WindowTreeTest, FocusLoanGoesBackToTheLenderOrToNone)
{
    const struct
    {
        const char* name;
        bool lender;       // a window has the focus before the loan
        bool otherTakes;   // another window takes the focus while the loan is out
        const char* after; // the focus window after the return
        EventLog log;      // from the loan on
    } cases[] = {
        {"a lender", true, false, "lender", {"lender killfocus borrower", "borrower killfocus lender"}},
        {"no lender", false, false, "null", {"borrower killfocus null"}},
        {"taken away", true, true, "other", {"lender killfocus borrower", "borrower killfocus other"}},
        {"taken away, no lender", false, true, "other", {"borrower killfocus other"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CProbeWindow* pRoot = Make("root", nullptr, kScreen);
        CProbeWindow* pLender = Make("lender", pRoot, kScreen);
        CProbeWindow* pBorrower = Make("borrower", pRoot, kScreen);
        CProbeWindow* pOther = Make("other", pRoot, kScreen);
        g_pFocusWindow = c.lender ? pLender : nullptr;
        TakeLog();
        {
            CFocusLoan loan;
            loan.Take(pBorrower);
            EXPECT_EQ(pBorrower, g_pFocusWindow);
            EXPECT_TRUE(loan.IsOut());
            if (c.otherTakes)
                pOther->SetFocus();
            loan.Return();
            EXPECT_FALSE(loan.IsOut());
            EXPECT_EQ(c.after, CProbeWindow::NameOf(g_pFocusWindow));
            // Returned once: a second return and the loan's end change nothing.
            loan.Return();
        }
        EXPECT_EQ(c.after, CProbeWindow::NameOf(g_pFocusWindow));
        EXPECT_EQ(c.log, TakeLog());
        m_Probes.clear();
        ClearGlobals();
    }
}

TEST_F(WindowTreeTest, FocusLoanNeverGoesBackToAWindowThatHasGone)
{
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pBorrower = Make("borrower", pRoot, kScreen);
    {
        // The lender goes while the loan is out: the focus goes back to none.
        auto pLender = std::make_unique<CProbeWindow>(&m_Log, "lender");
        ASSERT_EQ(S_OK, pLender->Create(0, &kScreen, pRoot, 0));
        pLender->SetFocus();
        CFocusLoan loan;
        loan.Take(pBorrower);
        pLender.reset();
        EXPECT_EQ(pBorrower, g_pFocusWindow);
        loan.Return();
        EXPECT_EQ(nullptr, g_pFocusWindow);
    }
    {
        // The borrower goes without returning: the focus is the lender's again, never the gone window's.
        CProbeWindow* pLender = Make("lender2", pRoot, kScreen);
        pLender->SetFocus();
        auto pGoing = std::make_unique<CProbeWindow>(&m_Log, "going");
        ASSERT_EQ(S_OK, pGoing->Create(0, &kScreen, pRoot, 0));
        CFocusLoan loan;
        loan.Take(pGoing.get());
        EXPECT_EQ(pGoing.get(), g_pFocusWindow);
        pGoing.reset();
        EXPECT_EQ(pLender, g_pFocusWindow);
        EXPECT_FALSE(loan.IsOut());
    }
    {
        // A window that has the focus already lends it to none.
        pBorrower->SetFocus();
        CFocusLoan loan;
        loan.Take(pBorrower);
        loan.Return();
        EXPECT_EQ(nullptr, g_pFocusWindow);
    }
}

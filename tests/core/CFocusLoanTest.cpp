// The focus lent to a window and given back: to the window that had it, or to none, and never to a
// window that has gone.
#include "core/window/CFocusLoan.h"
#include "tests/core/CWindowTestProbe.h"
#include "tests/support/CHangWatchdog.h"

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

// A loan taken again while it is out is given back first: the focus goes back to the window that had it
// before the first, however often the loan is taken, and the loan stays out once, so that a window that
// goes meanwhile, or after the loan has ended, finds every loan once.
TEST_F(WindowTreeTest, FocusLoanTakenAgainIsGivenBackFirst)
{
    const struct
    {
        const char* name;
        bool lender;       // a window has the focus before the loans
        bool sameBorrower; // the second loan goes to the first borrower again
        const char* after; // the focus window after the return
        EventLog log;      // from the first loan on
    } cases[] = {
        {"another borrower, a lender",
         true,
         false,
         "lender",
         {"lender killfocus first", "first killfocus lender", "lender killfocus second",
          "second killfocus lender"}},
        {"the same borrower, a lender",
         true,
         true,
         "lender",
         {"lender killfocus first", "first killfocus lender", "lender killfocus first",
          "first killfocus lender"}},
        {"another borrower, no lender",
         false,
         false,
         "null",
         {"first killfocus null", "second killfocus null"}},
        {"the same borrower, no lender",
         false,
         true,
         "null",
         {"first killfocus null", "first killfocus null"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A loan linked twice would send the walk of a window's end round in a circle.
        CHangWatchdog watchdog("destroying a window while a loan taken twice is out");
        CProbeWindow* pRoot = Make("root", nullptr, kScreen);
        CProbeWindow* pLender = Make("lender", pRoot, kScreen);
        CProbeWindow* pFirst = Make("first", pRoot, kScreen);
        CProbeWindow* pSecond = c.sameBorrower ? pFirst : Make("second", pRoot, kScreen);
        g_pFocusWindow = c.lender ? pLender : nullptr;
        TakeLog();
        {
            CFocusLoan loan;
            loan.Take(pFirst);
            loan.Take(pSecond);
            EXPECT_EQ(pSecond, g_pFocusWindow);
            EXPECT_TRUE(loan.IsOut());
            // A window that has nothing to do with the loan goes while it is out.
            Make("bystander", pRoot, kScreen);
            m_Probes.pop_back();
            EXPECT_EQ(pSecond, g_pFocusWindow);
            loan.Return();
            EXPECT_FALSE(loan.IsOut());
            EXPECT_EQ(c.after, CProbeWindow::NameOf(g_pFocusWindow));
        }
        // After the loan has ended, another window goes: no loan is left to look at.
        Make("late", pRoot, kScreen);
        m_Probes.pop_back();
        EXPECT_EQ(c.after, CProbeWindow::NameOf(g_pFocusWindow));
        EXPECT_EQ(c.log, TakeLog());
        m_Probes.clear();
        ClearGlobals();
    }
}

// A loan taken again while another loan is out leaves that one as it is: each gives the focus back to
// its own lender, and the borrower of either may go.
TEST_F(WindowTreeTest, FocusLoanTakenAgainBesideAnotherLoan)
{
    CHangWatchdog watchdog("destroying windows while two loans are out, one of them taken twice");
    CProbeWindow* pRoot = Make("root", nullptr, kScreen);
    CProbeWindow* pLender = Make("lender", pRoot, kScreen);
    CProbeWindow* pFirst = Make("first", pRoot, kScreen);
    CProbeWindow* pSecond = Make("second", pRoot, kScreen);
    auto pThird = std::make_unique<CProbeWindow>(&m_Log, "third");
    ASSERT_EQ(S_OK, pThird->Create(0, &kScreen, pRoot, 0));
    pLender->SetFocus();
    TakeLog();
    CFocusLoan outer;
    {
        CFocusLoan inner;
        outer.Take(pFirst);  // lent by the lender
        inner.Take(pSecond); // lent by the first
        // The outer loan's borrower no longer has the focus: giving it back changes nothing, and the
        // new loan is lent by the inner one's borrower.
        outer.Take(pThird.get());
        EXPECT_EQ(pThird.get(), g_pFocusWindow);
        Make("bystander", pRoot, kScreen);
        m_Probes.pop_back();
        // The third goes while it holds the focus: the outer loan ends, back to the second.
        pThird.reset();
        EXPECT_FALSE(outer.IsOut());
        EXPECT_TRUE(inner.IsOut());
        EXPECT_EQ(pSecond, g_pFocusWindow);
        inner.Return();
        EXPECT_EQ(pFirst, g_pFocusWindow);
        // Taken again after its end: lent by the first.
        outer.Take(pSecond);
    }
    outer.Return();
    EXPECT_EQ(pFirst, g_pFocusWindow);
    EXPECT_EQ((EventLog{"lender killfocus first", "first killfocus second", "second killfocus third",
                        "second killfocus first", "first killfocus second", "second killfocus first"}),
              TakeLog());
}

/*
 * Links the loans that are out into one global list, so that Forget can reach them when a window
 * dies. Take and Return move the focus and keep that list in step with IsOut.
 */
#include "core/window/CFocusLoan.h"

#include "core/window/CWindow.h"

namespace
{
CFocusLoan* g_pLoansOut = nullptr;
}

CFocusLoan::~CFocusLoan()
{
    Return();
}

void CFocusLoan::Take(CWindow* pBorrower)
{
    Return();
    if (pBorrower == nullptr)
        return;
    m_pLender = g_pFocusWindow != pBorrower ? g_pFocusWindow : nullptr;
    m_pBorrower = pBorrower;
    Link();
    pBorrower->SetFocus();
}

void CFocusLoan::Return()
{
    if (!IsOut())
        return;
    CWindow* pBorrower = m_pBorrower;
    CWindow* pLender = m_pLender;
    // The loan is ended before the focus moves, so an OnKillFocus handler that calls Return again
    // finds nothing out.
    Unlink();
    m_pBorrower = m_pLender = nullptr;
    if (g_pFocusWindow != pBorrower)
        return;
    if (pLender != nullptr)
    {
        pLender->SetFocus();
        return;
    }
    // SetFocus cannot pass the focus to no window, so its two steps are done here with null.
    pBorrower->OnKillFocus(nullptr);
    g_pFocusWindow = nullptr;
}

void CFocusLoan::Forget(const CWindow* pWindow)
{
    for (CFocusLoan* pLoan = g_pLoansOut; pLoan != nullptr;)
    {
        // Return unlinks the loan and clears its m_pNext, so the next one is read first.
        CFocusLoan* pNext = pLoan->m_pNext;
        if (pLoan->m_pLender == pWindow)
            pLoan->m_pLender = nullptr;
        if (pLoan->m_pBorrower == pWindow)
            pLoan->Return();
        pLoan = pNext;
    }
}

void CFocusLoan::Link()
{
    m_pNext = g_pLoansOut;
    g_pLoansOut = this;
}

void CFocusLoan::Unlink()
{
    for (CFocusLoan** ppLoan = &g_pLoansOut; *ppLoan != nullptr; ppLoan = &(*ppLoan)->m_pNext)
    {
        if (*ppLoan == this)
        {
            *ppLoan = m_pNext;
            break;
        }
    }
    m_pNext = nullptr;
}

// The input focus lent to a window for a while: Take gives it the focus and remembers the window that
// had it; Return gives the focus back to that window (or to none, when no other window had it), but only
// while the borrower still holds it. A window that is destroyed is forgotten by every loan, so the focus
// never goes back to a window that is gone. Loans change under the tree's lock, as the focus does.
#pragma once

class CWindow;

class CFocusLoan
{
public:
    CFocusLoan() = default;
    // Returns the focus.
    ~CFocusLoan();
    CFocusLoan(const CFocusLoan&) = delete;
    CFocusLoan& operator=(const CFocusLoan&) = delete;

    // pBorrower becomes the focus window; a loan still out is returned first.
    void Take(CWindow* pBorrower);
    // Ends the loan; nothing when none is out.
    void Return();
    bool IsOut() const { return m_pBorrower != nullptr; }

    // Called by CWindow's destructor: a loan whose lender goes gives the focus back to none, and a loan
    // whose borrower goes is returned first.
    static void Forget(const CWindow* pWindow);

private:
    void Link();
    void Unlink();

    CWindow* m_pBorrower = nullptr;
    CWindow* m_pLender = nullptr;
    CFocusLoan* m_pNext = nullptr; // the next loan out
};

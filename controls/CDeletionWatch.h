// Tells a running handler whether its window was deleted by the receiver of a notification it sent.
// The window keeps a slot that points to the innermost watch of its running handlers; its destructor
// calls MarkDeleted on that slot. A handler that finds its window deleted returns at once.
#pragma once

#include "core/window/CWindow.h"

class CDeletionWatch
{
public:
    explicit CDeletionWatch(CDeletionWatch*& slot) : m_rSlot(slot), m_pOuter(slot) { slot = this; }
    ~CDeletionWatch()
    {
        // The slot lives in the window: once it is deleted, nothing of it is written.
        if (!m_bDeleted)
            m_rSlot = m_pOuter;
    }
    CDeletionWatch(const CDeletionWatch&) = delete;
    CDeletionWatch& operator=(const CDeletionWatch&) = delete;

    bool Deleted() const { return m_bDeleted; }

    // Marks the watch and every outer one (handlers running further up the same window's stack).
    static void MarkDeleted(CDeletionWatch* pInnermost)
    {
        for (CDeletionWatch* p = pInnermost; p != nullptr; p = p->m_pOuter)
            p->m_bDeleted = true;
    }

private:
    CDeletionWatch*& m_rSlot;
    CDeletionWatch* m_pOuter;
    bool m_bDeleted = false;
};

// A window's notification to its listener, else its parent, with the window's id as extra; false when
// the receiver deleted the window.
inline bool NotifyWatched(CWindow& window, CDeletionWatch*& slot, DWORD msg, MSGPARAM value)
{
    CDeletionWatch watch(slot);
    window.NotifyListener(msg, value, window.m_nID);
    return !watch.Deleted();
}

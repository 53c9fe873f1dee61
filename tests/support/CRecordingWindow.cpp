/*
 * Logs each message before the base class handles it, then runs the hook with a copy. Codes reads
 * the log, and Take hands it over and leaves it empty.
 */
#include "tests/support/CRecordingWindow.h"

#include <utility>

std::ostream& operator<<(std::ostream& os, const CRecordedMessage& m)
{
    return os << "{msg " << m.msg << ", value 0x" << std::hex << m.value << ", extra 0x" << m.extra
              << std::dec << "}";
}

DWORD CRecordingWindow::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    CRecordedMessage m{msg, value, extra};
    m_Messages.push_back(m);
    DWORD result = CWindow::OnMessage(msg, value, extra);
    if (result != MR_HANDLED)
        result = m_nResult;
    // The hook may delete this window: nothing of it is touched afterwards.
    if (m_onMessage)
    {
        // A copy, because deleting the window destroys m_onMessage while it would still be
        // running. The result is already in a local for the same reason.
        auto hook = m_onMessage;
        hook(m);
    }
    return result;
}

std::vector<DWORD> CRecordingWindow::Codes() const
{
    std::vector<DWORD> codes;
    for (const CRecordedMessage& m : m_Messages)
        codes.push_back(m.msg);
    return codes;
}

std::vector<CRecordedMessage> CRecordingWindow::Take()
{
    return std::exchange(m_Messages, {});
}

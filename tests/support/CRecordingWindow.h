// A window that records every message that reaches it (notifications included), in order, and can run
// a hook after each, for instance to delete the sender. Its stylus handlers are the base's (handled).
#pragma once

#include "core/window/CWindow.h"

#include <functional>
#include <ostream>
#include <vector>

struct CRecordedMessage
{
    DWORD msg;
    MSGPARAM value;
    MSGPARAM extra;

    bool operator==(const CRecordedMessage& other) const = default;
};

std::ostream& operator<<(std::ostream& os, const CRecordedMessage& m);

class CRecordingWindow : public CWindow
{
public:
    std::vector<CRecordedMessage> m_Messages;
    // Runs after a message has been recorded and the base has seen it.
    std::function<void(const CRecordedMessage&)> m_onMessage;
    // The result for messages the base leaves unhandled.
    DWORD m_nResult = MR_UNHANDLED;

    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // The message codes in order.
    std::vector<DWORD> Codes() const;
    // The messages so far, which are then forgotten.
    std::vector<CRecordedMessage> Take();
};

// The handheld's keys: open, close and the list of its eight game keys.
#pragma once

#include "platform/kit/KitTypes.h"

class CKitRoot;

class CKitInput
{
public:
    explicit CKitInput(CKitRoot* root = nullptr);
    virtual ~CKitInput();
    CKitInput(const CKitInput&) = delete;
    CKitInput& operator=(const CKitInput&) = delete;

    HRESULT Open();
    HRESULT Close();
    bool IsOpen() const { return m_bOpen; }

    // Up, down, left, right, start, A, B, C as virtual-key codes: the arrows, Enter and the first
    // three application buttons. The screen is never turned, so neither is the list.
    HRESULT GetKeyList(KitKeyList* keys) const;

private:
    bool m_bOpen = false;
};

/*
 * Keeps an open flag and fills in a fixed key list; GetKeyList works whether or not the input is
 * open.
 */
#include "platform/kit/CKitInput.h"

#include "platform/system/SysKeys.h"

CKitInput::CKitInput(CKitRoot*) {}

CKitInput::~CKitInput() = default;

HRESULT CKitInput::Open()
{
    m_bOpen = true;
    return S_OK;
}

HRESULT CKitInput::Close()
{
    m_bOpen = false;
    return S_OK;
}

HRESULT CKitInput::GetKeyList(KitKeyList* keys) const
{
    if (!keys)
        return E_INVALIDARG;
    *keys = KitKeyList{VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_APP1, VK_APP2, VK_APP3};
    return S_OK;
}

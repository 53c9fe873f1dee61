/*
 * Leaves the change of value to the derived class's Choose and settles when it happens: on a key
 * release, a pen release or a double tap. A press only takes the capture, plays the sound and
 * sends MSG_PRESSED; Release does the rest for both stylus endings. Each tick calls ShowValue
 * after CButton's own, so the picture follows the value even when something else changed it.
 */
#include "controls/vga/CChoiceButton.h"

namespace
{
constexpr int32_t PRESS_SOUND_VOLUME = 30;
} // namespace

HRESULT CChoiceButton::Tick(DWORD flags)
{
    // The receiver of the button's end notice may delete it.
    CDeletionWatch watch(m_pWatch);
    CButton::Tick(flags);
    if (!watch.Deleted())
        ShowValue();
    return S_OK;
}

void CChoiceButton::OnKeyDown(int, DWORD) {}

void CChoiceButton::OnKeyUp(int, DWORD)
{
    Choose();
}

void CChoiceButton::OnCaptureLost(CWindow*) {}

HRESULT CChoiceButton::OnPenDown(int x, int y, const POINT*)
{
    NotePress();
    if (!m_bVisible || m_nState < BST_RELEASED)
        return ERR_FAILED;
    if (m_bPixelTest && IsTransparentAt(x, y))
        return S_OK;
    m_PressSound.PlaySound(1, PRESS_SOUND_VOLUME);
    SetCapture(this);
    Send(MSG_PRESSED, (MSGPARAM)this);
    return S_OK;
}

HRESULT CChoiceButton::Release(int x, int y, bool released)
{
    // The capture goes first: a button hidden while pressed must not keep the stylus.
    if (g_pCaptureWindow == this)
        SetCapture(nullptr);
    if (!m_bVisible || m_nState < BST_RELEASED)
        return ERR_FAILED;
    if (m_bPixelTest && IsTransparentAt(x, y))
        return S_OK;
    Choose();
    // A double tap passes released as false and sends only the click. After a release, a zero
    // result from Send ends the method before MSG_CLICKED.
    if (released && !Send(MSG_RELEASED, (MSGPARAM)this))
        return S_OK;
    Send(MSG_CLICKED, (MSGPARAM)this);
    return S_OK;
}

HRESULT CChoiceButton::OnPenUp(int x, int y, const POINT*)
{
    if (!IsOwnPress())
        return ERR_FAILED;
    return Release(x, y, true);
}

HRESULT CChoiceButton::OnPenDblClick(int x, int y, const POINT*)
{
    return Release(x, y, false);
}

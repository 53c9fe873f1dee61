// The options screen: a sound bar and a music bar that set the speaker's volumes while the stylus taps
// or drags on them, and a back button. Both volumes are stored when the screen goes.
#pragma once

#include "controls/CPopupWnd.h"
#include "core/graphics/CSprite.h"

constexpr int32_t IDC_OPTIONS_SOUND = 13001;
constexpr int32_t IDC_OPTIONS_SOUND_EMPTY = 13002;
constexpr int32_t IDC_OPTIONS_MUSIC = 13003;
constexpr int32_t IDC_OPTIONS_MUSIC_EMPTY = 13004;
constexpr int32_t IDC_OPTIONS_BACK = 13005;

class COptionsMenu : public CPopupWnd
{
public:
    COptionsMenu() = default;
    // Stores the speaker's sound and music volumes.
    ~COptionsMenu() override;

    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // Once the opening has ended: each bar's background, then its level picture up to the volume's share.
    void DrawOverlay(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // A tap in a bar sets its volume and starts a drag. Always 0.
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenMove(int x, int y, const POINT* pReceived) override;
    // The popup's keys, then the bars and their pictures.
    void LoadSettings(const char* sectionName) override;

    CSprite m_VolumeBack;
    RECT m_rcSoundBar = {};
    CSprite m_SoundLevel;
    BOOL m_bDragSound = FALSE;
    RECT m_rcMusicBar = {};
    CSprite m_MusicLevel;
    BOOL m_bDragMusic = FALSE;

private:
    void DrawBar(CGameSurface* pSurface, int x, int y, const RECT& rcBar, CSprite& level, int volume);
};

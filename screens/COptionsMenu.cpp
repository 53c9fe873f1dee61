/*
 * Turns stylus positions into speaker volumes and paints both bars from the speaker's current
 * values, so no second copy of a volume is kept here. LoadSettings places the bars and sizes them
 * to their pictures; hit test, volume and drawing share those rectangles. OnPenDown picks a bar,
 * OnPenMove follows it and OnPenUp ends the drag. Without a speaker nothing is set, drawn over the
 * popup or saved.
 */
#include "screens/COptionsMenu.h"

#include "core/app/StateFiles.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"
#include "core/sound/CGameAudio.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"
#include "screens/Volumes.h"

#include <algorithm>

namespace
{
// All four edges count as inside, so a tap on the right edge can reach full volume. Refusing a bar
// without width also keeps VolumeAt from dividing by zero.
bool InBar(const RECT& rc, int x, int y)
{
    // A bar without width cannot give a volume.
    return rc.right > rc.left && rc.left <= x && x <= rc.right && rc.top <= y && y <= rc.bottom;
}

// The volume of a point of the bar, from 0 at its left edge to 64 at its right edge.
int VolumeAt(const RECT& rc, int x)
{
    // In a bar from 100 to 300, x = 150 gives 50 / 200 * 64 = 16; fractions are dropped. The point
    // has to lie within the bar, because a negative result does not survive the unsigned cast, so
    // callers test or clamp x first.
    return (int)(unsigned)((double)(x - rc.left) / (double)(rc.right - rc.left) * (double)MAX_VOLUME);
}

// The picture of the id from the archive (found for it when none is given yet); a picture that loads
// gives the bar its size.
void LoadBarPicture(CSprite& sprite, DWORD id, CResourceArchive*& pArchive, RECT* prcBar)
{
    // The archive is passed by reference: once found for one picture it serves the following
    // calls, so the pictures of a screen are expected in the same archive.
    if (pArchive == nullptr && g_pResourceManager != nullptr)
        pArchive = g_pResourceManager->FindArchive(id);
    if (FAILED(sprite.LoadArchive(pArchive, id)) || prcBar == nullptr || sprite.GetFrameCount() <= 0)
        return;
    SIZE size = sprite.GetSize();
    // Only the far edges move; the left and top from the settings stay.
    prcBar->right = prcBar->left + size.cx;
    prcBar->bottom = prcBar->top + size.cy;
}
} // namespace

COptionsMenu::~COptionsMenu()
{
    if (g_pSpeaker != nullptr)
    {
        SaveSoundVolume((DWORD)g_pSpeaker->volumeSounds());
        SaveMusicVolume((DWORD)g_pSpeaker->volumeMusics());
    }
}

HRESULT COptionsMenu::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    BuildMenu(this, id, prc, pParent, style, {MENU_OPTIONS, "options_wnd", 0, false},
              {
                  {"options_sound_btn", IDC_OPTIONS_SOUND, CMD_OPTIONS_VOLUME, TRUE, TRUE},
                  {"options_sound_empty_btn", IDC_OPTIONS_SOUND_EMPTY, CMD_OPTIONS_VOLUME_EMPTY, TRUE, TRUE},
                  {"options_music_btn", IDC_OPTIONS_MUSIC, CMD_OPTIONS_VOLUME, TRUE, TRUE},
                  {"options_music_empty_btn", IDC_OPTIONS_MUSIC_EMPTY, CMD_OPTIONS_VOLUME_EMPTY, TRUE, TRUE},
                  {"options_back_btn", IDC_OPTIONS_BACK, CMD_OPTIONS_BACK, TRUE, TRUE},
              });
    // The volume buttons are pictures only.
    for (int32_t buttonId :
         {IDC_OPTIONS_MUSIC_EMPTY, IDC_OPTIONS_SOUND_EMPTY, IDC_OPTIONS_MUSIC, IDC_OPTIONS_SOUND})
    {
        if (CPopupButton* pButton = FindButton(buttonId))
            pButton->m_bEnabled = FALSE;
    }
    return S_OK;
}

void COptionsMenu::LoadSettings(const char* sectionName)
{
    CPopupWnd::LoadSettings(sectionName);
    const CIniSection* pSection = g_GuiSettings.FindSection(sectionName);
    if (pSection == nullptr)
        return;
    // The rectangles are read before the pictures, which build on their left and top. If a picture
    // fails to load, the size from the settings stands.
    pSection->GetRect("sound_vol_rect", &m_rcSoundBar);
    pSection->GetRect("music_vol_rect", &m_rcMusicBar);
    CResourceArchive* pArchive = nullptr;
    LoadBarPicture(m_SoundLevel, pSection->GetDword("sound_vol_img", 0), pArchive, &m_rcSoundBar);
    LoadBarPicture(m_MusicLevel, pSection->GetDword("music_vol_img", 0), pArchive, &m_rcMusicBar);
    LoadBarPicture(m_VolumeBack, pSection->GetDword("vol_back_img", 0), pArchive, nullptr);
}

void COptionsMenu::DrawBar(CGameSurface* pSurface, int x, int y, const RECT& rcBar, CSprite& level,
                           int volume)
{
    LONG width = rcBar.right - rcBar.left;
    LONG height = rcBar.bottom - rcBar.top;
    // Drawing adds the window's position to the bar's. The pen handlers compare without it, so
    // they work with points relative to the window.
    LONG left = x + m_rcWindow.left + rcBar.left;
    LONG top = y + m_rcWindow.top + rcBar.top;
    if (m_VolumeBack.GetFrameCount() > 0)
        m_VolumeBack.Draw(pSurface, -1, left, top);
    // The shift divides by 64, the full volume, and has to change along with MAX_VOLUME. A bar 200
    // wide at volume 16 shows 200 * 16 / 64 = 50 pixels. Clamping first keeps a negative volume
    // from wrapping in the unsigned product.
    LONG shown =
        width > 0 ? (LONG)(((uint32_t)width * (uint32_t)std::clamp(volume, 0, (int)MAX_VOLUME)) >> 6) : 0;
    if (shown > 0 && level.GetFrameCount() > 0)
    {
        // The level picture is cut off at the volume's share, not squeezed into it.
        RECT rcSource = {0, 0, shown, height};
        level.Draw(pSurface, -1, left, top, &rcSource);
    }
    // Runs at volume 0 too, so the animation does not stop while nothing of it shows.
    level.Tick();
}

void COptionsMenu::DrawOverlay(CGameSurface* pSurface, int x, int y, DWORD)
{
    // With a delay of 20, the bars first appear when the frame count reaches 21.
    if (m_nDrawnFrames <= m_nMaxShowDelay || g_pSpeaker == nullptr)
        return;
    DrawBar(pSurface, x, y, m_rcSoundBar, m_SoundLevel, g_pSpeaker->volumeSounds());
    DrawBar(pSurface, x, y, m_rcMusicBar, m_MusicLevel, g_pSpeaker->volumeMusics());
}

HRESULT COptionsMenu::OnPenDown(int x, int y, const POINT*)
{
    if (g_pSpeaker == nullptr)
        return S_OK;
    // The sound bar is asked first and wins where the two overlap.
    if (InBar(m_rcSoundBar, x, y))
    {
        g_pSpeaker->volumeSounds(VolumeAt(m_rcSoundBar, x));
        m_bDragSound = TRUE;
    }
    else if (InBar(m_rcMusicBar, x, y))
    {
        g_pSpeaker->volumeMusics(VolumeAt(m_rcMusicBar, x));
        m_bDragMusic = TRUE;
    }
    return S_OK;
}

HRESULT COptionsMenu::OnPenMove(int x, int, const POINT*)
{
    if (g_pSpeaker == nullptr)
        return S_OK;
    // The drag flag picks the bar, not the pen's place, so the pen may leave the bar up or down.
    // Past the left edge x is clamped to give 0, past the right edge 64.
    if (m_bDragSound)
        g_pSpeaker->volumeSounds(
            VolumeAt(m_rcSoundBar, std::clamp<int>(x, m_rcSoundBar.left, m_rcSoundBar.right)));
    else if (m_bDragMusic)
        g_pSpeaker->volumeMusics(
            VolumeAt(m_rcMusicBar, std::clamp<int>(x, m_rcMusicBar.left, m_rcMusicBar.right)));
    return S_OK;
}

HRESULT COptionsMenu::OnPenUp(int, int, const POINT*)
{
    m_bDragSound = FALSE;
    m_bDragMusic = FALSE;
    CWindow::SetCapture(nullptr);
    return S_OK;
}

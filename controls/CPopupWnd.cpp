/*
 * Builds a popup screen from layout settings and animates its buttons, with drawn frames as the
 * clock. Each Draw counts a frame; while the opening lasts it shows the buttons whose delay has
 * come, and afterwards it makes visibility follow m_bWantVisible. A click only starts a button's
 * pressed animation, and the end of that animation sends the command to the parent. LoadSettings
 * comes before AddButton, which reads the delays it loaded, and LoadState comes after the buttons
 * exist. The background sprite and the popup count are shared by all popups, and the last one
 * destroyed frees the background.
 */
#include "controls/CPopupWnd.h"

#include "controls/ResourceSprite.h"
#include "core/settings/SettingsStores.h"
#include "core/sound/CSoundManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

CSprite* g_pPopupBackground = nullptr;
int32_t g_nPopupCount = 0;

namespace
{
// The default for a missing key; an id of 0 in the settings therefore still counts as a real id
// and is loaded.
constexpr DWORD NO_DECORATION = 0xFFFFFFFF;
constexpr int32_t POPUP_SOUND_VOLUME = 64;
constexpr int32_t STATE_SECTION_HINT = 1024;
const char* const kMenuSection = "menu";
const char* const kMenuNameKey = "m_sMenuName";
const char* const kVisibleKey = "visible";

// The layout section of that name, or an empty one, so that a missing section reads every default.
const CIniSection* LayoutSection(const char* name, const CIniSection& empty)
{
    const CIniSection* pSection = name != nullptr ? g_GuiSettings.FindSection(name) : nullptr;
    return pSection != nullptr ? pSection : &empty;
}

// A decoration: its picture, its mask and its rectangle ("<name>_spt", "<name>_mask", "<name>_rect").
void LoadDecoration(const CIniSection& section, const char* name, CSprite& sprite, CSprite& mask, RECT& rc)
{
    // A missing id leaves the sprite as it was, without frames in a new popup. DrawDecoration then
    // draws nothing for a missing picture, and draws plainly for a missing mask.
    const std::string prefix(name);
    DWORD spriteId = section.GetDword((prefix + "_spt").c_str(), NO_DECORATION);
    if (spriteId != NO_DECORATION)
        LoadSpriteFromResource(sprite, spriteId);
    DWORD maskId = section.GetDword((prefix + "_mask").c_str(), NO_DECORATION);
    if (maskId != NO_DECORATION)
        LoadSpriteFromResource(mask, maskId);
    section.GetRectLTRB((prefix + "_rect").c_str(), &rc);
}

// A decoration at its rectangle's corner: through its mask when the mask has frames, else plainly.
void DrawDecoration(CGameSurface* pSurface, const CSprite& sprite, const CSprite& mask, const RECT& rc)
{
    if (sprite.GetFrameCount() <= 0)
        return;
    if (mask.GetFrameCount() > 0)
        sprite.DrawMasked(pSurface, -1, rc.left, rc.top, nullptr, mask.GetFrameSurface(), nullptr);
    else
        sprite.Draw(pSurface, -1, rc.left, rc.top);
}

// The 16 characters hold every 32-bit number: the longest, -2147483648, takes 11 and the
// terminator.
void SectionName(int32_t id, char (&name)[16])
{
    std::snprintf(name, sizeof(name), "%d", id);
}
} // namespace

CPopupWnd::CPopupWnd()
    : m_rcLeftRope{}, m_rcRightRope{}, m_rcHead{}, m_nDrawnFrames(0), m_nMaxShowDelay(0),
      m_nButtonsShowDelay(0), m_nBetweenButtons(0), m_nShowTime(0), m_bCloseOnTap(FALSE), m_nCloseCommand(0),
      m_nButtonStyle(0)
{
    ++g_nPopupCount;
}

CPopupWnd::~CPopupWnd()
{
    --g_nPopupCount;
    // The state is written while the buttons still exist, because SaveState reads their flags.
    SaveState();
    for (CPopupButton* pButton : m_Buttons)
        delete pButton;
    m_Buttons.SetSize(0);
    // Inside a destructor a virtual call stops at this class, so an override of ReleaseBackground
    // in a derived popup is not reached from here.
    if (g_nPopupCount == 0)
        ReleaseBackground();
}

// ---- Creation

HRESULT CPopupWnd::CreatePopup(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD buttonStyle)
{
    CWindow::Create(id, prc, pParent, style);
    InitPopup();
    LoadSounds();
    PlayMenuMusic();
    // The style is stored after the hooks have run, so it reaches the buttons added once this call
    // has returned.
    m_nButtonStyle = buttonStyle;
    return S_OK;
}

void CPopupWnd::LoadSettings(const char* sectionName)
{
    const CIniSection empty;
    const CIniSection& section = *LayoutSection(sectionName, empty);
    // The first popup to get here decides the background for all of them. Later popups do not read
    // their "background" key until ReleaseBackground has cleared the pointer.
    if (g_pPopupBackground == nullptr)
    {
        g_pPopupBackground = new (std::nothrow) CSprite();
        if (g_pPopupBackground != nullptr)
            LoadSpriteFromResource(*g_pPopupBackground, section.GetDword("background", 0));
    }
    LoadDecoration(section, "head", m_Head, m_HeadMask, m_rcHead);
    LoadDecoration(section, "left_rope", m_LeftRope, m_LeftRopeMask, m_rcLeftRope);
    LoadDecoration(section, "right_rope", m_RightRope, m_RightRopeMask, m_rcRightRope);
    m_nButtonsShowDelay = section.GetInt("ButtonsShowDelayTicks", 0);
    m_nBetweenButtons = section.GetInt("BetweenButtonsTicks", 0);
    m_nShowTime = section.GetInt("showTimeInTicks", 0);
    m_bCloseOnTap = section.GetInt("closeOnTap", 0);
}

// The id serves three purposes: the window id, the key by which OnMessage finds the button, and
// the section name in the state file. Ids should be distinct within a popup, since FindButton
// stops at the first match.
CPopupButton* CPopupWnd::AddButton(const char* sectionName, int32_t id, int32_t command, BOOL visible,
                                   BOOL staggered)
{
    const CIniSection empty;
    const CIniSection& section = *LayoutSection(sectionName, empty);
    CPopupButton* pButton = new (std::nothrow) CPopupButton();
    if (pButton == nullptr)
        return nullptr;
    pButton->m_nCommand = command;
    pButton->m_nButtonId = id;
    pButton->CreateFromSection((DWORD)id, nullptr, this, m_nButtonStyle | POPUP_BUTTON_STYLE, &section);
    pButton->m_bPlaySound = section.GetBool("play_sound", true) ? TRUE : FALSE;
    // BST_DISABLED holds the entrance picture and BST_PRESSED the click picture. Both must play
    // once and stop: the end of the first releases the button, the end of the second sends its
    // command.
    PlayOnce(pButton, BST_DISABLED);
    PlayOnce(pButton, BST_PRESSED);
    // The button starts hidden whatever the caller wants; visible is only the wish that Draw
    // fulfils when the delay has passed.
    pButton->m_bVisible = FALSE;
    pButton->m_bWantVisible = visible;

    int32_t count = m_Buttons.GetSize();
    if (count == 0)
        pButton->m_nShowDelay = m_nButtonsShowDelay;
    else
        pButton->m_nShowDelay = m_Buttons[count - 1]->m_nShowDelay + (staggered ? m_nBetweenButtons : 0);
    // The largest delay marks the end of the opening; the first button sets it afresh.
    m_nMaxShowDelay = count == 0 ? pButton->m_nShowDelay : std::max(m_nMaxShowDelay, pButton->m_nShowDelay);

    if (m_Buttons.Add(pButton) < 0)
    {
        delete pButton;
        return nullptr;
    }
    return pButton;
}

void CPopupWnd::PlayOnce(CPopupButton* pButton, int32_t state)
{
    pButton->GetStateSprite(state)->SetAnimation(1, CSprite::KEEP_SPEED, CSprite::KEEP_STEP, 1, 0);
}

void CPopupWnd::ReleaseBackground()
{
    delete g_pPopupBackground;
    g_pPopupBackground = nullptr;
}

CPopupButton* CPopupWnd::FindButton(int32_t id)
{
    for (CPopupButton* pButton : m_Buttons)
    {
        if (pButton->m_nButtonId == id)
            return pButton;
    }
    return nullptr;
}

void CPopupWnd::LoadSounds() {}

void CPopupWnd::InitPopup() {}

void CPopupWnd::PlayMenuMusic()
{
    GetSoundManager()->PlayMusic(SND_MUSIC_MENU, POPUP_SOUND_VOLUME, 0);
}

void CPopupWnd::NotifyOpened()
{
    Notify(CMD_POPUP_OPENED, 0, 0);
}

void CPopupWnd::SetCloseCommand(int32_t command)
{
    m_nCloseCommand = command;
}

// ---- Drawing and ticking

void CPopupWnd::FollowWantedVisibility()
{
    for (CPopupButton* pButton : m_Buttons)
    {
        if (!pButton->m_bVisible && pButton->m_bWantVisible)
        {
            // The pressed animation is rewound here, so the next click plays it from its start,
            // and the button enters through its BST_DISABLED picture.
            pButton->m_bVisible = TRUE;
            PlayOnce(pButton, BST_PRESSED);
            pButton->SetButtonState(BST_DISABLED, TRUE);
        }
        else if (pButton->m_bVisible && !pButton->m_bWantVisible)
        {
            pButton->m_bVisible = FALSE;
            // Hiding rewinds the entrance, so that it plays in full when the button is shown
            // again.
            PlayOnce(pButton, BST_DISABLED);
        }
        // The entrance has ended when its last frame is the current one; only then does the button
        // take its normal released state. This runs on every drawn frame after the opening.
        const CSprite& entrance = *pButton->GetStateSprite(BST_DISABLED);
        if (pButton->GetState() == BST_DISABLED && entrance.m_nCurFrame == entrance.GetFrameCount() - 1)
            pButton->SetButtonState(BST_RELEASED, TRUE);
    }
}

void CPopupWnd::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    ++m_nDrawnFrames;
    // The count is raised first, so the first draw is frame 1. With delays of 10, 15 and 20,
    // frames 10, 15 and 20 each show a button, and from frame 21 FollowWantedVisibility takes
    // over. A delay of 0 matches no frame here, so that button is left to FollowWantedVisibility.
    if (m_nDrawnFrames <= m_nMaxShowDelay)
    {
        for (CPopupButton* pButton : m_Buttons)
        {
            // A button whose wish is off at its own frame is passed over; if the wish is set
            // later, it appears once the opening has ended.
            if (pButton->m_nShowDelay == m_nDrawnFrames && !pButton->m_bVisible && pButton->m_bWantVisible)
            {
                pButton->m_bVisible = TRUE;
                pButton->SetButtonState(BST_DISABLED, TRUE);
            }
        }
    }
    else
    {
        FollowWantedVisibility();
    }

    // The piece of the shared background under the popup, at the popup's own place.
    if (g_pPopupBackground != nullptr && g_pPopupBackground->GetFrameCount() > 0)
        g_pPopupBackground->Draw(pSurface, -1, x + m_rcWindow.left, y + m_rcWindow.top, &m_rcWindow);
    DrawDecoration(pSurface, m_Head, m_HeadMask, m_rcHead);
    DrawDecoration(pSurface, m_LeftRope, m_LeftRopeMask, m_rcLeftRope);
    DrawDecoration(pSurface, m_RightRope, m_RightRopeMask, m_rcRightRope);
}

HRESULT CPopupWnd::Tick(DWORD)
{
    // The comparison is strict: a show time of 10 sends the command from the 11th drawn frame on.
    // A close command of 0 switches closing by time off.
    if (m_nShowTime > 0 && m_nDrawnFrames > m_nShowTime && m_nCloseCommand != 0)
        Notify((DWORD)m_nCloseCommand, 0, 0);
    return S_OK;
}

// ---- Input and messages

HRESULT CPopupWnd::OnPenDown(int, int, const POINT*)
{
    if (m_bCloseOnTap)
        Notify((DWORD)m_nCloseCommand, 0, 0);
    return S_OK;
}

DWORD CPopupWnd::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (msg == MSG_CLICKED)
    {
        if (CPopupButton* pButton = FindButton((int32_t)extra))
        {
            // The command is not sent here but when the pressed animation reports its end, so the
            // player sees the press before the parent reacts.
            pButton->SetButtonState(BST_PRESSED, TRUE);
            if (pButton->m_bPlaySound)
                GetSoundManager()->PlaySound(SND_BUTTON_CLICK, POPUP_SOUND_VOLUME, 1);
        }
    }
    else if (msg == MSG_ANIM_DONE && (value & 0xFFFF) == BST_PRESSED)
    {
        if (CPopupButton* pButton = FindButton((int32_t)extra))
            Notify((DWORD)pButton->m_nCommand, 0, 0);
    }
    return MR_UNHANDLED;
}

// ---- Menu state file

CWString CPopupWnd::StatePath() const
{
    return g_strProgramDir + m_sMenuName + u".ino";
}

HRESULT CPopupWnd::LoadState()
{
    if (g_strProgramDir.IsEmpty() || m_sMenuName.IsEmpty())
        return ERR_FAILED;
    CIniStore store;
    if (store.Load(StatePath().GetString()) < 0)
        return ERR_FAILED;
    CWString name;
    if (const CIniSection* pMenu = store.FindSection(kMenuSection))
        pMenu->GetString(kMenuNameKey, &name);
    // A missing section or key leaves the name empty, which cannot equal the menu name checked
    // above. The buttons are touched only after this test, so a failure leaves their flags alone.
    if (name != m_sMenuName)
        return ERR_FAILED;
    for (CPopupButton* pButton : m_Buttons)
    {
        char section[16];
        SectionName(pButton->m_nButtonId, section);
        // A section without the "visible" key hides its button, unlike a missing section, which
        // changes nothing.
        if (const CIniSection* pSection = store.FindSection(section))
            pButton->m_bWantVisible = pSection->GetBool(kVisibleKey, false) ? TRUE : FALSE;
    }
    return S_OK;
}

HRESULT CPopupWnd::SaveState()
{
    // Without a menu name there is no file of this menu (a file named ".ino" would be a stray).
    if (g_strProgramDir.IsEmpty() || m_sMenuName.IsEmpty())
        return ERR_FAILED;
    CIniStore store;
    // Written at every screen change, under the frame lock: no wait for the disk, one try and no pause.
    // A menu state lost in a crash or a failed save only brings back the buttons' defaults.
    store.m_bSyncSaves = false;
    store.m_nSaveAttempts = 1;
    store.m_bPutAsideInTheWay = true;
    int32_t file = store.NewFile(FALSE);
    if (file < 0)
        return E_OUTOFMEMORY;
    int32_t menu = store.AddSection(file, kMenuSection, STATE_SECTION_HINT);
    if (menu < 0 || store.SetString(menu, kMenuNameKey, m_sMenuName) != 1)
        return E_OUTOFMEMORY;
    // The wish is saved rather than m_bVisible, so a popup closed in the middle of its opening
    // still records the buttons that were yet to appear.
    for (CPopupButton* pButton : m_Buttons)
    {
        char name[16];
        SectionName(pButton->m_nButtonId, name);
        int32_t section = store.AddSection(file, name, STATE_SECTION_HINT);
        if (section < 0 || store.SetInt(section, kVisibleKey, pButton->m_bWantVisible ? 1 : 0) != 1)
            return E_OUTOFMEMORY;
    }
    // The save comes only after every section has been built, so running out of memory midway does
    // not write a partial state.
    return store.Save(file, StatePath().GetString()) == 1 ? S_OK : ERR_FAILED;
}

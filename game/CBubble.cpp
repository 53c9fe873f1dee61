/*
 * Loads a bubble's seven image and mask pairs from settings, moves it, tests it for contact and
 * draws the pair its state calls for. The position lives twice, as doubles for motion and as an
 * integer rectangle for drawing and contact, and MoveTo, SetPosition and SetRect keep the two in
 * step. The rectangle also supplies width and height, so moves carry on whatever size it already
 * has. Draw advances the animations and also ends states: the last burst frame hides the bubble,
 * and an overlay's last frame clears its flag.
 */
#include "game/CBubble.h"

#include "core/base/Rects.h"
#include "core/graphics/CFrameSetCache.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniSection.h"
#include "core/settings/SettingsStores.h"
#include "game/BoxMotion.h"

#include <cstdlib>
#include <cstring>

const char* const CBubble::PAIR_KEYS[PAIR_COUNT] = {"BubOnField", "BubInArmor", "BubInGun", "BubDead",
                                                    "BubDown",    "BubFlash",   "BubStars"};

namespace
{
// The resource in a new malloc block, or false (nothing to free) when it is not delivered.
bool FetchResource(DWORD id, void** data, DWORD* size)
{
    *data = nullptr;
    *size = 0;
    // A missing manager is treated like a missing resource.
    if (!g_pResourceManager || !g_pResourceManager->GetResource(id, data, size))
        return false;
    return *data != nullptr;
}
} // namespace

// A null source leaves the defaults: index 0 and no frames.
CBubble::CBubble(const CBubble* other)
{
    if (other)
        *this = *other;
}

// Fields are written as they are read, so a failure leaves the bubble partly filled;
// CBubbleField::LoadStore keeps such a kind as it stands. The field pair is loaded first because
// LoadStateSprite copies it for states without a picture.
HRESULT CBubble::LoadFromConfig(const CIniSection* section)
{
    if (!section)
        return E_INVALIDARG;
    const char* resType = section->FindValue("res_type");
    if (!resType || std::strcmp(resType, "bubble") != 0)
        return ERR_FAILED;
    int32_t type = section->GetInt("bub_type", 0);
    if (type < BUBTYPE_PLAIN || type > BUBTYPE_BONUS)
        return ERR_FAILED;
    m_nBubType = type;
    int32_t state = section->GetInt("bub_state", 0);
    if (state < BUBSTATE_FIELD || state > BUBSTATE_DYING)
        return ERR_FAILED;
    m_curBubState = state;
    m_nPhizBubIdx = section->GetInt("index", -1);
    m_dX = section->GetDouble("bubX", 0);
    m_dY = section->GetDouble("bubY", 0);
    m_dDX = section->GetDouble("bubDX", 0);
    m_dDY = section->GetDouble("bubDY", 0);

    const char* onField = section->FindValue(PAIR_KEYS[PAIR_ON_FIELD]);
    if (!onField)
        return E_INVALIDARG;
    SPair& field = m_Pairs[PAIR_ON_FIELD];
    HRESULT hr = LoadStateSprite(onField, &field.image, &field.mask);
    if (FAILED(hr))
        return hr == E_OUTOFMEMORY ? E_OUTOFMEMORY : ERR_FAILED;
    // The field picture's size becomes the bubble's size whatever state is drawn: a 20 by 20 frame
    // at 2.5, 7 gives the rectangle 3, 7, 23, 27.
    SIZE size = field.image.GetSize();
    m_oRect.left = RoundToPixel(m_dX);
    m_oRect.top = RoundToPixel(m_dY);
    m_oRect.right = m_oRect.left + size.cx;
    m_oRect.bottom = m_oRect.top + size.cy;

    for (int pair = PAIR_IN_ARMOR; pair < PAIR_COUNT; ++pair)
    {
        // A missing key becomes an empty name, which makes LoadStateSprite fall back to the field
        // pair instead of failing.
        const char* name = section->FindValue(PAIR_KEYS[pair]);
        hr = LoadStateSprite(name ? name : "", &m_Pairs[pair].image, &m_Pairs[pair].mask);
        if (FAILED(hr))
            return hr == E_OUTOFMEMORY ? E_OUTOFMEMORY : ERR_FAILED;
    }
    return S_OK;
}

// An image that is kept in the frame cache or can be fetched gives the pair its own pictures;
// anything else takes the copy at the end. The field pair has nothing to copy from, so without a
// picture it ends in ERR_FAILED.
HRESULT CBubble::LoadStateSprite(const char* sectionName, CSprite* image, CSprite* mask)
{
    if (!image || !mask)
        return E_INVALIDARG;
    const CIniSection* section =
        sectionName && *sectionName ? g_GuiSettings.FindSection(sectionName) : nullptr;
    // No image is marked by 0xFFFFFFFF but no mask by 0, so an image id of 0 is looked up like any
    // other.
    DWORD imageId = section ? section->GetDword("SpriteEbm", 0xFFFFFFFFu) : 0xFFFFFFFFu;
    // Pictures kept under their ids are shared, not read and decoded again.
    const bool imageKept = imageId != 0xFFFFFFFFu && g_FrameSetCache.Find(imageId) != nullptr;
    void* imageData = nullptr;
    DWORD imageSize = 0;
    if (imageKept || (imageId != 0xFFFFFFFFu && FetchResource(imageId, &imageData, &imageSize)))
    {
        DWORD maskId = section->GetDword("MaskEbm", 0);
        const bool maskKept = maskId != 0 && g_FrameSetCache.Find(maskId) != nullptr;
        void* maskData = nullptr;
        DWORD maskSize = 0;
        bool hasMask = maskKept || (maskId != 0 && FetchResource(maskId, &maskData, &maskSize));
        int32_t first = section->GetInt("AnimFirstFrame", 0);
        int32_t autoRun = section->GetBool("AnimAuto", true) ? 1 : 0;
        int32_t speed = section->GetInt("AnimSpeed", 10);
        int32_t step = section->GetInt("AnimStep", 1);
        int32_t stop = section->GetBool("AnimStop", false) ? 1 : 0;
        HRESULT hr = S_OK;
        if (imageKept)
            image->Share(imageId);
        else if (imageSize == 0 || FAILED(hr = image->LoadMemory(imageData, imageSize, 0, imageId)))
        {
            // LoadMemory was not called for an empty image, so that block is still owned here; the
            // mask's block has not been handed over in either case.
            if (imageSize == 0)
                std::free(imageData);
            std::free(maskData);
            return hr == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_INVALIDARG;
        }
        image->SetFrame(first);
        image->SetAnimation(autoRun, speed, step, 0, 0);
        if (!hasMask)
        {
            mask->Create(1); // no mask: the state shows nothing
            return S_OK;
        }
        if (maskKept)
            mask->Share(maskId);
        else if (FAILED(hr = mask->LoadMemory(maskData, maskSize, 0, maskId)))
            return hr == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_INVALIDARG;
        mask->SetFrame(first);
        // AnimStop reaches the mask alone, the sprite whose current frame DrawOverlay watches for
        // the end.
        mask->SetAnimation(autoRun, speed, step, stop, 0);
        return S_OK;
    }

    // No picture of its own: the state looks like the bubble on the field.
    const SPair& field = m_Pairs[PAIR_ON_FIELD];
    if (field.image.GetFrameCount() <= 0)
        return ERR_FAILED;
    *image = field.image;
    if (field.mask.GetFrameCount() > 0)
        *mask = field.mask;
    return S_OK;
}

// Stepping works on the doubles, so fractions of a pixel add up between calls; MoveTo then
// rebuilds the rectangle from them.
void CBubble::Move(const RECT& box)
{
    StepInBox(&m_dX, &m_dY, &m_dDX, &m_dDY, (double)GetWidth(), (double)GetHeight(), box,
              m_bBubCantFall != 0);
    MoveTo(m_dX, m_dY);
}

// Corner distance equals centre distance for bubbles of equal size. Two 20-pixel bubbles have
// radii of 10, so they touch up to 20 pixels apart; with shrink the radii are 7.5 and the reach is
// 15. The rectangle test rejects distant pairs first, and comparing squares avoids a root.
bool CBubble::Collides(const CBubble* other, BOOL shrink) const
{
    if (!other || !RectsIntersect(&m_oRect, &other->m_oRect))
        return false;
    double r1 = (double)(GetWidth() / 2), r2 = (double)(other->GetWidth() / 2);
    if (shrink)
    {
        r1 *= 0.75;
        r2 *= 0.75;
    }
    double dx = (double)other->m_oRect.left - (double)m_oRect.left;
    double dy = (double)other->m_oRect.top - (double)m_oRect.top;
    return (r1 + r2) * (r1 + r2) >= dx * dx + dy * dy;
}

void CBubble::Draw(CKitSurface* target)
{
    if (!target || m_curBubState == BUBSTATE_HIDDEN)
        return;
    if (m_curBubState == BUBSTATE_DYING)
    {
        // At the last burst frame the bubble is gone (also when the burst has no frames at all).
        SPair& dead = m_Pairs[PAIR_DEAD];
        // With 5 burst frames the state ends once the current frame is 4. Rewinding both sprites
        // lets another burst start at frame 0.
        if (dead.image.m_nCurFrame >= dead.image.GetFrameCount() - 1)
        {
            m_curBubState = BUBSTATE_HIDDEN;
            dead.image.SetFrame(0);
            dead.mask.SetFrame(0);
            return;
        }
    }
    EPair pair;
    switch (m_curBubState)
    {
    case BUBSTATE_ARMOR:
        pair = PAIR_IN_ARMOR;
        break;
    case BUBSTATE_IN_GUN:
        pair = PAIR_IN_GUN;
        break;
    case BUBSTATE_FALLING:
        pair = PAIR_DOWN;
        break;
    case BUBSTATE_DYING:
        pair = PAIR_DEAD;
        break;
    default:
        pair = PAIR_ON_FIELD;
        break;
    }
    SPair& p = m_Pairs[pair];
    if (p.image.GetFrameCount() <= 0)
        return;
    // This state draws by colour key and leaves the mask alone; the others need a mask with frames
    // and show no state picture without one.
    if (m_curBubState == BUBSTATE_FIELD_UNMASKED)
    {
        p.image.Tick();
        p.image.Draw(target, -1, m_oRect.left, m_oRect.top, nullptr, KIT_BLT_KEYSRC);
    }
    else if (p.mask.GetFrameCount() > 0)
    {
        p.image.Tick();
        p.mask.Tick();
        p.image.DrawMasked(target, -1, m_oRect.left, m_oRect.top, nullptr, p.mask.GetFrameSurface(), nullptr);
    }
    DrawOverlay(target, PAIR_FLASH, &m_bShowFlash);
    DrawOverlay(target, PAIR_STARS, &m_bShowStars);
}

void CBubble::DrawOverlay(CKitSurface* target, EPair pair, BOOL* flag)
{
    SPair& p = m_Pairs[pair];
    if (!*flag || p.image.GetFrameCount() <= 0 || p.mask.GetFrameCount() <= 0)
        return;
    // The image's frame count is held against the mask's frame: with 8 image frames the overlay
    // stops when the mask is at frame 7. The rewind makes the next start play from the beginning.
    if (p.image.GetFrameCount() == p.mask.m_nCurFrame + 1)
    {
        *flag = FALSE;
        p.image.SetFrame(0);
        p.mask.SetFrame(0);
        return;
    }
    p.image.Tick();
    p.mask.Tick();
    p.image.DrawMasked(target, -1, m_oRect.left, m_oRect.top, nullptr, p.mask.GetFrameSurface(), nullptr);
}

// CBubbleField relies on the kept rectangle: it tells where to throw the particles after a fallen
// bubble has been cleared.
void CBubble::Clear()
{
    m_nPhizBubIdx = 0;
    m_curBubState = BUBSTATE_HIDDEN;
    m_bDiscard = FALSE;
}

// Sideways speed is dropped, so the bubble falls straight; the field adds its acceleration after
// each step.
void CBubble::StartFalling()
{
    m_dDX = 0;
    m_dDY = 0.5;
    m_curBubState = BUBSTATE_FALLING;
}

void CBubble::SetPosition(int32_t x, int32_t y)
{
    m_dX = (double)x;
    m_dY = (double)y;
    LONG w = GetWidth(), h = GetHeight();
    m_oRect = RECT{x, y, x + w, y + h};
}

void CBubble::MoveTo(double x, double y)
{
    m_dX = x;
    m_dY = y;
    // Width and height are taken before the edges change, since both getters read this same
    // rectangle.
    LONG w = GetWidth(), h = GetHeight();
    m_oRect.left = RoundToPixel(x);
    m_oRect.top = RoundToPixel(y);
    m_oRect.right = m_oRect.left + w;
    m_oRect.bottom = m_oRect.top + h;
}

void CBubble::SetRect(LONG left, LONG top, LONG right, LONG bottom)
{
    m_oRect = RECT{left, top, right, bottom};
    m_dX = (double)left;
    m_dY = (double)top;
}

HRESULT CBubble::Save(CIniSection* section) const
{
    if (!section)
        return E_INVALIDARG;
    section->SetDouble("m_dDX", m_dDX);
    section->SetDouble("m_dDY", m_dDY);
    section->SetDouble("m_dX", m_dX);
    section->SetDouble("m_dY", m_dY);
    section->SetInt("m_curBubState", m_curBubState);
    section->SetInt("m_bShowFlash", m_bShowFlash);
    section->SetInt("m_bShowStars", m_bShowStars);
    section->SetRectLTRB("m_oRect", m_oRect);
    section->SetInt("m_nPhizBubIdx", m_nPhizBubIdx);
    section->SetInt("m_nBubType", m_nBubType);
    section->SetInt("m_bBubHitUpWall", m_bBubHitUpWall);
    section->SetInt("m_bBubHitBotWall", m_bBubHitBotWall);
    section->SetInt("m_bBubCantFall", m_bBubCantFall);
    return S_OK;
}

// Sprites and the discard flag keep their present values, so a caller that needs pictures first
// copies a store kind over the bubble, as CBubbleField::ReadGrid does.
HRESULT CBubble::Load(const CIniSection* section)
{
    if (!section)
        return E_INVALIDARG;
    m_dDX = section->GetDouble("m_dDX", 0);
    m_dDY = section->GetDouble("m_dDY", 0);
    m_dX = section->GetDouble("m_dX", 0);
    m_dY = section->GetDouble("m_dY", 0);
    m_curBubState = section->GetInt("m_curBubState", 0);
    m_bShowFlash = section->GetBool("m_bShowFlash", false);
    m_bShowStars = section->GetBool("m_bShowStars", false);
    section->GetRectLTRB("m_oRect", &m_oRect);
    m_nPhizBubIdx = section->GetInt("m_nPhizBubIdx", 0);
    m_nBubType = section->GetInt("m_nBubType", 0);
    m_bBubHitUpWall = section->GetBool("m_bBubHitUpWall", false);
    m_bBubHitBotWall = section->GetBool("m_bBubHitBotWall", false);
    m_bBubCantFall = section->GetBool("m_bBubCantFall", false);
    return S_OK;
}

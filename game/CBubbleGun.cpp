/*
 * Runs the crossbow: aiming by dragging, firing, loading from a sloping belt, and drawing the
 * machinery around it. A shot goes from GUN_READY through GUN_FIRING and GUN_LOADING back to
 * GUN_READY; Fire starts it and Tick carries it on, counting m_nAnimTick up to m_nEndTick. Bubble
 * kinds pass from the m_Ammo sequence to m_Belt and then to m_Loaded, of which Fire hands out a
 * copy. The sequence is drawn at random by what is on the field, or read from a saved game or a
 * puzzle level. The field and the settings must be in place before the ammunition and the belt are
 * made.
 */
#include "game/CBubbleGun.h"

#include "core/base/CRandomSource.h"
#include "core/base/Rects.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "game/BoxMotion.h"
#include "game/CBubbleField.h"
#include "game/SpritePair.h"
#include "game/TruncToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
// The boxes the belt and the bubble flying into the crossbow move in; far outside the screen.
constexpr RECT BELT_BOX = {-100, -100, 600, 700};
constexpr RECT LOADED_BOX = {-100, -100, 600, 600};

// The key of entry i of an ammunition section.
std::string AmmoKey(int32_t i)
{
    // Save and TakeSection both build their keys here, so written and read lists agree; entry 3 is
    // "ammo_idx3".
    return "ammo_idx" + std::to_string(i);
}

} // namespace

CBubbleGun::CBubbleGun()
{
    m_CrossbowSound.LoadFromSection("crossbow_sound");
}

CBubbleGun::~CBubbleGun() = default;

// --- configuration ---

HRESULT CBubbleGun::LoadConfig()
{
    // Without this section nothing is touched. Past this point a picture that fails to load does
    // not stop the rest: the numbers are still read and the failure is only reported at the end.
    const CIniSection* s = g_GuiSettings.FindSection("main_wnd");
    if (!s)
        return ERR_FAILED;
    HRESULT result = S_OK;
    // Pictures that cannot be made for lack of memory outweigh any other failure; only the pairs' other
    // failures count.
    auto noteMemory = [&](HRESULT hr) {
        if (hr == E_OUTOFMEMORY)
            result = E_OUTOFMEMORY;
    };
    // Once result holds E_OUTOFMEMORY no later failure replaces it, so callers can tell lack of
    // memory from a missing picture whatever the order of the pairs.
    auto pair = [&](const char* prefix, CSprite* image, CSprite* mask, RECT* rect) {
        const HRESULT hr = LoadSpritePair(s, prefix, image, mask, rect);
        noteMemory(hr);
        if (FAILED(hr) && result != E_OUTOFMEMORY)
            result = ERR_FAILED;
    };

    pair("backWash", &m_BackWash, &m_BackWashMask, &m_rcBackWash);
    pair("frontWash", &m_FrontWash, &m_FrontWashMask, &m_rcFrontWash);
    pair("water", &m_Water, &m_WaterMask, &m_rcWater);
    m_nWaterAnimSpeed = s->GetInt("waterAnimSpeed", 0);
    m_Water.SetAnimation(1, m_nWaterAnimSpeed, 1, 0, 0);
    m_WaterMask.SetAnimation(1, m_nWaterAnimSpeed, 1, 0, 0);
    pair("boardWash", &m_BoardWash, &m_BoardWashMask, &m_rcBoardWash);
    pair("boardPeg", &m_BoardPeg, &m_BoardPegMask, &m_rcBoardPeg);
    // Needs the peg's rectangle, so it has to follow the pair that loads it.
    ResetPeg();

    pair("crossBow", &m_Crossbow, &m_CrossbowMask, &m_rcCrossbow);
    const SIZE frame = m_Crossbow.GetSize();
    // The turned crossbow is kept in a square with the frame's height as its side, so the whole
    // upright frame has room to turn about the middle.
    m_nCrossbowSize = frame.cy;
    noteMemory(m_RotImage.CreateSurface(KIT_CREATE_CLEAR, m_nCrossbowSize, m_nCrossbowSize));
    noteMemory(m_RotMask.CreateSurface(KIT_CREATE_CLEAR, m_nCrossbowSize, m_nCrossbowSize));
    // Left margin that centres the narrower frame in the square. For a frame 40 wide and 100 high
    // this is 50 - 20 = 30, and DrawCrossbow adds half the width again to get the turning point
    // 50.
    m_nRotPivotX = m_nCrossbowSize / 2 - (frame.cx >> 1);
    m_nGunCenterX = s->GetInt("gunCenterX", 0);
    m_nGunCenterY = s->GetInt("gunCenterY", 0);
    m_nRotCoeff = s->GetInt("gunRotCoeff", 100);
    m_nImageX = m_nGunCenterX - m_nCrossbowSize / 2;
    m_nImageY = m_nGunCenterY - m_nCrossbowSize / 2;
    m_nAngle = 0;
    // Differs from the angle 0 set above, so the first DrawCrossbow is bound to fill the fresh
    // surfaces.
    m_nDrawnAngle = 1;
    m_nDrawnFrame = -1;
    m_nBubSpeed = s->GetInt("bubYSpeed", 0);
    m_nAimLength = m_nCrossbowSize >> 1;

    pair("wheel", &m_Wheel, &m_WheelMask, &m_rcWheel);
    m_Wheel.SetAnimation(1, 10, 1, 0, 0);
    m_WheelMask.SetAnimation(1, 10, 1, 0, 0);
    noteMemory(m_ScoreWheel.Load());

    s->GetPoint("TopBubPath", &m_ptTopBubPath);
    s->GetPoint("BotBubPath", &m_ptBotBubPath);
    CrossbowStartTick = s->GetInt("CrossbowStartTick", 0);
    CrossbowFrameSpeed = s->GetInt("CrossbowFrameSpeed", 0);
    BubblesStartTick = s->GetInt("BubblesStartTick", 0);
    BubblesEndTick = s->GetInt("BubblesEndTick", 0);
    PegDownStartTick = s->GetInt("PegDownStartTick", 0);
    PegDownEndTick = s->GetInt("PegDownEndTick", 0);
    PegUpStartTick = s->GetInt("PegUpStartTick", 0);
    PegUpEndTick = s->GetInt("PegUpEndTick", 0);
    // Without a sinking time the peg does not move.
    const int64_t pegTicks = (int64_t)PegDownEndTick - PegDownStartTick;
    // Pixels per tick that sink the peg by its full height in the sinking time: 40 pixels in 20
    // ticks give 2. Tick uses the same speed for the way up.
    m_dPegSpeed = pegTicks != 0 ? (double)(m_rcBoardPeg.bottom - m_rcBoardPeg.top) / (double)pegTicks : 0.0;
    CrossbowFireSpeed = s->GetInt("CrossbowFireSpeed", 0);
    m_dFirstAmmoDX = s->GetDouble("FirstAmmoBubbleDX", 0.0);
    m_dFirstAmmoDY = s->GetDouble("FirstAmmoBubbleDY", 0.0);
    CrossbowFireFirstFrame = s->GetInt("CrossbowFireFirstFrame", 0);
    CrossbowFireLastFrame = s->GetInt("CrossbowFireLastFrame", 0);
    CrossbowLoadFirstFrame = s->GetInt("CrossbowLoadFirstFrame", 0);
    CrossbowLoadLastFrame = s->GetInt("CrossbowLoadLastFrame", 0);
    CrossbowAfterFirePause = s->GetInt("CrossbowAfterFirePause", 0);

    noteMemory(m_BigTrace.LoadFromConfig(g_GuiSettings.FindSection("BigTrace_bubble")));
    noteMemory(m_SmallTrace.LoadFromConfig(g_GuiSettings.FindSection("SmallTrace_bubble")));
    return result;
}

// --- drawing ---

HRESULT CBubbleGun::Draw(CKitSurface* target)
{
    // Back to front: decor, crossbow, loaded bubble, belt, peg, trace. Drawing also advances the
    // water and wheel animations, so a second call for the same frame would make them run faster.
    if (!target)
        return E_INVALIDARG;
    DrawDecor(target);
    DrawCrossbow(target);
    // While firing, m_Loaded still holds the bubble that Fire handed out as the shot; drawing it
    // would show that bubble twice. Index 0 means no kind.
    if (m_nGunState != GUN_FIRING && m_Loaded.GetIndex() > 0)
        m_Loaded.Draw(target);
    for (CBubble& b : m_Belt)
        b.Draw(target);
    DrawPair(target, m_BoardPeg, m_BoardPegMask, m_nPegX, m_nPegY, &m_rcPegSrc);
    if (m_bShowTrace)
        DrawTrace(target);
    return S_OK;
}

void CBubbleGun::DrawDecor(CKitSurface* target)
{
    DrawPair(target, m_BackWash, m_BackWashMask, m_rcBackWash.left, m_rcBackWash.top);
    // The water is blended twice, a deeper colour over whatever lies below.
    for (int i = 0; i < 2; ++i)
        m_Water.DrawMasked(target, -1, m_rcWater.left, m_rcWater.top, nullptr, m_WaterMask.GetFrameSurface(),
                           nullptr);
    m_Water.Tick();
    m_WaterMask.Tick();
    if (m_pField)
        m_pField->DrawParticles(target);
    DrawPair(target, m_Wheel, m_WheelMask, m_rcWheel.left, m_rcWheel.top);
    if (m_bWheelSpinning)
    {
        m_Wheel.Tick();
        m_WheelMask.Tick();
    }
    DrawPair(target, m_FrontWash, m_FrontWashMask, m_rcFrontWash.left, m_rcFrontWash.top);
    DrawPair(target, m_BoardWash, m_BoardWashMask, m_rcBoardWash.left, m_rcBoardWash.top);
    m_ScoreWheel.Draw(target);
}

HRESULT CBubbleGun::DrawCrossbow(CKitSurface* target, BOOL force)
{
    if (m_Crossbow.GetFrameCount() == 0 && m_CrossbowMask.GetFrameCount() == 0)
        return ERR_FAILED;
    // Turning the picture is done only when the angle or the frame has changed, or when forced;
    // otherwise the stored square is drawn again. With a null target the call just brings that
    // square up to date.
    if (m_nAngle != m_nDrawnAngle || m_nDrawnFrame != m_Crossbow.m_nCurFrame || force)
    {
        const SIZE frame = m_Crossbow.GetSize();
        KitEffect turn = {};
        turn.nAngle = m_nAngle;
        turn.ptCenter = POINT{m_nRotPivotX + (frame.cx >> 1), frame.cy >> 1};
        m_Crossbow.DrawStretched(&m_RotImage, -1, nullptr, nullptr, KIT_BLT_ROTATE, &turn);
        const RECT all = {0, 0, m_nCrossbowSize, m_nCrossbowSize};
        // The turned frame does not cover the whole square, so the mask is emptied first;
        // otherwise parts of the previous angle would remain in it.
        m_RotMask.FillRect(&all, 0);
        m_CrossbowMask.DrawStretched(&m_RotMask, -1, nullptr, nullptr, KIT_BLT_ROTATE, &turn);
        m_nDrawnAngle = m_nAngle;
        m_nDrawnFrame = m_Crossbow.m_nCurFrame;
    }
    if (target)
        target->AlphaBlt(m_nImageX, m_nImageY, &m_RotImage, nullptr, &m_RotMask, nullptr);
    return S_OK;
}

void CBubbleGun::DrawTrace(CKitSurface* target)
{
    RunTrace(target, nullptr);
}

CBubbleGun::STrace CBubbleGun::ComputeTrace()
{
    // Follows the same path as DrawTrace but draws nothing, so the dots and the cell it returns
    // match what the player would see. The cell keeps its initial value when the path ends without
    // a hit.
    STrace trace;
    RunTrace(nullptr, &trace);
    return trace;
}

void CBubbleGun::RunTrace(CKitSurface* target, STrace* result)
{
    // Refreshes the aim point from the current angle; ShotVelocity reads it, and the visibility
    // test in the loop does too.
    UpdateAimPoint();
    double dx, dy;
    CBubble& dot = m_SmallTrace;
    const LONG w = dot.GetWidth(), h = dot.GetHeight();
    // Without a dot picture there is no trace to draw (nor a size for its steps).
    if (!m_pField || w <= 0 || h <= 0 || !ShotVelocity(&dx, &dy))
        return;
    // Centred on the pivot, where Tick also parks the loaded bubble, so the trace starts where the
    // shot does.
    dot.SetPosition(m_nGunCenterX - w / 2, m_nGunCenterY - h / 2);
    dot.SetDX(dx);
    dot.SetDY(dy);
    dot.SetState(BUBSTATE_HIDDEN);
    const RECT& box = m_pField->m_oFieldRect;
    const double t = (w / 2) * 0.75;
    // Each pass is one full step of the dot. The loop ends at the first cell where a bubble would
    // come to rest, or after TRACE_STEPS - 1 moves if none is found.
    for (int32_t i = 1; i < TRACE_STEPS; ++i)
    {
        const double x0 = dot.GetX(), y0 = dot.GetY();
        dot.Move(box);
        const double stepX = dot.GetDX(), stepY = dot.GetDY(), x1 = dot.GetX(), y1 = dot.GetY();
        POINT cell = {-1, -1};
        // Short steps are needed only when one step is longer than three quarters of the dot's
        // half width, and only once the dot is no lower than the lowest row's bottom edge. The
        // test also guarantees that len below is not zero.
        if (t > 0 && (std::abs(TruncToInt(stepX)) > t || std::abs(TruncToInt(stepY)) > t) &&
            y1 <= (double)m_pField->m_nLowestBubY)
        {
            // A fast dot takes short sub-steps, so it cannot pass between bubbles.
            const double len = std::sqrt(stepY * stepY + stepX * stepX), part = t * 0.5 / len;
            // A sub-step is t / 2 long. For a dot 32 wide t is 12, so a step of length 30 is cut
            // into n = 5 parts of 6 pixels, each the step times 0.2.
            const int32_t n = TruncToInt(len / (t * 0.5));
            // Goes back to where the full step began and walks it again in small parts, testing
            // for a resting cell after each.
            dot.MoveTo(TruncToInt(x0), TruncToInt(y0));
            dot.SetDX(stepX * part);
            dot.SetDY(stepY * part);
            dot.Move(box);
            bool found = false;
            for (int32_t j = 1; j <= n && !found; ++j)
            {
                cell = m_pField->FindSnapCell(&dot);
                found = cell.x >= 0 && cell.y >= 0;
                if (!found)
                    dot.Move(box);
            }
            // The full velocity has to be put back before the next pass, or the dot would go on at
            // the sub-step's pace.
            dot.SetDX(stepX);
            dot.SetDY(stepY);
            if (!found)
            {
                // No part of the way gave a cell, so the dot takes the end point of the full step,
                // which drops the rounding the sub-steps gathered, and is tested there once more.
                dot.MoveTo(TruncToInt(x1), TruncToInt(y1));
                cell = m_pField->FindSnapCell(&dot);
            }
        }
        else
            cell = m_pField->FindSnapCell(&dot);

        // Dots show only beyond the aim point.
        if (dot.GetRect().top <= m_nAimY - h / 2)
            dot.SetState(BUBSTATE_FIELD);
        if (cell.x < 0 || cell.y < 0)
        {
            if (target)
                dot.Draw(target);
            if (result && dot.GetState() == BUBSTATE_FIELD)
                result->dots.push_back(POINT{dot.GetRect().left, dot.GetRect().top});
            continue;
        }
        // The big trace marks the cell itself, not the spot where the dot touched, so it shows
        // where the bubble would sit.
        const POINT corner = m_pField->GetCellPos(cell.x, cell.y);
        m_BigTrace.SetPosition(corner.x, corner.y);
        if (target)
            m_BigTrace.Draw(target);
        if (result)
            result->cell = cell;
        return;
    }
}

// --- aiming and firing ---

void CBubbleGun::Rotate(int32_t delta)
{
    // The angle is in hundredths of a degree. It is frozen while firing; aiming is possible again
    // as soon as loading starts.
    if (m_nGunState != GUN_READY && m_nGunState != GUN_LOADING)
        return;
    const int64_t angle = (int64_t)m_nAngle + delta;
    m_nAngle = angle < m_nMinAngle ? -8000 : angle > m_nMaxAngle ? 8000 : (int32_t)angle;
}

void CBubbleGun::UpdateAimPoint()
{
    // Whole degrees, and the game's own value of pi.
    const int32_t degrees = m_nAngle / 100;
    // Angle 0 points straight up and positive angles lean right, as the sine is added to x and the
    // cosine taken from y. An m_nAngle of 4599 counts as 45 degrees, so smaller changes turn the
    // picture but not the shot.
    const double a = degrees * 3.14 * (1.0 / 180);
    const double length = m_nAimLength;
    m_nAimX = m_nGunCenterX + TruncToInt(length * std::sin(a));
    m_nAimY = TruncToInt(m_nGunCenterY - length * std::cos(a));
}

bool CBubbleGun::ShotVelocity(double* dx, double* dy) const
{
    // The speed setting is a divisor of the distance from pivot to aim point, so a larger value
    // gives a slower shot. With the aim point 50 above the pivot and a speed of 5, dy is -10 per
    // tick, upwards. UpdateAimPoint has to run first. On false, dx and dy are left unset.
    const int32_t speed = m_nBubSpeed < 0 ? -m_nBubSpeed : m_nBubSpeed;
    if (speed <= 0) // also INT32_MIN, whose absolute value does not exist
        return false;
    *dx = -((m_nGunCenterX - m_nAimX) / speed);
    *dy = -((m_nGunCenterY - m_nAimY) / speed);
    return true;
}

HRESULT CBubbleGun::OnPenDown(const POINT& pt)
{
    // The edges of the rectangle count as hits. A drag may begin in any state; OnPenMove and
    // OnPenUp decide whether it has an effect.
    m_bDragging = pt.x >= m_rcCrossbow.left && pt.x <= m_rcCrossbow.right && pt.y >= m_rcCrossbow.top &&
                  pt.y <= m_rcCrossbow.bottom;
    if (m_bDragging)
        m_nDragLastX = m_nDragX = pt.x;
    return S_OK;
}

HRESULT CBubbleGun::OnPenMove(const POINT& pt)
{
    if (m_bDragging && (m_nGunState == GUN_READY || m_nGunState == GUN_LOADING))
    {
        m_nDragX = pt.x;
        // Only the distance since the last move turns the crossbow. With the default coefficient
        // of 100, 7 pixels to the right give 700, that is 7 degrees. The product is made in 64
        // bits and clamped, so a large coefficient cannot wrap round.
        const int64_t delta = ((int64_t)pt.x - m_nDragLastX) * m_nRotCoeff;
        Rotate((int32_t)std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX));
        m_nDragLastX = pt.x;
    }
    return S_OK;
}

int32_t CBubbleGun::OnPenUp()
{
    if (!m_bDragging)
        return 0;
    m_bDragging = FALSE;
    // A release fires nothing by itself: the caller gets GUN_READY_TO_FIRE, and only if the drag
    // began on the crossbow and the gun is ready.
    return m_nGunState == GUN_READY ? GUN_READY_TO_FIRE : 0;
}

CBubble CBubbleGun::Fire()
{
    const int32_t state = m_nGunState;
    m_nGunState = GUN_FIRING;
    UpdateAimPoint();
    double dx, dy;
    // Without a usable speed the state is restored and a cleared bubble returned; the loaded
    // bubble, the trace count and the animation are left as they were.
    if (!ShotVelocity(&dx, &dy))
    {
        m_nGunState = state;
        CBubble none;
        none.Clear();
        return none;
    }
    m_Loaded.SetDX(dx);
    m_Loaded.SetDY(dy);
    m_Loaded.SetState(BUBSTATE_FIELD);
    m_bFramesDone = FALSE;
    m_nAnimTick = 0;
    m_nFrameCountdown = CrossbowFireSpeed;
    // Time for the firing frames plus a pause: frames 0 to 5 at 3 ticks each and a pause of 10
    // give 25 ticks, after which Tick starts loading.
    m_nEndTick =
        CrossbowAfterFirePause + (CrossbowFireLastFrame - CrossbowFireFirstFrame) * CrossbowFireSpeed;
    ShowCrossbowFrame(CrossbowFireFirstFrame);
    // Only shots made with the trace showing use it up. The trace itself is switched off by Tick,
    // once the gun has left the firing state.
    if (m_bShowTrace)
        m_nShootsToOff -= 1;
    m_CrossbowSound.Play(1);
    return m_Loaded;
}

void CBubbleGun::AddScore(int32_t points)
{
    // The decor wheel turns until Tick finds the score wheel idle.
    m_bWheelSpinning = TRUE;
    m_ScoreWheel.AddPoints(points);
}

int32_t CBubbleGun::AddTraceShots(int32_t n)
{
    m_nShootsToOff += n;
    m_bShowTrace = TRUE;
    return 1;
}

void CBubbleGun::ShowCrossbowFrame(int32_t frame)
{
    m_Crossbow.SetFrame(frame);
    m_CrossbowMask.SetFrame(frame);
}

void CBubbleGun::NextCrossbowFrame(int32_t speed, int32_t lastFrame)
{
    m_nFrameCountdown = speed;
    // lastFrame is exclusive: from 2 with a last frame of 5 the frames shown are 2, 3 and 4, then
    // m_bFramesDone stops the countdown and frame 4 stays.
    const int32_t next = m_Crossbow.m_nCurFrame + 1;
    if (next >= lastFrame)
        m_bFramesDone = TRUE;
    else
        ShowCrossbowFrame(next);
}

// --- loading and the belt ---

HRESULT CBubbleGun::Init(CBubbleField* field, int32_t ammoSize, int32_t shown, int32_t maxBomb,
                         int32_t maxChameleon, int32_t maxBonus)
{
    // Both counts must be positive. m_nShowRandBubble has to be set before GenerateAmmo, which
    // sizes the sequence by it, and the sequence must exist before BuildBelt. The ammunition is
    // forced, because the field may still be empty. The crossbow is left unloaded; StartLoading
    // fills it.
    if (ammoSize < 1 || shown < 1)
        return E_INVALIDARG;
    SetField(field);
    LoadConfig();
    m_nShowRandBubble = shown;
    m_nRandBubblesCount = ammoSize;
    GenerateAmmo(maxBomb, maxChameleon, maxBonus, TRUE);
    BuildBelt();
    return S_OK;
}

int32_t CBubbleGun::Tick()
{
    // Advances the gun by one tick. The loading branch follows the firing branch, so the tick that
    // ends a shot is also the first tick of loading.
    if (m_bWheelSpinning && m_ScoreWheel.IsIdle())
        m_bWheelSpinning = FALSE;

    if (m_nGunState == GUN_FIRING)
    {
        m_nAnimTick += 1;
        m_nFrameCountdown -= 1;
        if (m_nFrameCountdown == 0 && !m_bFramesDone)
            NextCrossbowFrame(CrossbowFireSpeed, CrossbowFireLastFrame);
        if (m_nAnimTick >= m_nEndTick)
            StartLoading(FALSE);
    }

    if (m_nGunState == GUN_LOADING)
    {
        m_nAnimTick += 1;
        if (m_nAnimTick >= CrossbowStartTick && !m_bFramesDone)
        {
            m_nFrameCountdown -= 1;
            if (m_nFrameCountdown == 0)
                NextCrossbowFrame(CrossbowFrameSpeed, CrossbowLoadLastFrame);
        }
        // The rest of this branch still runs on the tick that makes the gun ready, so a peg whose
        // rise ends on this tick gets its last step back to its full height.
        if (m_nAnimTick >= m_nEndTick)
            m_nGunState = GUN_READY;
        if (PegDownStartTick <= m_nAnimTick && m_nAnimTick <= PegDownEndTick)
            MovePeg((m_nAnimTick - PegDownStartTick) * m_dPegSpeed);
        // Runs backwards from the end tick, so the offset is exactly 0 at PegUpEndTick and the peg
        // ends at its resting place.
        if (PegUpStartTick <= m_nAnimTick && m_nAnimTick <= PegUpEndTick)
            MovePeg((PegUpEndTick - m_nAnimTick) * m_dPegSpeed);

        if (m_nAnimTick >= BubblesStartTick)
        {
            // Front to back, so each bubble is tested against a neighbour that has already moved
            // in this tick.
            for (int32_t i = 0; i < m_Belt.GetSize(); ++i)
            {
                CBubble& b = m_Belt[i];
                b.Move(BELT_BOX);
                // Tested against the peg's resting rectangle, which MovePeg does not change, so
                // the belt is held back even while the peg is sunk. The loaded bubble has left the
                // belt and is moved without this test.
                if (RectsIntersect(&b.GetRect(), &m_rcBoardPeg))
                {
                    // Stopped by the peg: right edge at its left.
                    b.SetDX(0);
                    b.SetDY(0);
                    const LONG x = m_rcBoardPeg.left - b.GetWidth();
                    b.SetPosition(x, RoundToPixel(BeltY(x, b.GetHeight())));
                }
                else if (i > 0 && b.Collides(&m_Belt[i - 1], FALSE))
                {
                    // Stopped by the bubble ahead: backed off by the overlap.
                    const RECT& a = b.GetRect();
                    const RECT& o = m_Belt[i - 1].GetRect();
                    // A bubble spanning 40 to 72 behind one starting at 68 overlaps by 4 and goes
                    // back to 36, so the two just touch.
                    const LONG overlap = std::min(a.right, o.right) - std::max(a.left, o.left);
                    b.SetDX(0);
                    b.SetDY(0);
                    const LONG x = RoundToPixel(b.GetX()) - overlap;
                    b.SetPosition(x, RoundToPixel(BeltY(x, b.GetHeight())));
                }
                else
                {
                    // Nothing in the way: a bubble that was stopped before picks up the belt's
                    // speed again, to be used by Move on the next tick.
                    b.SetDX(PathDX());
                    b.SetDY(PathDY());
                }
            }
        }

        // The loaded bubble comes in from the left and stops at the pivot.
        m_Loaded.Move(LOADED_BOX);
        const LONG w = m_Loaded.GetWidth(), h = m_Loaded.GetHeight();
        // The flight may overshoot the pivot by part of a step, so the bubble is set exactly on
        // it.
        if (m_Loaded.GetX() >= m_nGunCenterX - w / 2)
        {
            m_Loaded.SetPosition(m_nGunCenterX - w / 2, m_nGunCenterY - h / 2);
            m_Loaded.SetDX(0);
            m_Loaded.SetDY(0);
        }
    }

    if ((m_nGunState == GUN_READY || m_nGunState == GUN_LOADING) && m_nShootsToOff <= 0)
        m_bShowTrace = FALSE;
    return 0;
}

int32_t CBubbleGun::StartLoading(BOOL initial)
{
    // Cleared before LoadFromBelt, which raises it to the loaded bubble's flight time; the maximum
    // below then takes that in.
    m_nEndTick = 0;
    m_nGunState = GUN_LOADING;
    LoadFromBelt();
    // One bubble has left the front of the belt and one joins at the back, so its length stays the
    // same. This comes before any new sequence is made, so the joining bubble is still from the
    // old one.
    AddBeltBubble(FALSE);
    m_nAnimTick = 0;
    m_nFrameCountdown = CrossbowFrameSpeed;
    m_bFramesDone = FALSE;
    const int64_t frames = (int64_t)CrossbowStartTick +
                           (int64_t)(CrossbowLoadLastFrame - CrossbowLoadFirstFrame) * CrossbowFrameSpeed;
    // Loading lasts as long as its slowest part: the bubble's flight, the crossbow frames, the
    // belt or the peg.
    const int64_t end = std::max({(int64_t)m_nEndTick, frames, (int64_t)BubblesEndTick,
                                  (int64_t)PegDownEndTick, (int64_t)PegUpEndTick});
    m_nEndTick = (int32_t)std::clamp<int64_t>(end, INT32_MIN, INT32_MAX);
    ShowCrossbowFrame(CrossbowLoadFirstFrame);
    if (!initial)
    {
        // -1 marks a game without a fixed sequence. The sequence is drawn anew after each shot, so
        // that it follows the colours now left on the field; the bubbles already on the belt stay.
        if (m_nPuzzleAmmoCount == -1)
            GenerateAmmo(m_nMaxBomb, m_nMaxChameleon, m_nMaxBonus, FALSE);
        else
        {
            m_nPuzzleAmmoCount -= 1;
            // The fixed sequence of a puzzle ends; plain colours follow.
            if (m_nPuzzleAmmoCount - m_nShowRandBubble <= 0)
            {
                GenerateAmmo(0, 0, 0, FALSE);
                m_nPuzzleAmmoCount = -1;
            }
        }
    }
    return 0;
}

HRESULT CBubbleGun::LoadFromBelt()
{
    // With nothing to take, m_Loaded keeps its old bubble.
    if (m_Ammo.GetSize() == 0 || m_Belt.GetSize() == 0)
        return ERR_FAILED;
    m_Loaded = m_Belt[0];
    const LONG w = m_Loaded.GetWidth(), h = m_Loaded.GetHeight();
    // A bubble still left of the screen would have too far to fly, so it starts next to the peg.
    if (m_Loaded.GetX() < 0)
    {
        const LONG x = m_rcBoardPeg.left - w;
        m_Loaded.SetPosition(x, TruncToInt(BeltY(x, h)));
    }
    const int32_t targetX = m_nGunCenterX - w / 2;
    if (m_dFirstAmmoDX > 0)
    {
        m_Loaded.SetDX(m_dFirstAmmoDX);
        m_Loaded.SetDY(m_dFirstAmmoDY);
        // Ticks needed to reach the pivot: from 84 to 284 at 8 pixels per tick is 25. Loading must
        // not end sooner, as Tick moves the bubble only in that state.
        const int32_t flight = TruncToInt((targetX - m_Loaded.GetRect().left) * (1.0 / m_dFirstAmmoDX));
        if (flight >= m_nEndTick)
            m_nEndTick = flight;
    }
    else
    {
        // A bubble that would never arrive goes straight into the crossbow.
        m_Loaded.SetPosition(targetX, m_nGunCenterY - h / 2);
        m_Loaded.SetDX(0);
        m_Loaded.SetDY(0);
    }
    m_Belt.RemoveAt(0);
    return S_OK;
}

HRESULT CBubbleGun::AddBeltBubble(BOOL initial)
{
    const int32_t count = std::min(m_nRandBubblesCount, m_Ammo.GetSize());
    if (count <= 0 || !m_pField)
        return ERR_FAILED;
    // The cursor names the entry used last. It goes back to 0 at the end of the sequence, so a
    // short sequence repeats.
    int32_t next = m_nCurRandBubble + 1;
    if (next >= count || next < 0)
        next = 0;
    const int32_t kind = m_Ammo[next];
    if (kind < 1 || kind >= m_pField->m_Store.GetSize())
        return ERR_FAILED;
    m_nCurRandBubble = next;
    const int32_t index = m_Belt.Add(m_pField->m_Store[kind]);
    if (index < 0)
        return E_OUTOFMEMORY;
    CBubble& b = m_Belt[index];
    const LONG w = b.GetWidth();
    LONG x;
    // The belt fills from right to left, with index 0 nearest the peg. With the path's top at x =
    // 100 and bubbles 32 wide, a new belt stands at 68, 36, 4 and -28.
    if (index == 0)
        x = m_ptTopBubPath.x - w;
    else
    {
        const CBubble& before = m_Belt[index - 1];
        // While playing, a new bubble comes in from the left edge unless the belt reaches past it.
        x = initial || before.GetX() < 0 ? before.GetRect().left - w : 0;
    }
    b.SetPosition(x, TruncToInt(BeltY(x, b.GetHeight())));
    b.SetDX(PathDX());
    b.SetDY(PathDY());
    return S_OK;
}

HRESULT CBubbleGun::BuildBelt()
{
    if (m_nRandBubblesCount <= 0)
        return E_INVALIDARG;
    m_Belt.SetSize(0);
    HRESULT result = S_OK;
    // Takes m_nShowRandBubble entries from the one after the cursor, so the callers set the cursor
    // first. Failures other than lack of memory just leave the belt shorter.
    for (int32_t i = 0; i < m_nShowRandBubble; ++i)
    {
        if (AddBeltBubble(TRUE) == E_OUTOFMEMORY)
            result = E_OUTOFMEMORY;
    }
    return result;
}

void CBubbleGun::ResetPeg()
{
    m_nPegX = m_rcBoardPeg.left;
    m_nPegY = m_rcBoardPeg.top;
    m_dPegY = m_rcBoardPeg.top;
    m_rcPegSrc = RECT{0, 0, m_rcBoardPeg.right - m_rcBoardPeg.left, m_rcBoardPeg.bottom - m_rcBoardPeg.top};
}

void CBubbleGun::MovePeg(double d)
{
    // The peg sinks by d while its source rectangle loses d rows at the bottom, so its lower edge
    // seems to stay in place. A peg 40 high with d = 10 is drawn 10 lower with 30 rows left.
    m_dPegY = std::clamp(m_rcBoardPeg.top + d, (double)m_rcBoardPeg.top, (double)m_rcBoardPeg.bottom);
    m_nPegY = TruncToInt(m_dPegY);
    m_rcPegSrc.bottom = TruncToInt((m_rcBoardPeg.bottom - m_rcBoardPeg.top) + m_rcPegSrc.top - d);
}

double CBubbleGun::BeltY(double x, LONG h) const
{
    // Top edge for a bubble of height h standing on the slope. With the path from (0, 500) to
    // (200, 540) the slope is 0.2, so x = 100 and h = 32 give 20 + 500 - 32 = 488. A path without
    // width counts as level.
    const int32_t run = m_ptBotBubPath.x - m_ptTopBubPath.x;
    const double slope = run != 0 ? (double)(m_ptBotBubPath.y - m_ptTopBubPath.y) / run : 0.0;
    return slope * x + m_ptTopBubPath.y - h;
}

double CBubbleGun::PathDX() const
{
    // The path's width spread over the belt's running time; equal start and end ticks count as one
    // tick, to avoid dividing by zero.
    const int32_t ticks = BubblesEndTick != BubblesStartTick ? BubblesEndTick - BubblesStartTick : 1;
    return (double)(m_ptBotBubPath.x - m_ptTopBubPath.x) / ticks;
}

double CBubbleGun::PathDY() const
{
    const int32_t ticks = BubblesEndTick != BubblesStartTick ? BubblesEndTick - BubblesStartTick : 1;
    return (double)(m_ptBotBubPath.y - m_ptTopBubPath.y) / ticks;
}

// --- the ammunition ---

std::vector<bool> CBubbleGun::ColoursOnField() const
{
    // One flag per kind, with the kind as index, special kinds included. Rows before
    // m_nFirstRowWithBubbles are skipped, and so are cells in any state but BUBSTATE_FIELD.
    std::vector<bool> on(m_pField ? (size_t)std::max(m_pField->m_Store.GetSize(), 0) : 0, false);
    if (!m_pField)
        return on;
    for (int32_t row = std::max(m_pField->m_nFirstRowWithBubbles, 0); row < m_pField->m_nRows; ++row)
        for (int32_t col = 0; col < m_pField->m_nCols; ++col)
        {
            const CBubble& cell = m_pField->Cell(col, row);
            if (cell.GetState() == BUBSTATE_FIELD && cell.GetIndex() > 0 &&
                (size_t)cell.GetIndex() < on.size())
                on[(size_t)cell.GetIndex()] = true;
        }
    return on;
}

int32_t CBubbleGun::LastColour() const
{
    // The colours are the kinds before the first special one. A store of 19 elements with the
    // bonuses from 9, the bomb at 17 and the chameleon at 18 gives 8; without specials the last
    // kind is the last colour. Needs a field.
    int32_t first = m_pField->m_Store.GetSize();
    for (int32_t special :
         {m_pField->m_nFirstBonusIdx, m_pField->m_nFirstBombIdx, m_pField->m_nFirstChameleonIdx})
        if (special > 0)
            first = std::min(first, special);
    return first - 1;
}

bool CBubbleGun::InBelt(int32_t kind) const
{
    // The bubble in the crossbow counts as part of the belt here.
    if (m_Loaded.GetIndex() == kind)
        return true;
    for (const CBubble& b : m_Belt)
        if (b.GetIndex() == kind)
            return true;
    return false;
}

int32_t CBubbleGun::DrawAmmoEntry(const std::vector<bool>& onField, int32_t maxBomb, int32_t maxChameleon,
                                  int32_t maxBonus)
{
    const int32_t kinds = m_pField->m_Store.GetSize() - 1;
    const int32_t bonus = m_pField->m_nFirstBonusIdx, bomb = m_pField->m_nFirstBombIdx,
                  chameleon = m_pField->m_nFirstChameleonIdx;
    const bool specials = bonus >= 2 && bomb > 0 && chameleon > 0;
    const int32_t colours = LastColour();
    auto present = [&](int32_t kind) { return kind >= 1 && (size_t)kind < onField.size() && onField[kind]; };
    // Draws again until a kind is allowed. The limit on tries matters when the field is empty or
    // few colours are left; 0 then sends GenerateAmmo to FallbackColour.
    for (int32_t draw = 0; draw < MAX_DRAWS; ++draw)
    {
        if (!specials)
        {
            // A store without the special kinds gives colours only.
            if (colours < 1)
                return 0;
            const int32_t u = GameRand() % colours + 1;
            if (present(u))
                return u;
            continue;
        }
        // Five extra numbers beyond the kinds all fall to the chameleon, which makes it likelier.
        // With 18 kinds and the chameleon as the last, 18 to 23 give it, 6 of 23 numbers.
        int32_t u = GameRand() % (kinds + 5) + 1;
        if (u > chameleon)
            u = chameleon;
        const bool isBonus = bonus <= u && u <= bonus + 7;
        // A chameleon or bomb is refused while one of its kind is in the crossbow or on the belt;
        // a bonus only when the belt has at most one bubble. An empty belt skips the test.
        if ((u == chameleon || u == bomb || (isBonus && m_Belt.GetSize() <= 1)) && m_Belt.GetSize() > 0 &&
            InBelt(u))
            continue;
        if (u == chameleon)
        {
            if (m_nChameleonCount >= maxChameleon)
                continue;
            // GenerateAmmo does not reset these counts, so the limits run on from one sequence to
            // the next.
            m_nChameleonCount += 1;
            return u;
        }
        if (u == bomb)
        {
            if (m_nBombCount >= maxBomb)
                continue;
            m_nBombCount += 1;
            return u;
        }
        if (isBonus)
        {
            // A bonus belongs to a colour and needs that colour on the field. With the first bonus
            // at 9, kinds 9 to 16 stand for the colours 1 to 8: 10 % 9 + 1 = 2.
            if (m_nBonusCount >= maxBonus || !present(u % bonus + 1))
                continue;
            m_nBonusCount += 1;
            return u;
        }
        if (present(u))
            return u;
    }
    return 0;
}

int32_t CBubbleGun::FallbackColour(const std::vector<bool>& onField) const
{
    const int32_t colours = LastColour();
    if (colours < 1)
        return 0;
    std::vector<int32_t> present;
    for (int32_t c = 1; c <= colours && (size_t)c < onField.size(); ++c)
        if (onField[c])
            present.push_back(c);
    // Picks evenly among the colours on the field, or among all colours when it has none; 0 comes
    // back only for a store without colours.
    if (!present.empty())
        return present[(size_t)(GameRand() % (int32_t)present.size())];
    return GameRand() % colours + 1;
}

HRESULT CBubbleGun::GenerateAmmo(int32_t maxBomb, int32_t maxChameleon, int32_t maxBonus, BOOL force)
{
    // These checks come before any change, so a failed call leaves the old sequence usable.
    if (!m_pField || (m_pField->m_nTotalBubbleCount == 0 && !force))
        return ERR_FAILED;
    // One more than the belt shows: BuildBelt takes the shown ones and the first StartLoading
    // takes the last.
    const int64_t n = (int64_t)m_nShowRandBubble + 1;
    if (n < 1 || n > MAX_SAVED_AMMO)
        return ERR_FAILED;
    m_nMaxBomb = maxBomb;
    m_nMaxChameleon = maxChameleon;
    m_nMaxBonus = maxBonus;
    m_Ammo.SetSize(0);
    const std::vector<bool> onField = ColoursOnField();
    for (int64_t k = 0; k < n; ++k)
    {
        int32_t kind = DrawAmmoEntry(onField, maxBomb, maxChameleon, maxBonus);
        if (kind == 0)
            kind = FallbackColour(onField);
        if (kind == 0)
            break; // no colour at all: a shorter sequence
        m_Ammo.Add(kind);
    }
    m_nRandBubblesCount = m_Ammo.GetSize();
    // Just before the first entry, so the next AddBeltBubble takes entry 0.
    m_nCurRandBubble = -1;
    return S_OK;
}

// --- saving and loading ---

HRESULT CBubbleGun::TakeSection(const SAmmoSection& in, const CIniSection* list)
{
    // Values a game cannot have written: the gun keeps what it had.
    if (!m_pField || !list || in.count < 1 || in.count > MAX_SAVED_AMMO || in.shown < 1 ||
        in.shown > MAX_SAVED_BELT || in.puzzle < -1 || in.puzzle > MAX_SAVED_AMMO + 1 ||
        in.shootsToOff < -MAX_SAVED_AMMO || in.shootsToOff > MAX_SAVED_AMMO)
        return ERR_BAD_DATA;
    const int32_t count = (int32_t)in.count, kinds = m_pField->m_Store.GetSize() - 1;
    // The list is read and checked in a local array, so a bad entry halfway leaves the gun's own
    // sequence whole.
    CDynArray<int32_t> ammo;
    ammo.SetSize(count);
    if (ammo.GetSize() != count)
        return E_OUTOFMEMORY;
    for (int32_t i = 0; i < count; ++i)
    {
        ammo[i] = list->GetInt(AmmoKey(i).c_str(), 0);
        if (ammo[i] < 1 || ammo[i] > kinds)
            return ERR_BAD_DATA;
    }
    // A cursor that went round the sequence stands where it would without the turn.
    int64_t cursor = in.cursor;
    // With 5 entries, 7 becomes 2 and -3 becomes 2; the added count is needed because % keeps the
    // sign. -1 stays, meaning before the first entry.
    if (cursor < -1 || cursor >= count)
        cursor = ((cursor % count) + count) % count;
    m_nRandBubblesCount = count;
    m_nShowRandBubble = in.shown;
    m_nCurRandBubble = (int32_t)cursor;
    m_Ammo = std::move(ammo);
    m_nPuzzleAmmoCount = in.puzzle;
    m_bShowTrace = in.showTrace;
    m_nShootsToOff = in.shootsToOff;
    return BuildBelt() == E_OUTOFMEMORY ? E_OUTOFMEMORY : S_OK;
}

void CBubbleGun::Save(CIniStore* store, int32_t file) const
{
    if (!store)
        return;
    // A classic game keeps what the player sees: the loaded bubble and the belt.
    std::vector<int32_t> ammo;
    // On loading, BuildBelt puts the loaded bubble at the front of the belt and StartLoading moves
    // it into the crossbow, adding the last entry behind, so the player gets the same bubbles in
    // the same order.
    if (m_nPuzzleAmmoCount == -1)
    {
        ammo.push_back(m_Loaded.GetIndex());
        for (const CBubble& b : m_Belt)
            ammo.push_back(b.GetIndex());
    }
    else
        ammo.assign(m_Ammo.begin(), m_Ammo.end());
    CIniSection* gun = store->GetSection(store->AddSection(file, "bubble_gun", 0));
    if (gun)
    {
        // The length of the list written, so that the list loads whole.
        gun->SetInt("m_nRandBubblesCount", (int32_t)ammo.size());
        gun->SetInt("m_nShowRandBubble", m_nShowRandBubble);
        gun->SetInt("m_nCurRandBubble", m_nCurRandBubble);
        gun->SetInt("m_bShowTrace", m_bShowTrace ? 1 : 0);
        gun->SetInt("m_nShootsToOff", m_nShootsToOff);
        // Written one higher, which makes up for the one that StartLoading takes off when it is
        // not the initial call. A game without a fixed sequence is thus written as 0, and Load
        // tests for more than 0.
        gun->SetInt("m_nPuzzleAmmoCount", m_nPuzzleAmmoCount + 1);
    }
    CIniSection* list = store->GetSection(store->AddSection(file, "bubble_gun_ammo", 0));
    for (size_t i = 0; list && i < ammo.size(); ++i)
        list->SetInt(AmmoKey((int32_t)i).c_str(), ammo[i]);
    m_ScoreWheel.SaveState(store->GetSection(store->AddSection(file, "wheel_box", 0)));
}

HRESULT CBubbleGun::Load(CBubbleField* field, const CIniStore* store)
{
    SetField(field);
    // Pictures that do not load leave a gun that still plays; memory that runs out does not.
    if (LoadConfig() == E_OUTOFMEMORY)
        return E_OUTOFMEMORY;
    const CIniSection* gun = store ? store->FindSection("bubble_gun") : nullptr;
    if (!gun)
        return ERR_BAD_DATA;
    SAmmoSection in;
    in.count = gun->GetInt("m_nRandBubblesCount", 0);
    in.shown = gun->GetInt("m_nShowRandBubble", 0);
    in.puzzle = gun->GetInt("m_nPuzzleAmmoCount", -1);
    // StartLoading puts the saved cursor back: one bubble more than the belt holds.
    in.cursor = in.puzzle > 0 ? (int64_t)gun->GetInt("m_nCurRandBubble", 0) - in.shown - 1 : -1;
    in.showTrace = gun->GetBool("m_bShowTrace", false);
    in.shootsToOff = gun->GetInt("m_nShootsToOff", 0);
    const HRESULT taken = TakeSection(in, store->FindSection("bubble_gun_ammo"));
    if (FAILED(taken))
        return taken;
    // Read last, so a refused ammunition section leaves the score wheel's state alone.
    m_ScoreWheel.LoadState(store->FindSection("wheel_box"));
    return S_OK;
}

HRESULT CBubbleGun::LoadLevel(CBubbleField* field, const char* levelName)
{
    SetField(field);
    LoadConfig();
    if (!levelName)
        return ERR_FAILED;
    const std::string name = levelName;
    const CIniSection* gun = g_GuiSettings.FindSection((name + "_bubble_gun").c_str());
    if (!gun)
        return ERR_FAILED;
    // A level names its last ammunition key and the first entry to use; all of it is the puzzle's.
    SAmmoSection in;
    // A last key of 9 means entries 0 to 9, so the count is 10.
    in.count = (int64_t)gun->GetInt("m_nRandBubblesCount", 0) + 1;
    in.shown = gun->GetInt("m_nShowRandBubble", 0);
    // AddBeltBubble steps forward before it reads, so the cursor stands one before the first entry
    // to use.
    in.cursor = (int64_t)gun->GetInt("m_nCurRandBubble", 0) - 1;
    in.showTrace = gun->GetBool("m_bShowTrace", false);
    in.shootsToOff = gun->GetInt("m_nShootsToOff", 0);
    in.puzzle = (int32_t)std::clamp<int64_t>(in.count, -1, INT32_MAX);
    return SUCCEEDED(TakeSection(in, g_GuiSettings.FindSection((name + "_bubble_gun_ammo").c_str())))
               ? S_OK
               : ERR_FAILED;
}

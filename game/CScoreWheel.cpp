/*
 * Holds the score as wheel positions in pixels along the digit strip and rolls them towards their
 * targets as a side effect of drawing. AddPoints raises only the units wheel's target; DrawDigit,
 * reached through Draw, stops, carries and advances the wheels. Load has to run before points or a
 * score are set, because both are scaled by the digit height it works out. SetScore and LoadState
 * skip the roll by giving position and target the same value.
 */
#include "game/CScoreWheel.h"

#include "core/settings/SettingsStores.h"
#include "game/SpritePair.h"
#include "game/TruncToInt.h"

#include <cstdio>

CScoreWheel::CScoreWheel()
{
    m_Wheels.SetSize(WHEEL_COUNT);
}

HRESULT CScoreWheel::Load()
{
    const CIniSection* s = g_GuiSettings.FindSection("main_wnd");
    HRESULT hr = LoadSpritePair(s, "wheelBox", &m_WheelBox, &m_WheelBoxMask, &m_rcWheelBox);
    if (SUCCEEDED(hr))
        hr = LoadSpritePair(s, "digits", &m_Digits, &m_DigitsMask, &m_rcDigits);
    // LoadSpritePair fails on a null section, so a missing "main_wnd" also returns here and s is
    // valid below.
    if (FAILED(hr))
        return hr == E_OUTOFMEMORY ? E_OUTOFMEMORY : ERR_FAILED;
    for (int32_t i = 0; i < WHEEL_COUNT && i < m_Wheels.GetSize(); ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, "digit%dRect", (int)i + 1);
        s->GetRectLTRB(key, &m_Wheels[i].m_rc);
    }
    m_dWHSpeedCoeff = s->GetDouble("WHSpeedCoeff", 0.0);
    m_dSpeedMultiply = s->GetDouble("SpeedMultiply", 0.0);
    m_dNextDigitSpeedCoeff = s->GetDouble("NextDigitSpeedCoeff", 0.0);
    m_nDigitHeight = StripHeight() / 10;
    return S_OK;
}

void CScoreWheel::Draw(CKitSurface* target)
{
    DrawPair(target, m_WheelBox, m_WheelBoxMask, m_rcWheelBox.left, m_rcWheelBox.top);
    if (!PairHasFrames(m_Digits, m_DigitsMask))
        return;
    for (int32_t i = 0; i < m_Wheels.GetSize(); ++i)
        DrawDigit(target, i);
}

int32_t CScoreWheel::TurnsAt(double pos) const
{
    const int32_t strip = StripHeight();
    return strip > 0 ? TruncToInt(pos / strip) : 0;
}

int32_t CScoreWheel::StripTop(double pos) const
{
    const int32_t strip = StripHeight();
    if (strip <= 0)
        return 0;
    // With a strip of 200, position 430 gives row 30; position -10 gives -10, which is lifted to
    // 190 to stay on the strip.
    const int32_t top = TruncToInt(pos) % strip;
    return top < 0 ? top + strip : top;
}

void CScoreWheel::DrawDigit(CKitSurface* target, int32_t wheel)
{
    CDigitWheel& w = m_Wheels[wheel];
    // Stop at the first step that reaches the target.
    if (TruncToInt(w.m_dPos) >= TruncToInt(w.m_dTarget))
        w.m_dSpeed = 0;
    if (w.m_dSpeed < 0)
        w.m_dSpeed = 0;

    // Carry: each new full turn of a wheel moves the next higher wheel on by one digit.
    for (int32_t j = m_Wheels.GetSize() - 2; j >= 0; --j)
    {
        // The units wheel is drawn last, so a turn it completed in the previous frame is carried
        // while wheel 0 is drawn, before the units' own call can clear the speed handed on here.
        CDigitWheel& lower = m_Wheels[j + 1];
        const int32_t turns = TurnsAt(lower.m_dPos);
        if (turns > lower.m_nOldTurns)
        {
            // A missing divisor hands the speed on unchanged.
            m_Wheels[j].m_dSpeed =
                m_dNextDigitSpeedCoeff != 0 ? lower.m_dSpeed / m_dNextDigitSpeedCoeff : lower.m_dSpeed;
            m_Wheels[j].m_dTarget += m_nDigitHeight;
            // Without this the same turn would be carried again when the next wheel is drawn.
            lower.m_nOldTurns = turns;
        }
    }

    w.m_dPos += w.m_dSpeed * m_dSpeedMultiply;

    const int32_t strip = StripHeight();
    if (strip <= 0)
        return;
    const int32_t top = StripTop(w.m_dPos);
    int32_t bottom = top + (w.m_rc.bottom - w.m_rc.top);
    const LONG width = w.m_rc.right - w.m_rc.left;
    if (bottom > strip)
    {
        // The window reaches past the strip's end: the strip's start shows below it.
        const int32_t over = bottom - strip;
        // With a strip of 200, a window 30 high and top at 180, over is 10: strip rows 0 to 9 fill
        // the window's last 10 rows, and the draw below puts rows 180 to 199 above them.
        const RECT wrapped = {0, 0, width, over};
        DrawPair(target, m_Digits, m_DigitsMask, w.m_rc.left, w.m_rc.bottom - over, &wrapped);
        bottom = strip;
    }
    const RECT part = {0, top, width, bottom};
    DrawPair(target, m_Digits, m_DigitsMask, w.m_rc.left, w.m_rc.top, &part);
}

HRESULT CScoreWheel::AddPoints(int32_t points)
{
    if (m_Wheels.GetSize() < 2)
        return ERR_FAILED;
    CDigitWheel& units = m_Wheels[m_Wheels.GetSize() - 1];
    // With a digit height of 20, 7 points move the target on by 140; points added during a roll
    // extend it.
    units.m_dTarget += (double)points * m_nDigitHeight;
    units.m_dSpeed = m_nDigitHeight * m_dWHSpeedCoeff;
    m_nScore += points;
    return S_OK;
}

HRESULT CScoreWheel::SetScore(int32_t score)
{
    const int32_t count = m_Wheels.GetSize();
    if (count < 1)
        return ERR_FAILED;
    CDigitWheel& units = m_Wheels[count - 1];
    units.m_dPos = units.m_dTarget = (double)score * m_nDigitHeight;
    units.m_nOldTurns = TurnsAt((double)TruncToInt(units.m_dPos));
    for (int32_t j = count - 2; j >= 0; --j)
    {
        // Score 123 with a digit height of 20 and a strip of 200 puts the units at 2460 (12
        // turns), the tens at 240 (1 turn) and the hundreds at 20, showing 3, 2 and 1. Storing the
        // turns keeps DrawDigit from carrying them again.
        CDigitWheel& w = m_Wheels[j];
        w.m_dPos = w.m_dTarget = (double)m_Wheels[j + 1].m_nOldTurns * m_nDigitHeight;
        w.m_nOldTurns = TurnsAt(w.m_dPos);
    }
    m_nScore = score;
    return S_OK;
}

int32_t CScoreWheel::IsIdle() const
{
    for (const CDigitWheel& w : m_Wheels)
    {
        // Compares whole pixels as DrawDigit's stop test does, so a fraction still missing does
        // not count as rolling.
        if (TruncToInt(w.m_dPos) < TruncToInt(w.m_dTarget))
            return 0;
    }
    return 1;
}

void CScoreWheel::SaveState(CIniSection* section) const
{
    if (!section)
        return;
    for (int32_t i = 0; i < m_Wheels.GetSize(); ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, "digit %d tgt", (int)i);
        section->SetDouble(key, m_Wheels[i].m_dTarget);
        std::snprintf(key, sizeof key, "digit %d oldturns", (int)i);
        section->SetInt(key, m_Wheels[i].m_nOldTurns);
    }
    section->SetInt("player_score", m_nScore);
}

HRESULT CScoreWheel::LoadState(const CIniSection* section)
{
    if (!section)
        return ERR_FAILED;
    for (int32_t i = 0; i < m_Wheels.GetSize(); ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, "digit %d tgt", (int)i);
        CDigitWheel& w = m_Wheels[i];
        w.m_dPos = w.m_dTarget = section->GetDouble(key, 0.0);
        std::snprintf(key, sizeof key, "digit %d oldturns", (int)i);
        w.m_nOldTurns = section->GetInt(key, 0);
    }
    m_nScore = section->GetInt("player_score", 0);
    return S_OK;
}

int32_t CScoreWheel::GetShownDigit(int32_t wheel) const
{
    if (wheel < 0 || wheel >= m_Wheels.GetSize() || m_nDigitHeight <= 0)
        return 0;
    return StripTop(m_Wheels[wheel].m_dPos) / m_nDigitHeight;
}

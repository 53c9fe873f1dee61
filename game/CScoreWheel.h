// The score counter: five digit wheels rolling over a strip of the digits 0 to 9, like a mechanical
// counter. Points turn the units wheel; each full turn of a wheel moves the next higher one on by a digit.
// The wheels roll one step per drawn frame.
#pragma once

#include "core/base/CDynArray.h"
#include "core/graphics/CSprite.h"
#include "game/CDigitWheel.h"
#include "platform/Types.h"

class CIniSection;
class CKitSurface;

class CScoreWheel
{
public:
    static constexpr int32_t WHEEL_COUNT = 5;

    CSprite m_WheelBox;
    CSprite m_WheelBoxMask;
    RECT m_rcWheelBox = {};
    CSprite m_Digits; // the digits 0 to 9 from top to bottom
    CSprite m_DigitsMask;
    RECT m_rcDigits = {};
    int32_t m_nScore = 0;
    int32_t m_nDigitHeight = 0;
    CDynArray<CDigitWheel> m_Wheels; // 0 the highest digit, 4 the units
    double m_dWHSpeedCoeff = 1.0;
    double m_dNextDigitSpeedCoeff = 2.0;
    double m_dSpeedMultiply = 1.0;

    CScoreWheel();
    CScoreWheel(const CScoreWheel&) = delete;
    CScoreWheel& operator=(const CScoreWheel&) = delete;

    // Reads the counter's layout from "main_wnd": ERR_FAILED (E_OUTOFMEMORY: for lack of memory) when the
    // box or the digit strip does not load (the wheels and speeds are then left as they were), else 0.
    HRESULT Load();
    // Draws the box and the wheels, rolling each wheel one step.
    void Draw(CKitSurface* target);
    // Adds points, rolling up: ERR_FAILED without wheels, else 0.
    HRESULT AddPoints(int32_t points);
    // Shows the score at once: ERR_FAILED without wheels, else 0.
    HRESULT SetScore(int32_t score);
    int32_t GetScore() const { return m_nScore; }
    // 1 when every wheel stands at or past its target, else 0.
    int32_t IsIdle() const;
    void SaveState(CIniSection* section) const;
    // The wheels stand at the saved targets afterwards. ERR_FAILED (nothing changed) without a section.
    HRESULT LoadState(const CIniSection* section);

    // The digit wheel i shows (at its top edge); 0 without a digit strip.
    int32_t GetShownDigit(int32_t wheel) const;

private:
    // The strip's height: the length of one full turn.
    int32_t StripHeight() const { return m_rcDigits.bottom - m_rcDigits.top; }
    // Full turns a wheel at that position has made; 0 without a strip.
    int32_t TurnsAt(double pos) const;
    // The strip row at the top of a wheel at that position; 0 without a strip.
    int32_t StripTop(double pos) const;
    void DrawDigit(CKitSurface* target, int32_t wheel);
};

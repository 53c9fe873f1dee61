// The crossbow at the bottom of the field and everything around it: the water and the washes of the
// bank, the decor wheel, the belt of waiting bubbles with its peg, the loaded bubble, the score counter
// and the aiming trace. It aims by keys and stylus, fires, reloads from the belt, and generates the
// ammunition of a classic game (or walks the fixed sequence of a puzzle level).
#pragma once

#include "core/base/CDynArray.h"
#include "core/graphics/CGameSurface.h"
#include "core/graphics/CSprite.h"
#include "core/sound/CGameSound.h"
#include "game/CBubble.h"
#include "game/CGunLink.h"
#include "game/CScoreWheel.h"
#include "platform/Types.h"

#include <vector>

class CBubbleField;
class CIniSection;
class CIniStore;
class CKitSurface;

// Gun states (2 is not used).
constexpr int32_t GUN_READY = 0;
constexpr int32_t GUN_LOADING = 1;
constexpr int32_t GUN_FIRING = 3;
// What lifting the stylus after a drag gives when the gun may fire.
constexpr int32_t GUN_READY_TO_FIRE = 121212;

class CBubbleGun : public CGunLink
{
public:
    // Where a dry run of a shot would go: the dots drawn (their top-left corners, in order) and the cell
    // where it would stick, (-1, -1) when it sticks nowhere within the steps.
    struct STrace
    {
        std::vector<POINT> dots;
        POINT cell = {-1, -1};
    };

    static constexpr int32_t TRACE_STEPS = 200; // a trace runs at most TRACE_STEPS - 1 steps
    static constexpr int32_t MAX_DRAWS = 1000;  // candidates per ammunition entry before the fallback
    static constexpr int32_t MAX_SAVED_BELT = 64;
    static constexpr int32_t MAX_SAVED_AMMO = 100000;

    CSprite m_BackWash, m_BackWashMask;
    RECT m_rcBackWash = {};
    CSprite m_FrontWash, m_FrontWashMask;
    RECT m_rcFrontWash = {};
    CSprite m_Water, m_WaterMask;
    RECT m_rcWater = {};
    CSprite m_BoardWash, m_BoardWashMask;
    RECT m_rcBoardWash = {};
    CSprite m_BoardPeg, m_BoardPegMask;
    RECT m_rcBoardPeg = {}; // the peg at rest: the belt stops here
    int32_t m_nPegX = 0, m_nPegY = 0;
    double m_dPegY = 0;
    RECT m_rcPegSrc = {}; // the visible part of the peg picture
    CSprite m_Crossbow, m_CrossbowMask;
    RECT m_rcCrossbow = {}; // unrotated; a drag starts inside it
    int32_t m_nGunCenterX = 0, m_nGunCenterY = 0;
    CGameSurface m_RotImage, m_RotMask; // the crossbow turned to the drawn angle, H x H
    CSprite m_Wheel, m_WheelMask;
    RECT m_rcWheel = {};
    CScoreWheel m_ScoreWheel;
    CBubbleField* m_pField = nullptr;

    // Ammunition: store indexes of the field's kinds; the belt; the loaded bubble.
    int32_t m_nShowRandBubble = 0;   // bubbles waiting on the belt
    int32_t m_nRandBubblesCount = 0; // the length of the sequence in use
    CDynArray<int32_t> m_Ammo;
    CDynArray<CBubble> m_Belt;    // the next to load first
    int32_t m_nCurRandBubble = 0; // the entry last put on the belt; -1 before the first
    int32_t m_nBombCount = 0, m_nChameleonCount = 0, m_nBonusCount = 0; // never reset
    int32_t m_nMaxBomb = 0, m_nMaxChameleon = 0, m_nMaxBonus = 0;
    int32_t m_nPuzzleAmmoCount = -1; // -1 classic; else loadings left of a puzzle's fixed sequence
    CBubble m_Loaded;

    int32_t m_nCrossbowSize = 0; // H
    int32_t m_nRotPivotX = 0;
    int32_t m_nImageX = 0, m_nImageY = 0; // where the turned square is drawn
    int32_t m_nDrawnAngle = 0;
    int32_t m_nDrawnFrame = -1; // the crossbow frame the turned square holds
    int32_t m_nAngle = 0;       // hundredths of a degree; 0 up, positive to the right
    BOOL m_bDragging = FALSE;
    int32_t m_nDragLastX = 0, m_nDragX = 0;
    int32_t m_nRotCoeff = 0;
    int32_t m_nWaterAnimSpeed = 0;
    int32_t m_nBubSpeed = 0; // divisor of the shot's velocity; 0: the crossbow cannot fire
    int32_t m_nAimX = 0, m_nAimY = 0;
    int32_t m_nAimLength = 0;
    int32_t m_nMinAngle = -8000, m_nMaxAngle = 8000;
    int32_t m_nGunState = GUN_READY;
    int32_t m_nEndTick = 0;
    POINT m_ptTopBubPath = {}, m_ptBotBubPath = {};
    int32_t CrossbowStartTick = 0, CrossbowFrameSpeed = 0;
    BOOL m_bFramesDone = FALSE;
    int32_t CrossbowFireSpeed = 0, CrossbowFireFirstFrame = 0, CrossbowFireLastFrame = 0;
    int32_t CrossbowLoadFirstFrame = 0, CrossbowLoadLastFrame = 0, CrossbowAfterFirePause = 0;
    int32_t BubblesStartTick = 0, BubblesEndTick = 0;
    int32_t PegDownStartTick = 0, PegDownEndTick = 0, PegUpStartTick = 0, PegUpEndTick = 0;
    double m_dPegSpeed = 0;
    int32_t m_nAnimTick = 0, m_nFrameCountdown = 0;
    double m_dFirstAmmoDX = 0, m_dFirstAmmoDY = 0;
    CBubble m_BigTrace, m_SmallTrace; // the landing mark and the dot
    BOOL m_bShowTrace = FALSE;
    int32_t m_nShootsToOff = 0;
    BOOL m_bWheelSpinning = FALSE;
    CGameSound m_CrossbowSound;

    // Loads the shot's sound from the sound section "crossbow_sound" (a failure is ignored).
    CBubbleGun();
    ~CBubbleGun() override;

    void SetField(CBubbleField* field) { m_pField = field; }
    // Reads the layout of "main_wnd". Every key is read; E_OUTOFMEMORY when a picture could not be made
    // for lack of memory, else ERR_FAILED when a picture pair did not load.
    HRESULT LoadConfig();

    // E_INVALIDARG for a null target, else 0.
    HRESULT Draw(CKitSurface* target);
    void DrawDecor(CKitSurface* target);
    // ERR_FAILED when the crossbow has no frames; force renders the turned crossbow again.
    HRESULT DrawCrossbow(CKitSurface* target, BOOL force = FALSE);
    void DrawTrace(CKitSurface* target);
    // The trace's dry run without drawing.
    STrace ComputeTrace();

    void Rotate(int32_t delta);
    void UpdateAimPoint();
    HRESULT OnPenDown(const POINT& pt);
    HRESULT OnPenMove(const POINT& pt);
    // GUN_READY_TO_FIRE when a drag ends while the gun is ready, else 0.
    int32_t OnPenUp();
    // A copy of the loaded bubble, launched; the gun fires. With no shot speed it cannot fire: the
    // result is an empty bubble (index 0) and nothing changes.
    CBubble Fire();
    int32_t GetState() const { return m_nGunState; }
    void SetState(int32_t state) { m_nGunState = state; }

    // The field's link.
    void InvalidateTrace() override {}
    int32_t GetScore() override { return m_ScoreWheel.GetScore(); }
    void AddScore(int32_t points) override;
    int32_t AddTraceShots(int32_t n) override;
    RECT GetWaterRect() override { return m_rcWater; }
    void SetScore(int32_t score) { m_ScoreWheel.SetScore(score); }

    // A classic start: E_INVALIDARG for an ammunition size or a belt below 1, else 0.
    HRESULT Init(CBubbleField* field, int32_t ammoSize, int32_t shown, int32_t maxBomb, int32_t maxChameleon,
                 int32_t maxBonus);
    // Restores the gun's sections of a saved game: ERR_BAD_DATA when a section is missing or holds a belt,
    // sequence or kind out of range (the gun's ammunition is then unchanged), E_OUTOFMEMORY when its
    // pictures or its lists cannot be made for lack of memory, else 0 (pictures that do not load
    // otherwise leave a gun that plays).
    HRESULT Load(CBubbleField* field, const CIniStore* store);
    // A puzzle level's ammunition from the layout: ERR_FAILED as for Load.
    HRESULT LoadLevel(CBubbleField* field, const char* levelName);
    // Adds the sections "bubble_gun", "bubble_gun_ammo" and "wheel_box" to the file of the store.
    void Save(CIniStore* store, int32_t file) const;

    // One game tick: firing, loading, the peg, the belt and the bubble flying in; 0.
    int32_t Tick();
    int32_t StartLoading(BOOL initial);
    // A new ammunition sequence of belt + 1 entries: ERR_FAILED on an empty field without force (the old
    // sequence stays) or without a field, else 0.
    HRESULT GenerateAmmo(int32_t maxBomb, int32_t maxChameleon, int32_t maxBonus, BOOL force);
    HRESULT LoadFromBelt();
    HRESULT AddBeltBubble(BOOL initial);
    // The belt anew from the sequence: E_INVALIDARG without one, E_OUTOFMEMORY when a bubble could not
    // be added for lack of memory (the others are), else 0.
    HRESULT BuildBelt();
    void ResetPeg();
    void MovePeg(double d);

private:
    // The top of a bubble h high whose left edge is at x on the belt.
    double BeltY(double x, LONG h) const;
    // The velocity of a bubble rolling along the belt.
    double PathDX() const;
    double PathDY() const;
    // Both crossbow sprites show the frame.
    void ShowCrossbowFrame(int32_t frame);
    // The crossbow's next frame is due: shown, unless it is the animation's last, which ends it.
    void NextCrossbowFrame(int32_t speed, int32_t lastFrame);
    // The shot's velocity at the current aim; false when there is no shot speed.
    bool ShotVelocity(double* dx, double* dy) const;
    // The trace's dry run, drawn when there is a target, recorded when there is a result.
    void RunTrace(CKitSurface* target, STrace* result);
    // Whether a state-0 bubble of the kind stands in the playable rows, for each kind of the store.
    std::vector<bool> ColoursOnField() const;
    // One accepted entry of a generation, or 0 when none was found in MAX_DRAWS draws.
    int32_t DrawAmmoEntry(const std::vector<bool>& onField, int32_t maxBomb, int32_t maxChameleon,
                          int32_t maxBonus);
    // A colour for an entry no draw gave: one on the field, else any; 0 when the store has no colour.
    int32_t FallbackColour(const std::vector<bool>& onField) const;
    // The highest plain colour of the store: below the first special kind.
    int32_t LastColour() const;
    bool InBelt(int32_t kind) const;
    // The gun's values as a save or a level gives them.
    struct SAmmoSection
    {
        int64_t count = 0;
        int32_t shown = 0;
        int64_t cursor = -1;
        int32_t puzzle = -1;
        BOOL showTrace = FALSE;
        int32_t shootsToOff = 0;
    };
    // Takes the values and the ammunition list after checking them and builds the belt: ERR_BAD_DATA,
    // with the gun unchanged, when they cannot be played; E_OUTOFMEMORY for lack of memory.
    HRESULT TakeSection(const SAmmoSection& in, const CIniSection* list);
};

// One bubble: a store prototype, a grid cell (occupied, empty or hidden ceiling), the flying shot, a
// falling or dying bubble, a bubble of the crossbow's belt or a marker of the aiming trace. Copies share
// the animation frames of the bubble they copy.
#pragma once

#include "core/graphics/CSprite.h"
#include "platform/Types.h"

class CIniSection;
class CKitSurface;

// States: which image pair is drawn.
enum : int32_t
{
    BUBSTATE_FIELD = 0,
    BUBSTATE_ARMOR = 1,
    BUBSTATE_IN_GUN = 2,
    BUBSTATE_FALLING = 3,
    BUBSTATE_DYING = 4, // turns hidden at the last frame of its burst
    BUBSTATE_HIDDEN = 5,
    BUBSTATE_FIELD_UNMASKED = 6,
};

// Special types.
enum : int32_t
{
    BUBTYPE_PLAIN = 0,
    BUBTYPE_CHAMELEON = 1, // takes the kind of the bubble it touches
    BUBTYPE_BOMB = 2,
    BUBTYPE_BONUS = 3, // switches the aiming trace on
};

class CBubble
{
public:
    // The image pairs, in order.
    enum EPair
    {
        PAIR_ON_FIELD,
        PAIR_IN_ARMOR,
        PAIR_IN_GUN,
        PAIR_DEAD,
        PAIR_DOWN,
        PAIR_FLASH,
        PAIR_STARS,
        PAIR_COUNT
    };
    // The settings keys naming each pair's sprite section, in pair order.
    static const char* const PAIR_KEYS[PAIR_COUNT];

    struct SPair
    {
        CSprite image;
        CSprite mask;
    };

    double m_dDX = 0;
    double m_dDY = 0; // positive is downwards
    double m_dX = 0;  // left edge
    double m_dY = 0;  // top edge
    int32_t m_curBubState = BUBSTATE_FIELD;
    BOOL m_bShowFlash = FALSE;
    BOOL m_bShowStars = FALSE;
    BOOL m_bDiscard = FALSE; // the game window drops a flying shot that has it set
    RECT m_oRect = {};
    int32_t m_nPhizBubIdx = 0; // kind in the bubble store; 0 marks an empty cell
    int32_t m_nBubType = BUBTYPE_PLAIN;
    SPair m_Pairs[PAIR_COUNT];
    BOOL m_bBubHitUpWall = FALSE;  // a hidden ceiling bubble
    BOOL m_bBubHitBotWall = FALSE; // kept, saved and copied only
    BOOL m_bBubCantFall = FALSE;   // anchored mark of the field's search

    CBubble() = default;
    explicit CBubble(const CBubble* other);
    CBubble(const CBubble& other) = default;
    CBubble(CBubble&& other) noexcept = default;
    CBubble& operator=(const CBubble& other) = default;
    CBubble& operator=(CBubble&& other) noexcept = default;
    ~CBubble() = default;

    // A store prototype from its settings section: 0, E_INVALIDARG (null section, no BubOnField key),
    // ERR_FAILED (wrong res_type, type or state out of range, a pair that does not load) or E_OUTOFMEMORY
    // (a pair that cannot be made for lack of memory).
    HRESULT LoadFromConfig(const CIniSection* section);
    // One pair from a sprite section of the layout settings; a state without a section of its own (or
    // without an image) shares the BubOnField pair. E_OUTOFMEMORY when a picture cannot be made for lack
    // of memory.
    HRESULT LoadStateSprite(const char* sectionName, CSprite* image, CSprite* mask);

    // One step inside the box, bouncing off its sides and top (and its bottom only while anchored).
    void Move(const RECT& box);
    // Whether the other bubble touches this one (top-left corners at most the sum of the half widths
    // apart; with shrink the half widths count three quarters).
    bool Collides(const CBubble* other, BOOL shrink) const;
    // Draws the state's pair and the overlays at the rectangle's corner, advancing their animations.
    void Draw(CKitSurface* target);

    // Empty and hidden: index 0, state hidden, discard flag 0; the rectangle stays.
    void Clear();
    void StartFalling();
    void StartFlash() { m_bShowFlash = TRUE; }
    void StartStars() { m_bShowStars = TRUE; }
    void SetPosition(int32_t x, int32_t y);
    void MoveTo(double x, double y);
    void SetRect(LONG left, LONG top, LONG right, LONG bottom);
    void SetRect(const RECT& rc) { SetRect(rc.left, rc.top, rc.right, rc.bottom); }

    double GetDX() const { return m_dDX; }
    double GetDY() const { return m_dDY; }
    void SetDX(double dx) { m_dDX = dx; }
    void SetDY(double dy) { m_dDY = dy; }
    double GetX() const { return m_dX; }
    double GetY() const { return m_dY; }
    int32_t GetState() const { return m_curBubState; }
    void SetState(int32_t state) { m_curBubState = state; }
    int32_t GetType() const { return m_nBubType; }
    void SetType(int32_t type) { m_nBubType = type; }
    int32_t GetIndex() const { return m_nPhizBubIdx; }
    void SetIndex(int32_t index) { m_nPhizBubIdx = index; }
    const RECT& GetRect() const { return m_oRect; }
    LONG GetWidth() const { return m_oRect.right - m_oRect.left; }
    LONG GetHeight() const { return m_oRect.bottom - m_oRect.top; }
    BOOL IsFlashing() const { return m_bShowFlash; }
    BOOL IsShowingStars() const { return m_bShowStars; }

    // The bubble's values under keys of their own names (sprites are not saved): 0.
    HRESULT Save(CIniSection* section) const;
    // Reads them back over the bubble (a missing rectangle leaves it unchanged): 0, or E_INVALIDARG for
    // a null section.
    HRESULT Load(const CIniSection* section);

private:
    // Draws an overlay pair through once; the flag goes off after its last frame.
    void DrawOverlay(CKitSurface* target, EPair pair, BOOL* flag);
};

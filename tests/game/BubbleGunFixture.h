// The crossbow's tests on the small field of FieldFixture (240 x 320, bubbles 30 x 30): the crossbow
// 40 x 60 with eight frames (so its aim length is 30) turning about (120, 280), the rest of its pictures
// small and solid, a belt along y 270 stopped by a peg at x 100, and a short timeline:
//   firing: frames 0 to 2 one every 2 ticks, loading after a pause of 4 (at tick 10);
//   loading: frames 4 to 7 one every 3 ticks from tick 2, the peg down over ticks 1 to 3 and up over 4 to
//   6, the belt rolling from tick 2 to 8 at 5 pixels a tick, the bubble flying in at 5 pixels a tick.
#pragma once

#include "game/CBubbleGun.h"
#include "tests/game/FieldFixture.h"

#include <string>
#include <vector>

class BubbleGunFixture : public FieldFixture
{
protected:
    enum : DWORD
    {
        ID_CROSSBOW = 3000, // eight frames, one colour each; + 1 its mask
        ID_WATER = 3002,    // 240 x 20, two frames
        ID_DECOR = 3004,    // back wash, front wash, board wash, decor wheel: 8 x 8 solid pictures
        ID_PEG = 3012,      // 4 x 10
        ID_BOX = 3014,      // the score counter's box, 10 x 4
        ID_DIGITS = 3016,   // a digit strip 2 x 20
        ID_DOT = 3018,      // the trace's dot and landing mark: 30 x 30 pictures with a 2 x 2 dot
        ID_MARK = 3020,
        ID_SMALL_BOW = 3022, // a 3 x 9 crossbow: red, green and blue thirds from the top
    };
    static constexpr int32_t CENTER_X = 120, CENTER_Y = 280;
    static constexpr RECT CROSSBOW = {100, 250, 140, 310};
    static constexpr RECT PEG = {100, 262, 104, 272};
    static constexpr COLORREF DOT = 0x00F8FCF8;  // white
    static constexpr COLORREF MARK = 0x0000FCF8; // yellow

    BubbleGunFixture();

    // The field laid out (its gun link is the crossbow when one is given), the layout installed.
    HRESULT InitGunField(CBubbleGun* gun = nullptr, int32_t rows = 8, int32_t cols = 7);
    // A classic start on the field as it stands: Init, then the first loading.
    void StartClassic(CBubbleGun& gun, int32_t shown = 3, int32_t maxBomb = 5, int32_t maxChameleon = 5,
                      int32_t maxBonus = 5);
    // The gun as a game in play has it: the field, the layout, the belt and loaded bubble of these kinds,
    // and a sequence of as many G as they hold.
    void Arrange(CBubbleGun& gun, int32_t loaded, const std::vector<int32_t>& belt);
    // The layout again with these keys of "main_wnd" in front of all others.
    void Relayout(const std::string& keys);
    // Ticks until the gun is ready again; the ticks it took.
    int TickUntilReady(CBubbleGun& gun, int limit = 100);
    // The store indexes of the belt, first to load first.
    static std::vector<int32_t> BeltKinds(const CBubbleGun& gun);
    static std::vector<int32_t> AmmoKinds(const CBubbleGun& gun);
};

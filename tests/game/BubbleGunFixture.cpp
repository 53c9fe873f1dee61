/*
 * Builds a small crossbow scene for tests: solid-colour pictures in an archive and a layout that
 * places them and sets the timings. The constructor prepares both, then InitGunField creates the
 * field and attaches a gun. From there a test either calls StartClassic for the gun's normal start
 * or Arrange for a hand-picked state. The remaining helpers change the layout, run the gun and
 * read back its bubbles. Picture ids are constants here but plain numbers in the layout text, so
 * the two must be changed together.
 */
#include "tests/game/BubbleGunFixture.h"

BubbleGunFixture::BubbleGunFixture()
{
    m_Archive.AddSolidStrip(ID_CROSSBOW, 40, 60,
                            {0xF800, 0x07E0, 0x001F, 0xFFE0, 0x07FF, 0xF81E, 0x8410, 0x4208});
    m_Archive.AddSolidMask(ID_CROSSBOW + 1, 40, 60, {255, 255, 255, 255, 255, 255, 255, 255});
    m_Archive.AddSolidStrip(ID_WATER, 240, 20, {0x001F, 0x0010});
    m_Archive.AddSolidMask(ID_WATER + 1, 240, 20, {255, 255});
    // Each picture takes two ids, the mask right after it, hence the step of 2. The layout uses
    // 3004 to 3011 for these four pairs.
    for (DWORD id = ID_DECOR; id < ID_PEG; id += 2)
    {
        m_Archive.AddSolidStrip(id, 8, 8, {0x8410, 0x4208});
        m_Archive.AddSolidMask(id + 1, 8, 8, {255, 255});
    }
    m_Archive.AddSolidStrip(ID_PEG, 4, 10, {0xFFE0});
    m_Archive.AddSolidMask(ID_PEG + 1, 4, 10, {255});
    m_Archive.AddSolidStrip(ID_BOX, 10, 4, {0x4208});
    m_Archive.AddSolidMask(ID_BOX + 1, 10, 4, {255});
    // The digit rectangles in the layout are 2 by 2, so a height of 20 holds ten digit cells.
    m_Archive.AddSolidStrip(ID_DIGITS, 2, 20, {0xFFFF});
    m_Archive.AddSolidMask(ID_DIGITS + 1, 2, 20, {255});
    const Picture frame(30, std::string(30, '.'));
    Picture dot = frame, dotMask(30, std::string(30, '.'));
    // Sets picture and mask together, so only the 2 by 2 centre of the 30 by 30 bubble is visible.
    for (int y = 14; y < 16; ++y)
        for (int x = 14; x < 16; ++x)
            dot[y][x] = 'W', dotMask[y][x] = '#';
    // The mark differs from the dot in colour alone, which lets it share dotMask.
    Picture mark = dot;
    for (int y = 14; y < 16; ++y)
        mark[y].replace(14, 2, "YY");
    m_Archive.AddStrip(ID_DOT, {dot});
    m_Archive.AddMask(ID_DOT + 1, {dotMask});
    m_Archive.AddStrip(ID_MARK, {mark});
    m_Archive.AddMask(ID_MARK + 1, {dotMask});
    m_Archive.AddStrip(ID_SMALL_BOW, {{"RRR", "RRR", "RRR", "GGG", "GGG", "GGG", "BBB", "BBB", "BBB"}});
    m_Archive.AddMask(ID_SMALL_BOW + 1, {Picture(9, "###")});

    // The gun centre is the middle of the 40 by 60 crossbow picture: 100 + 20 = 120 and 250 + 30 =
    // 280. The decor pictures are 8 wide and start 10 apart, so they don't overlap.
    Override(
        "main_wnd",
        "crossBowSpt=3000\ncrossBowMask=3001\ncrossBowX=100\ncrossBowY=250\n"
        "gunCenterX=120\ngunCenterY=280\nbubYSpeed=6\n"
        "waterSpt=3002\nwaterMask=3003\nwaterX=0\nwaterY=300\nwaterAnimSpeed=0\n"
        "backWashSpt=3004\nbackWashMask=3005\nbackWashX=0\nbackWashY=200\n"
        "frontWashSpt=3006\nfrontWashMask=3007\nfrontWashX=10\nfrontWashY=200\n"
        "boardWashSpt=3008\nboardWashMask=3009\nboardWashX=20\nboardWashY=200\n"
        "wheelSpt=3010\nwheelMask=3011\nwheelX=30\nwheelY=200\n"
        "boardPegSpt=3012\nboardPegMask=3013\nboardPegX=100\nboardPegY=262\n"
        "wheelBoxSpt=3014\nwheelBoxMask=3015\nwheelBoxX=200\nwheelBoxY=0\n"
        "digitsSpt=3016\ndigitsMask=3017\ndigit1Rect=200 0 202 2\ndigit2Rect=202 0 204 2\n"
        "digit3Rect=204 0 206 2\ndigit4Rect=206 0 208 2\ndigit5Rect=208 0 210 2\n"
        "WHSpeedCoeff=1\nSpeedMultiply=1\nNextDigitSpeedCoeff=2\n"
        "TopBubPath=100 300\nBotBubPath=130 300\n"
        "CrossbowFireSpeed=2\nCrossbowFireFirstFrame=0\nCrossbowFireLastFrame=3\nCrossbowAfterFirePause=4\n"
        "CrossbowStartTick=2\nCrossbowFrameSpeed=3\nCrossbowLoadFirstFrame=4\nCrossbowLoadLastFrame=8\n"
        "PegDownStartTick=1\nPegDownEndTick=3\nPegUpStartTick=4\nPegUpEndTick=6\n"
        "BubblesStartTick=2\nBubblesEndTick=8\n"
        "FirstAmmoBubbleDX=5\nFirstAmmoBubbleDY=-0.5\n");
    // BubOnField names another section, which holds the picture ids, so the two names must match.
    Override("SmallTrace_bubble", "res_type=bubble\nindex=0\nBubOnField=trace_dot\n");
    Override("trace_dot", "SpriteEbm=3018\nMaskEbm=3019\n");
    Override("BigTrace_bubble", "res_type=bubble\nindex=0\nBubOnField=trace_mark\n");
    Override("trace_mark", "SpriteEbm=3020\nMaskEbm=3021\n");
}

HRESULT BubbleGunFixture::InitGunField(CBubbleGun* gun, int32_t rows, int32_t cols)
{
    HRESULT hr = InitField(rows, cols);
    // The gun is attached even when InitField fails, so callers must check the returned result.
    if (gun)
        m_Field.SetGun(gun);
    return hr;
}

void BubbleGunFixture::StartClassic(CBubbleGun& gun, int32_t shown, int32_t maxBomb, int32_t maxChameleon,
                                    int32_t maxBonus)
{
    // A failed ASSERT_EQ leaves only this helper, before loading starts; the calling test carries
    // on.
    ASSERT_EQ(gun.Init(&m_Field, 30, shown, maxBomb, maxChameleon, maxBonus), S_OK);
    gun.StartLoading(TRUE);
}

// Skips Init and fills the gun's members directly. The kinds are indexes into the field's store,
// so the field must be set up first.
void BubbleGunFixture::Arrange(CBubbleGun& gun, int32_t loaded, const std::vector<int32_t>& belt)
{
    gun.SetField(&m_Field);
    gun.LoadConfig();
    gun.m_Belt.SetSize(0);
    for (int32_t kind : belt)
        gun.m_Belt.Add(m_Field.m_Store[kind]);
    gun.m_Loaded = m_Field.m_Store[loaded];
    gun.m_nShowRandBubble = (int32_t)belt.size();
    // One more than the belt, for the loaded bubble: a belt of three gives 3 shown, a count of 4
    // and four ammo entries, all G.
    gun.m_nRandBubblesCount = (int32_t)belt.size() + 1;
    gun.m_Ammo.SetSize(0);
    for (int32_t k = 0; k < gun.m_nRandBubblesCount; ++k)
        gun.m_Ammo.Add(G);
}

void BubbleGunFixture::Relayout(const std::string& keys)
{
    // The texts are joined as they are, so keys must end with a line break. Repeated calls add up,
    // the newest in front.
    m_Overrides["main_wnd"] = keys + m_Overrides["main_wnd"];
    m_Settings.Store().Clear();
    m_Settings.Add(LayoutText());
}

int BubbleGunFixture::TickUntilReady(CBubbleGun& gun, int limit)
{
    int ticks = 0;
    // Ticks at least once even if the gun is ready already, unless limit is 0. A result equal to
    // limit doesn't tell whether the gun got ready, so check its state.
    while (ticks < limit && (ticks == 0 || gun.GetState() != GUN_READY))
    {
        gun.Tick();
        ++ticks;
    }
    return ticks;
}

std::vector<int32_t> BubbleGunFixture::BeltKinds(const CBubbleGun& gun)
{
    std::vector<int32_t> kinds;
    for (const CBubble& b : gun.m_Belt)
        kinds.push_back(b.GetIndex());
    return kinds;
}

std::vector<int32_t> BubbleGunFixture::AmmoKinds(const CBubbleGun& gun)
{
    return std::vector<int32_t>(gun.m_Ammo.begin(), gun.m_Ammo.end());
}

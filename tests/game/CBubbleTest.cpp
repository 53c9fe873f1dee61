#include "game/CBubble.h"

#include "core/settings/CIniSection.h"
#include "core/settings/CIniStore.h"
#include "tests/game/FieldFixture.h"
#include "tests/support/CPixelReader.h"

#include <cmath>

namespace
{
class BubbleTest : public FieldFixture
{
protected:
    void SetUp() override
    {
        m_Archive.Install();
        m_Settings.Add(LayoutText());
    }

    // A bubble from a section given as text (under the name "b").
    HRESULT LoadBubble(CBubble& bubble, const std::string& keys)
    {
        CTestSettings local("[b]\n" + keys, &m_Local);
        return bubble.LoadFromConfig(m_Local.FindSection("b"));
    }

    // A bubble of width w at (x, y).
    static CBubble At(LONG x, LONG y, LONG w = 30)
    {
        CBubble b;
        b.SetRect(x, y, x + w, y + w);
        return b;
    }

    CIniStore m_Local;
};

const std::string kPlain = "res_type=bubble\nindex=1\nBubOnField=spr1\n";
} // namespace

TEST_F(BubbleTest, LoadFromConfigReadsThePrototype)
{
    CBubble b;
    ASSERT_EQ(S_OK, LoadBubble(b, "res_type=bubble\nbub_type=2\nbub_state=1\nindex=7\nbubX=2.5\nbubY=-0.7\n"
                                  "bubDX=1.25\nbubDY=-3\nBubOnField=spr7\nBubDead=dead\n"));
    EXPECT_EQ(BUBTYPE_BOMB, b.GetType());
    EXPECT_EQ(BUBSTATE_ARMOR, b.GetState());
    EXPECT_EQ(7, b.GetIndex());
    EXPECT_DOUBLE_EQ(2.5, b.GetX());
    EXPECT_DOUBLE_EQ(-0.7, b.GetY());
    EXPECT_DOUBLE_EQ(1.25, b.GetDX());
    EXPECT_DOUBLE_EQ(-3, b.GetDY());
    // Rounded: 2.5 gives 3, -0.7 gives 0 (toward zero after adding a half).
    EXPECT_EQ(3, b.m_oRect.left);
    EXPECT_EQ(0, b.m_oRect.top);
    EXPECT_EQ(33, b.m_oRect.right);
    EXPECT_EQ(30, b.m_oRect.bottom);
    EXPECT_EQ(3, b.m_Pairs[CBubble::PAIR_DEAD].image.GetFrameCount());
    // The burst plays once; the image always wraps.
    EXPECT_EQ(1, b.m_Pairs[CBubble::PAIR_DEAD].mask.m_bAnimStop);
    EXPECT_EQ(0, b.m_Pairs[CBubble::PAIR_DEAD].image.m_bAnimStop);
    // A state without a section of its own shares the field pair.
    for (int pair : {CBubble::PAIR_IN_ARMOR, CBubble::PAIR_IN_GUN, CBubble::PAIR_DOWN, CBubble::PAIR_FLASH})
    {
        EXPECT_EQ(b.m_Pairs[CBubble::PAIR_ON_FIELD].image.m_pFrames, b.m_Pairs[pair].image.m_pFrames) << pair;
        EXPECT_EQ(b.m_Pairs[CBubble::PAIR_ON_FIELD].mask.m_pFrames, b.m_Pairs[pair].mask.m_pFrames) << pair;
    }
}

TEST_F(BubbleTest, LoadFromConfigRefusesBadPrototypes)
{
    struct SCase
    {
        const char* keys;
        HRESULT expected;
    } cases[] = {
        {"index=1\nBubOnField=spr1\n", ERR_FAILED},         // no res_type
        {"res_type=Bubble\nBubOnField=spr1\n", ERR_FAILED}, // compared exactly
        {"res_type=bubble\nbub_type=4\nBubOnField=spr1\n", ERR_FAILED},
        {"res_type=bubble\nbub_type=-1\nBubOnField=spr1\n", ERR_FAILED},
        {"res_type=bubble\nbub_state=5\nBubOnField=spr1\n", ERR_FAILED},
        {"res_type=bubble\nbub_state=-1\nBubOnField=spr1\n", ERR_FAILED},
        {"res_type=bubble\n", E_INVALIDARG},                                   // no BubOnField
        {"res_type=bubble\nBubOnField=nosuchsection\n", ERR_FAILED},           // it must have a picture
        {"res_type=bubble\nBubOnField=spr1\nBubDead=badsprite\n", ERR_FAILED}, // a picture that is no image
        {"res_type=bubble\nbub_type=3\nbub_state=4\nBubOnField=spr1\n", S_OK},
    };
    m_Archive.AddBytes(2099, {1, 2, 3});
    m_Archive.Install();
    m_Settings.Add("[badsprite]\nSpriteEbm=2099\n");
    for (const SCase& c : cases)
    {
        CBubble b;
        EXPECT_EQ(c.expected, LoadBubble(b, c.keys)) << c.keys;
    }
    CBubble b;
    EXPECT_EQ(E_INVALIDARG, b.LoadFromConfig(nullptr));
    // The pair itself: data that is no image is refused.
    CSprite image, mask;
    EXPECT_EQ(E_INVALIDARG, b.LoadStateSprite("badsprite", &image, &mask));
    // Default index: -1.
    ASSERT_EQ(S_OK, LoadBubble(b, "res_type=bubble\nBubOnField=spr1\n"));
    EXPECT_EQ(-1, b.GetIndex());
}

TEST_F(BubbleTest, AMaskThatIsNotDeliveredCountsAsAbsent)
{
    m_Settings.Add("[nomask]\nSpriteEbm=2001\nMaskEbm=2999\n");
    CBubble b;
    ASSERT_EQ(S_OK, LoadBubble(b, "res_type=bubble\nindex=1\nBubOnField=nomask\n"));
    EXPECT_EQ(1, b.m_Pairs[CBubble::PAIR_ON_FIELD].image.GetFrameCount());
    EXPECT_EQ(0, b.m_Pairs[CBubble::PAIR_ON_FIELD].mask.GetFrameCount());
    // Without mask frames nothing of the state is drawn; unmasked it is.
    m_Target.Clear(0);
    b.Draw(&m_Target);
    EXPECT_EQ(0, CPixelReader(m_Target).Count(RECT{0, 0, 30, 30}, RGB(255, 0, 0)));
    b.SetState(BUBSTATE_FIELD_UNMASKED);
    b.Draw(&m_Target);
    EXPECT_TRUE(CPixelReader(m_Target).All(RECT{0, 0, 30, 30}, RGB(255, 0, 0)));
}

TEST_F(BubbleTest, CollidesWithinTheSumOfTheHalfWidths)
{
    struct SCase
    {
        CBubble a, b;
        BOOL shrink;
        bool expected;
    } cases[] = {
        {At(0, 0), At(22, 0), TRUE, true},   // 22² = 484 <= 22.5² = 506.25
        {At(0, 0), At(23, 0), TRUE, false},  // 529 > 506.25
        {At(0, 0), At(0, -22), TRUE, true},  // in any direction
        {At(0, 0), At(16, 16), TRUE, false}, // 512 > 506.25
        {At(0, 0), At(30, 0), FALSE, true},  // 15 + 15 = 30: touching counts
        {At(0, 0), At(30, 1), FALSE, false}, // rectangles touch, but 901 > 900
        {At(0, 0), At(31, 0), FALSE, false}, // the rectangles do not meet
        // Width 31: half width 15, 11.25 with the shrink.
        {At(0, 0, 31), At(22, 0, 31), TRUE, true},
        {At(0, 0, 31), At(23, 0, 31), TRUE, false},
        // Corners, not centres: a small bubble beside a big one.
        {At(0, 0, 30), At(20, 20, 10), FALSE, false}, // 800 > 20²
        {At(0, 0, 30), At(14, 14, 10), FALSE, true},  // 392 <= 400
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.expected, c.a.Collides(&c.b, c.shrink))
            << c.b.m_oRect.left << "," << c.b.m_oRect.top << " w " << c.a.GetWidth();
        EXPECT_EQ(c.expected, c.b.Collides(&c.a, c.shrink));
    }
    EXPECT_FALSE(At(0, 0).Collides(nullptr, FALSE));
}

TEST_F(BubbleTest, MoveBouncesOffTheBoxWithStrictEdges)
{
    const RECT box{10, 20, 110, 120};
    struct SCase
    {
        double x, y, dx, dy;
        BOOL anchored;
        double ex, ey, edx, edy;
        LONG left, top;
    } cases[] = {
        {15, 50, -5, 0, FALSE, 10, 50, -5, 0, 10, 50}, // lands exactly on the left: no bounce
        {15, 50, -6, 0, FALSE, 10, 50, 6, 0, 10, 50},  // beyond: bounced back to the edge
        {75, 50, 5, 0, FALSE, 80, 50, 5, 0, 80, 50},   // right edge reached exactly
        {75, 50, 6, 0, FALSE, 80, 50, -6, 0, 80, 50},  // past it
        {50, 25, 0, -6, FALSE, 50, 20, 0, 6, 50, 20},  // the top
        {50, 85, 0, 6, FALSE, 50, 91, 0, 6, 50, 91},   // a falling bubble leaves through the bottom
        {50, 85, 0, 6, TRUE, 50, 90, 0, -6, 50, 90},   // an anchored one bounces
        {50, 50, -0.3, -0.2, FALSE, 49.7, 49.8, -0.3, -0.2, 50, 50},
        {10.9, 50, -0.9, 0.0, FALSE, 10, 50, -0.9, 0, 10, 50},
    };
    for (const SCase& c : cases)
    {
        CBubble b = At(0, 0);
        b.m_bBubCantFall = c.anchored;
        b.MoveTo(c.x, c.y);
        b.SetDX(c.dx);
        b.SetDY(c.dy);
        b.Move(box);
        EXPECT_DOUBLE_EQ(c.ex, b.GetX()) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(c.ey, b.GetY()) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(c.edx, b.GetDX()) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(c.edy, b.GetDY()) << c.x << "," << c.y;
        EXPECT_EQ(c.left, b.m_oRect.left);
        EXPECT_EQ(c.top, b.m_oRect.top);
        EXPECT_EQ(30, b.GetWidth());
        EXPECT_EQ(30, b.GetHeight());
    }
    // Rounding near zero: -0.7 gives 0, -1.5 gives -1, 2.5 gives 3.
    CBubble b = At(0, 0);
    b.MoveTo(-0.7, 2.5);
    EXPECT_EQ(0, b.m_oRect.left);
    EXPECT_EQ(3, b.m_oRect.top);
    b.MoveTo(-1.5, -1.6);
    EXPECT_EQ(-1, b.m_oRect.left);
    EXPECT_EQ(-1, b.m_oRect.top);
}

TEST_F(BubbleTest, DyingBubbleShowsItsLastFrameOnceAndHides)
{
    CBubble b;
    ASSERT_EQ(S_OK, LoadBubble(b, kPlain + "BubDead=dead\n"));
    b.SetState(BUBSTATE_DYING);
    CPixelReader pixels(m_Target);
    // Three frames at speed 0: one frame per draw, the first draw already shows frame 1.
    const COLORREF expected[] = {RGB(132, 130, 132), RGB(66, 65, 66)};
    for (COLORREF colour : expected)
    {
        m_Target.Clear(0);
        b.Draw(&m_Target);
        EXPECT_EQ(BUBSTATE_DYING, b.GetState());
        EXPECT_TRUE(pixels.All(RECT{0, 0, 30, 30}, colour));
    }
    m_Target.Clear(0);
    b.Draw(&m_Target);
    EXPECT_EQ(BUBSTATE_HIDDEN, b.GetState());
    EXPECT_EQ(0, b.m_Pairs[CBubble::PAIR_DEAD].image.m_nCurFrame);
    EXPECT_TRUE(pixels.All(RECT{0, 0, 30, 30}, 0));
    // Hidden draws nothing at all.
    b.StartFlash();
    b.Draw(&m_Target);
    EXPECT_TRUE(pixels.All(RECT{0, 0, 30, 30}, 0));

    // A burst without frames of its own finishes at once instead of never.
    CBubble bare;
    bare.SetState(BUBSTATE_DYING);
    bare.Draw(&m_Target);
    EXPECT_EQ(BUBSTATE_HIDDEN, bare.GetState());
}

TEST_F(BubbleTest, FlashOverlayPlaysOnceThenClears)
{
    CBubble b;
    ASSERT_EQ(S_OK, LoadBubble(b, kPlain + "BubFlash=flash\nBubStars=flash\n"));
    CPixelReader pixels(m_Target);
    b.StartFlash();
    EXPECT_TRUE(b.IsFlashing());
    // Two frames (white, yellow) at speed 0 over the red bubble: the tick before drawing shows yellow.
    b.Draw(&m_Target);
    EXPECT_TRUE(pixels.All(RECT{0, 0, 30, 30}, RGB(255, 255, 0)));
    EXPECT_TRUE(b.IsFlashing());
    m_Target.Clear(0);
    b.Draw(&m_Target);
    EXPECT_FALSE(b.IsFlashing());
    EXPECT_TRUE(pixels.All(RECT{0, 0, 30, 30}, RGB(255, 0, 0)));
    m_Target.Clear(0);
    b.Draw(&m_Target);
    EXPECT_TRUE(pixels.All(RECT{0, 0, 30, 30}, RGB(255, 0, 0)));
    // Stars the same way; null targets draw nothing and change nothing.
    b.StartStars();
    b.Draw(nullptr);
    EXPECT_TRUE(b.IsShowingStars());
    b.Draw(&m_Target);
    b.Draw(&m_Target);
    EXPECT_FALSE(b.IsShowingStars());
}

TEST_F(BubbleTest, CopiesShareTheFrames)
{
    CBubble b;
    ASSERT_EQ(S_OK, LoadBubble(b, kPlain));
    CFrameSet* frames = b.m_Pairs[CBubble::PAIR_ON_FIELD].image.m_pFrames;
    int32_t refs = frames->m_nRefs;
    {
        CBubble copy(b), other(&b), assigned;
        assigned = b;
        EXPECT_EQ(frames, copy.m_Pairs[CBubble::PAIR_ON_FIELD].image.m_pFrames);
        EXPECT_EQ(frames, other.m_Pairs[CBubble::PAIR_ON_FIELD].image.m_pFrames);
        // Every state without a picture of its own shares the field picture too.
        EXPECT_EQ(refs + 3 * CBubble::PAIR_COUNT, frames->m_nRefs);
        EXPECT_EQ(1, assigned.GetIndex());
    }
    EXPECT_EQ(refs, frames->m_nRefs);
    CBubble fromNull(nullptr);
    EXPECT_EQ(0, fromNull.GetIndex());
}

TEST_F(BubbleTest, SaveAndLoadKeepEveryValue)
{
    CBubble b = At(3, 4);
    b.SetDX(-1.0 / 3);
    b.SetDY(2.75);
    b.MoveTo(12.123456789012345, -7.5);
    b.SetState(BUBSTATE_FALLING);
    b.SetType(BUBTYPE_BONUS);
    b.SetIndex(6);
    b.StartStars();
    b.m_bBubHitUpWall = TRUE;
    b.m_bBubHitBotWall = TRUE;
    b.m_bBubCantFall = TRUE;
    CIniStore store;
    int32_t file = store.NewFile(FALSE);
    CIniSection* section = store.GetSection(store.AddSection(file, "cell", 1024));
    ASSERT_NE(nullptr, section);
    ASSERT_EQ(S_OK, b.Save(section));
    std::vector<std::string> keys;
    for (const char* k : section->GetKeys())
        keys.push_back(k);
    EXPECT_EQ((std::vector<std::string>{"m_dDX", "m_dDY", "m_dX", "m_dY", "m_curBubState", "m_bShowFlash",
                                        "m_bShowStars", "m_oRect", "m_nPhizBubIdx", "m_nBubType",
                                        "m_bBubHitUpWall", "m_bBubHitBotWall", "m_bBubCantFall"}),
              keys);
    EXPECT_STREQ("12 -7 42 23", section->FindValue("m_oRect"));

    CBubble loaded;
    ASSERT_EQ(S_OK, loaded.Load(section));
    // Fifteen significant digits.
    EXPECT_NEAR(b.GetDX(), loaded.GetDX(), 1e-15);
    EXPECT_NEAR(b.GetX(), loaded.GetX(), 1e-13);
    EXPECT_DOUBLE_EQ(-7.5, loaded.GetY());
    EXPECT_EQ(BUBSTATE_FALLING, loaded.GetState());
    EXPECT_EQ(BUBTYPE_BONUS, loaded.GetType());
    EXPECT_EQ(6, loaded.GetIndex());
    EXPECT_TRUE(loaded.IsShowingStars());
    EXPECT_FALSE(loaded.IsFlashing());
    EXPECT_TRUE(loaded.m_bBubHitUpWall && loaded.m_bBubHitBotWall && loaded.m_bBubCantFall);
    EXPECT_EQ(12, loaded.m_oRect.left);
    EXPECT_EQ(23, loaded.m_oRect.bottom);

    // A bomb keeps its type; missing keys give the defaults, a missing rectangle stays as it was.
    CIniSection* sparse = store.GetSection(store.AddSection(file, "sparse", 64));
    sparse->SetInt("m_nPhizBubIdx", 7);
    sparse->SetInt("m_nBubType", 2);
    CBubble bomb = At(100, 200);
    bomb.SetState(BUBSTATE_HIDDEN);
    ASSERT_EQ(S_OK, bomb.Load(sparse));
    EXPECT_EQ(BUBTYPE_BOMB, bomb.GetType());
    EXPECT_EQ(BUBSTATE_FIELD, bomb.GetState());
    EXPECT_EQ(100, bomb.m_oRect.left);
    EXPECT_EQ(200, bomb.m_oRect.top);
    EXPECT_DOUBLE_EQ(0, bomb.GetX());
    EXPECT_EQ(E_INVALIDARG, bomb.Load(nullptr));
}

TEST_F(BubbleTest, ClearFallAndPositions)
{
    CBubble b = At(5, 6);
    b.SetIndex(3);
    b.m_bDiscard = TRUE;
    b.Clear();
    EXPECT_EQ(0, b.GetIndex());
    EXPECT_EQ(BUBSTATE_HIDDEN, b.GetState());
    EXPECT_FALSE(b.m_bDiscard);
    EXPECT_EQ(5, b.m_oRect.left); // the rectangle stays
    b.SetDX(3);
    b.StartFalling();
    EXPECT_DOUBLE_EQ(0, b.GetDX());
    EXPECT_DOUBLE_EQ(0.5, b.GetDY());
    EXPECT_EQ(BUBSTATE_FALLING, b.GetState());
    b.SetPosition(-4, 9);
    EXPECT_EQ(-4, b.m_oRect.left);
    EXPECT_EQ(39, b.m_oRect.bottom);
    EXPECT_DOUBLE_EQ(-4, b.GetX());
}

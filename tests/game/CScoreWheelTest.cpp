/*
 * Checks a five-wheel score counter by loading it from layout text and tiny pictures made in
 * memory, then stepping it one Draw at a time. The wheels roll only when drawn, so the number of
 * Draw calls is the clock of these tests, and positions are pixels along the digit strip.
 * LoadWheel has to come before points or a score are given, except in the tests where loading
 * itself fails.
 */
#include "game/CScoreWheel.h"

#include "core/settings/SettingsStores.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CPixelReader.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The layout texts below repeat these numbers as literals, so the two have to change together.
constexpr DWORD ID_BOX = 3001, ID_BOX_MASK = 3002, ID_DIGITS = 3003, ID_DIGITS_MASK = 3004;
constexpr DWORD ID_SMALL_DIGITS = 3005, ID_SMALL_DIGITS_MASK = 3006;

// Digits 20 px high on a strip of 200; five wheels a digit high side by side.
const char* const kLayout = "[main_wnd]\n"
                            "wheelBoxSpt=3001\nwheelBoxMask=3002\nwheelBoxX=5\nwheelBoxY=6\n"
                            "digitsSpt=3003\ndigitsMask=3004\n"
                            "digit1Rect=10 100 12 120\ndigit2Rect=12 100 14 120\ndigit3Rect=14 100 16 120\n"
                            "digit4Rect=16 100 18 120\ndigit5Rect=18 100 20 120\n";
// With a digit of 20 px these give 20 px a frame, one whole digit, for the units wheel. A wheel
// turned by a carry moves at that speed divided by 2, so 10 px.
const char* const kSpeeds = "WHSpeedCoeff=1\nSpeedMultiply=1\nNextDigitSpeedCoeff=2\n";

class ScoreWheelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Archive.AddSolidStrip(ID_BOX, 3, 2, {0xF800});
        m_Archive.AddSolidMask(ID_BOX_MASK, 3, 2, {255});
        m_Archive.AddSolidStrip(ID_DIGITS, 2, 200, {0x07E0});
        m_Archive.AddSolidMask(ID_DIGITS_MASK, 2, 200, {255});
        // Ten digits of two rows, one colour each: 0 black, 1 white, 2 red, ... 9 dark grey.
        Picture strip;
        // Each letter becomes two rows of two pixels, so the ten letters make a strip of 20 rows,
        // as high as the mask below.
        for (char c : std::string(".WRGBKYCoD"))
            strip.insert(strip.end(), 2, std::string(2, c));
        m_Archive.AddStrip(ID_SMALL_DIGITS, {strip});
        m_Archive.AddMask(ID_SMALL_DIGITS_MASK, {Picture(20, "##")});
        m_Archive.Install();
    }

    // The counter loaded from the layout plus extra keys of "main_wnd".
    void LoadWheel(CScoreWheel& wheel, const std::string& extra = kSpeeds)
    {
        m_Settings.Add(kLayout + extra);
        ASSERT_EQ(wheel.Load(), S_OK);
    }

    // Index 0 is the leftmost, highest digit and index 4 the units.
    std::vector<int32_t> Digits(const CScoreWheel& wheel)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < CScoreWheel::WHEEL_COUNT; ++i)
            out.push_back(wheel.GetShownDigit(i));
        return out;
    }

    CTestArchive m_Archive;
    CTestSettings m_Settings;
    CMemoryBackBuffer m_Target{64, 128};
};

TEST_F(ScoreWheelTest, LoadReadsTheLayout)
{
    CScoreWheel wheel;
    LoadWheel(wheel, "WHSpeedCoeff=1.5\nSpeedMultiply=0.5\nNextDigitSpeedCoeff=3\n");
    EXPECT_EQ(wheel.m_nDigitHeight, 20);
    EXPECT_EQ(wheel.m_rcWheelBox.left, 5);
    EXPECT_EQ(wheel.m_rcWheelBox.top, 6);
    // The layout gives only the corner; the size comes from the 3 by 2 picture: 5 + 3 = 8 and 6 +
    // 2 = 8.
    EXPECT_EQ(wheel.m_rcWheelBox.right, 8);
    EXPECT_EQ(wheel.m_rcWheelBox.bottom, 8);
    EXPECT_EQ(wheel.m_rcDigits.bottom - wheel.m_rcDigits.top, 200);
    EXPECT_EQ(wheel.m_Wheels[0].m_rc.left, 10);
    EXPECT_EQ(wheel.m_Wheels[4].m_rc.left, 18);
    EXPECT_EQ(wheel.m_Wheels[4].m_rc.bottom, 120);
    EXPECT_DOUBLE_EQ(wheel.m_dWHSpeedCoeff, 1.5);
    EXPECT_DOUBLE_EQ(wheel.m_dSpeedMultiply, 0.5);
    EXPECT_DOUBLE_EQ(wheel.m_dNextDigitSpeedCoeff, 3.0);
}

TEST_F(ScoreWheelTest, LoadFailsWithoutTheDigitStrip)
{
    m_Settings.Add("[main_wnd]\nwheelBoxSpt=3001\nwheelBoxMask=3002\ndigitsSpt=3999\ndigitsMask=3004\n"
                   "WHSpeedCoeff=7\n");
    CScoreWheel wheel;
    EXPECT_EQ(wheel.Load(), ERR_FAILED);
    // The 7 in the settings is not taken over: a load that fails on the strip leaves the speed at
    // its initial 1.
    EXPECT_DOUBLE_EQ(wheel.m_dWHSpeedCoeff, 1.0);
}

TEST_F(ScoreWheelTest, PointsRollTheUnitsAndCarryIntoTheTens)
{
    CScoreWheel wheel;
    LoadWheel(wheel);
    // The units wheel has to travel 15 digits of 20 px, 300 px in all, which takes 15 frames. It
    // passes 200 on the way, one full turn, and that is what moves the tens.
    ASSERT_EQ(wheel.AddPoints(15), S_OK);
    EXPECT_EQ(wheel.GetScore(), 15);
    EXPECT_EQ(wheel.IsIdle(), 0);

    struct Frame
    {
        int frame;
        double units, tens;
    };
    // The units wheel reaches 200 in frame 10; the tens start in the frame after.
    const Frame expected[] = {{1, 20, 0},    {9, 180, 0},   {10, 200, 0},  {11, 220, 10},
                              {12, 240, 20}, {13, 260, 20}, {15, 300, 20}, {16, 300, 20}};
    int drawn = 0;
    for (const Frame& f : expected)
    {
        // The frames are counted across the whole table, so its rows must be in rising order.
        while (drawn < f.frame)
        {
            wheel.Draw(&m_Target);
            ++drawn;
        }
        SCOPED_TRACE(f.frame);
        EXPECT_DOUBLE_EQ(wheel.m_Wheels[4].m_dPos, f.units);
        EXPECT_DOUBLE_EQ(wheel.m_Wheels[3].m_dPos, f.tens);
    }
    EXPECT_EQ(wheel.IsIdle(), 1);
    EXPECT_EQ(Digits(wheel), (std::vector<int32_t>{0, 0, 0, 1, 5}));
    // The tens wheel made no full turn, so nothing is carried further.
    EXPECT_DOUBLE_EQ(wheel.m_Wheels[2].m_dPos, 0);
}

TEST_F(ScoreWheelTest, ASpeedThatDoesNotDivideTheDigitStopsPastTheTarget)
{
    CScoreWheel wheel;
    LoadWheel(wheel, "WHSpeedCoeff=0.7\nSpeedMultiply=1\nNextDigitSpeedCoeff=2\n");
    // The wheel still has way to go at 14, so it takes another whole step to 28 and is not pulled
    // back to 20. Position 28 is 1.4 digits along and still reads as 1.
    wheel.AddPoints(1); // 14 px a frame towards 20
    wheel.Draw(&m_Target);
    EXPECT_DOUBLE_EQ(wheel.m_Wheels[4].m_dPos, 14);
    EXPECT_EQ(wheel.IsIdle(), 0);
    for (int i = 0; i < 5; ++i)
        wheel.Draw(&m_Target);
    EXPECT_DOUBLE_EQ(wheel.m_Wheels[4].m_dPos, 28);
    EXPECT_EQ(wheel.IsIdle(), 1);
    EXPECT_EQ(wheel.GetShownDigit(4), 1);
}

TEST_F(ScoreWheelTest, SetScoreShowsTheFiveLowestDigitsAtOnce)
{
    struct Case
    {
        int32_t score;
        std::vector<int32_t> digits;
    };
    // The second score has six digits: the leading 1 has no wheel and is not shown, while GetScore
    // still returns the full number.
    const Case cases[] = {
        {12345, {1, 2, 3, 4, 5}}, {123456, {2, 3, 4, 5, 6}}, {7, {0, 0, 0, 0, 7}}, {90909, {9, 0, 9, 0, 9}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.score);
        CScoreWheel wheel;
        LoadWheel(wheel);
        ASSERT_EQ(wheel.SetScore(c.score), S_OK);
        EXPECT_EQ(wheel.GetScore(), c.score);
        EXPECT_EQ(Digits(wheel), c.digits);
        // Idle without a single Draw: a set score is placed, not rolled to.
        EXPECT_EQ(wheel.IsIdle(), 1);
        // Drawing moves nothing, and points go on from there.
        wheel.Draw(&m_Target);
        EXPECT_EQ(Digits(wheel), c.digits);
    }
}

TEST_F(ScoreWheelTest, PointsRollOnFromASetScoreAndCarryUpToTheTopWheel)
{
    const struct
    {
        int32_t score, points;
        std::vector<int32_t> digits;
    } cases[] = {
        {99, 2, {0, 0, 1, 0, 1}},     // into the hundreds
        {9999, 1, {1, 0, 0, 0, 0}},   // through every wheel into the top one
        {19990, 10, {2, 0, 0, 0, 0}}, // the top wheel moves on from a digit it already shows
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.score);
        CScoreWheel wheel;
        LoadWheel(wheel);
        wheel.SetScore(c.score);
        wheel.AddPoints(c.points);
        EXPECT_EQ(wheel.GetScore(), c.score + c.points);
        // A carry reaches the next wheel only in the frame after the turn, so idle frames come between.
        for (int i = 0; i < 200; ++i)
            wheel.Draw(&m_Target);
        EXPECT_EQ(wheel.IsIdle(), 1);
        EXPECT_EQ(Digits(wheel), c.digits);
    }
}

TEST_F(ScoreWheelTest, WithoutSpeedKeysPointsCountButNothingMoves)
{
    CScoreWheel wheel;
    LoadWheel(wheel, "");
    // A load that succeeds without the key gives 0, unlike the failed load above, which keeps 1.
    EXPECT_DOUBLE_EQ(wheel.m_dWHSpeedCoeff, 0.0);
    wheel.AddPoints(3);
    for (int i = 0; i < 20; ++i)
        wheel.Draw(&m_Target);
    EXPECT_EQ(wheel.GetScore(), 3);
    EXPECT_DOUBLE_EQ(wheel.m_Wheels[4].m_dPos, 0);
    // The target is 60 px away and the speed is 0, so the wheel stays busy however often it is
    // drawn.
    EXPECT_EQ(wheel.IsIdle(), 0);
}

TEST_F(ScoreWheelTest, WithoutNextDigitDivisorTheCarryKeepsItsSpeed)
{
    CScoreWheel wheel;
    LoadWheel(wheel, "WHSpeedCoeff=1\nSpeedMultiply=1\n");
    wheel.AddPoints(10);
    // Ten frames bring the units to 200 and the carry starts in the eleventh. Without a divisor it
    // covers the whole digit, 20 px, in that one frame, where a divisor of 2 would give 10.
    for (int i = 0; i < 11; ++i)
        wheel.Draw(&m_Target);
    EXPECT_DOUBLE_EQ(wheel.m_Wheels[3].m_dPos, 20);
    wheel.Draw(&m_Target);
    EXPECT_EQ(wheel.IsIdle(), 1);
    EXPECT_EQ(Digits(wheel), (std::vector<int32_t>{0, 0, 0, 1, 0}));
}

TEST_F(ScoreWheelTest, WithoutADigitStripScoresCountAndNothingTurns)
{
    // Only the speeds are given, with no strip keys, so the load fails; the score must still add
    // up to 12345 + 5 = 12350.
    m_Settings.Add(std::string("[main_wnd]\n") + kSpeeds);
    CScoreWheel wheel;
    EXPECT_EQ(wheel.Load(), ERR_FAILED);
    EXPECT_EQ(wheel.SetScore(12345), S_OK);
    EXPECT_EQ(wheel.GetScore(), 12345);
    EXPECT_EQ(wheel.m_Wheels[4].m_nOldTurns, 0);
    wheel.AddPoints(5);
    wheel.Draw(&m_Target);
    EXPECT_EQ(wheel.GetScore(), 12350);
    EXPECT_EQ(Digits(wheel), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

TEST_F(ScoreWheelTest, StateRoundTripsThroughASection)
{
    CScoreWheel wheel;
    LoadWheel(wheel);
    wheel.SetScore(4321);
    wheel.AddPoints(9); // saved mid-roll: the targets are kept, not the positions
    wheel.Draw(&m_Target);

    CIniStore store;
    int32_t file = store.NewFile(TRUE);
    CIniSection* section = store.GetSection(store.AddSection(file, "wheel_box", 0));
    ASSERT_NE(section, nullptr);
    wheel.SaveState(section);
    // The target counts on across turns instead of starting again at each ten, so it is the whole
    // score, 4321 + 9, times 20 px. The default of -1 would show a key that was not written.
    EXPECT_DOUBLE_EQ(section->GetDouble("digit 4 tgt", -1), 4330 * 20.0);
    // One frame has been drawn, so the units stand at 4322, which is 432 full turns. The turn to
    // 433 is still ahead.
    EXPECT_EQ(section->GetInt("digit 4 oldturns", -1), 432);
    EXPECT_EQ(section->GetInt("player_score", -1), 4330);

    CScoreWheel restored;
    LoadWheel(restored);
    ASSERT_EQ(restored.LoadState(section), S_OK);
    EXPECT_EQ(restored.GetScore(), 4330);
    EXPECT_EQ(restored.IsIdle(), 1);
    for (int32_t i = 0; i < CScoreWheel::WHEEL_COUNT; ++i)
    {
        // The restored wheel stands where the saved one was heading, so loading shows no roll,
        // while the count of turns is taken over as it was saved.
        EXPECT_DOUBLE_EQ(restored.m_Wheels[i].m_dPos, wheel.m_Wheels[i].m_dTarget);
        EXPECT_EQ(restored.m_Wheels[i].m_nOldTurns, wheel.m_Wheels[i].m_nOldTurns);
    }
    // A missing section is refused and leaves the score as it was.
    EXPECT_EQ(restored.LoadState(nullptr), ERR_FAILED);
    EXPECT_EQ(restored.GetScore(), 4330);
}

TEST_F(ScoreWheelTest, AWheelPastTheStripEndShowsTheStripStartBelow)
{
    m_Settings.Add("[main_wnd]\nwheelBoxSpt=3001\nwheelBoxMask=3002\nwheelBoxX=40\nwheelBoxY=40\n"
                   "digitsSpt=3005\ndigitsMask=3006\n"
                   "digit1Rect=0 0 1 3\ndigit2Rect=2 0 3 3\ndigit3Rect=4 0 5 3\ndigit4Rect=6 0 7 3\n"
                   "digit5Rect=8 0 10 3\nWHSpeedCoeff=1\nSpeedMultiply=1\nNextDigitSpeedCoeff=2\n");
    CScoreWheel wheel;
    ASSERT_EQ(wheel.Load(), S_OK);
    // The windows are 3 px high, but a digit is a tenth of the 20-row strip, so each window shows
    // one digit and the first row of what follows it.
    ASSERT_EQ(wheel.m_nDigitHeight, 2);
    wheel.SetScore(9); // the units wheel at row 18: two rows of 9, then row 0 of the strip
    // A colour none of the pictures has, so a pixel that was not painted can be told from a black
    // 0.
    const COLORREF background = Kit565ToColor(0x1234);
    m_Target.Clear(background);
    wheel.Draw(&m_Target);
    CPixelReader px(m_Target);
    const COLORREF nine = Kit565ToColor(0x4208), zero = Kit565ToColor(0x0000);
    // Columns 8 and 9 are the units window, digit5Rect.
    for (int x = 8; x < 10; ++x)
    {
        EXPECT_TRUE(px.Is(x, 0, nine));
        EXPECT_TRUE(px.Is(x, 1, nine));
        EXPECT_TRUE(px.Is(x, 2, zero));
    }
    // The other wheels show 0, with the top of the 1 below it.
    EXPECT_TRUE(px.All({0, 0, 1, 2}, zero));
    // Row 2 of the strip is the first white row of the 1.
    EXPECT_TRUE(px.Is(0, 2, Kit565ToColor(0xFFFF)));
    // Column 1 lies between the first two windows. The strip is 2 px wide and the first window 1
    // px, so this also shows that drawing is cut off at the window's edge.
    EXPECT_TRUE(px.All({1, 0, 2, 3}, background));
    EXPECT_TRUE(px.All({40, 40, 43, 42}, Kit565ToColor(0xF800))); // the counter's box
}
} // namespace

// The small field of the game tests: a store of three colours (R, G, Y), three trace bonuses, a bomb
// and a chameleon, all 30 x 30 pixels, with rows 26 pixels apart and shifted by 15; the decor and the
// particles of a 240 x 320 screen; a fake crossbow, a sound recorder and an off-screen target.
//
// With the default 7 columns the grid is 225 pixels wide and centred at x 7, its top at y 0, so the cell
// (column c, row r) stands at (7 + 30c + (r even ? 15 : 0), 26r). The rope line is y 280.
#pragma once

#include "game/CBubbleField.h"
#include "tests/game/CFakeGun.h"
#include "tests/game/FieldGrid.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CSoundRecorder.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

class FieldFixture : public ::testing::Test
{
protected:
    // Picture ids of the test archive.
    enum : DWORD
    {
        ID_KIND = 2000, // + kind 1..8: the kind's picture, one solid colour
        ID_MASK = 2010, // a white 30 x 30 mask
        ID_DEAD = 2011, // the burst, three frames (white, grey, dark grey)
        ID_DEAD_MASK = 2012,
        ID_FLASH = 2013, // two frames, with ID_FLASH_MASK
        ID_FLASH_MASK = 2014,
        ID_LEFT_TREE = 2020, // decor pictures; + 10 their masks
        ID_RIGHT_TREE = 2021,
        ID_BRANCHES = 2022,
        ID_ROPE = 2023,
        ID_LEFT_BRANCHES = 2024,
        ID_RIGHT_BRANCHES = 2025,
        ID_BACKGROUND = 2040,
        ID_PARTICLE = 2050, // 4 x 4, four frames
        ID_PARTICLE_MASK = 2051,
        ID_WAVE = 2052, // 6 x 2
        ID_WAVE_MASK = 2053,
    };
    // The kinds of the store.
    enum : int32_t
    {
        R = 1,
        G = 2,
        Y = 3,
        BONUS_R = 4,
        BONUS_G = 5,
        BONUS_Y = 6,
        BOMB = 7,
        CHAMELEON = 8,
    };
    static constexpr RECT SCREEN = {0, 0, 240, 320};
    static constexpr int32_t ROPE_Y = 280;

    FieldFixture();

    // Keys placed first in a section of the layout (the first entry of a key wins), so a test changes
    // what it needs before InitField.
    void Override(const std::string& section, const std::string& keys) { m_Overrides[section] += keys; }
    // The whole layout text with the overrides.
    std::string LayoutText() const;
    // Installs the archive and the layout (once), then lays out the field and links the fake gun.
    HRESULT InitField(int32_t rows = 8, int32_t cols = 7, const char* store = nullptr);
    // A shot of the kind at (x, y) flying with (dx, dy), as the crossbow fires it.
    CBubble Shot(int32_t kind, double x, double y, double dx, double dy) const;
    // Cell (col, row) as the geometry above gives it.
    static RECT ExpectedCell(int32_t row, int32_t col);

    CTestArchive m_Archive;
    CTestSettings m_Settings;
    std::map<std::string, std::string> m_Overrides;
    bool m_bInstalled = false;
    CFakeGun m_Gun;
    CSoundRecorder m_Sounds;
    CMemoryBackBuffer m_Target{240, 320};
    CBubbleField m_Field;
};

/*
 * Supplies a complete set of game content for a small field, made of solid-colour pictures and a
 * generated layout text. The constructor only fills the archive; the first InitField installs it
 * together with the text from LayoutText, and the field then loads itself from both. The picture
 * numbers in the layout text are plain digits and must agree with the ids the constructor
 * registers. An override made after the first InitField no longer reaches the settings.
 */
#include "tests/game/FieldFixture.h"

#include <sstream>
#include <vector>

namespace
{
// Section name, then its keys.
const std::vector<std::pair<std::string, std::string>> kLayout = {
    {"BubblesStdStore", "bubCount=8\n1=bub1\n2=bub2\n3=bub3\n4=bub4\n5=bub5\n6=bub6\n7=bub7\n8=bub8\n"
                        "rowsXoffset=15\nrowsYoffset=26\n"
                        "ScorePerDeadBubbleClassic=10\nScorePefFallingBubbleClassic=20\n"
                        "ScorePerDeadBubblePuzzle=15\nScorePefFallingBubblePuzzle=30\n"},
    {"main_wnd",
     "leftTreeSpt=2020\nleftTreeMask=2030\nrightTreeSpt=2021\nrightTreeMask=2031\n"
     "branchesSpt=2022\nbranchesMask=2032\nropeSpt=2023\nropeMask=2033\n"
     "leftBranchesSpt=2024\nleftBranchesMask=2034\nrightBranchesSpt=2025\nrightBranchesMask=2035\n"
     "background=2040\n"
     "leftTreeBubOffset=0\nleftBranchesXOffset=0\nleftBranchesYOffset=30\n"
     "rightTreeBubOffset=0\nrightBranchesXOffset=-20\nrightBranchesYOffset=30\nropeY=280\n"
     "bubFlashFrequency=100\nbubFlashQuantity=0\nbubStarsFrequency=100\nbubStarsQuantity=0\n"
     "ParticlesQuantity=3\nParticlesInitialDX=1\nParticlesInitialDY=-3\n"
     "ParticlesRandomDX=3\nParticlesRandomDY=2\nParticlesBaseDX=0\nParticlesBaseDY=0\n"
     "bubFallingAccel=0.5\n"},
    {"particle", "ParticleSpt=2050\nParticleMask=2051\nWaveSpt=2052\nWaveMask=2053\n"
                 "particleDYOffset=0.5\nparticleDXOffset=0\nwaveDYOffset=0\nwaveDXOffset=0\n"
                 "waveInitDX=2\nwaveInitDY=0\n"},
    {"dead", "SpriteEbm=2011\nMaskEbm=2012\nAnimSpeed=0\nAnimStop=1\n"},
    {"flash", "SpriteEbm=2013\nMaskEbm=2014\nAnimSpeed=0\nAnimStop=1\n"},
};

// Each kind: res_type, bub_type, index and its pictures.
std::string KindSection(int32_t kind)
{
    // The same split as the fixture's kind enum and the colour list in the constructor, so all
    // three change together: kind 5, for example, is a bonus.
    int32_t type = kind <= 3   ? BUBTYPE_PLAIN
                   : kind <= 6 ? BUBTYPE_BONUS
                   : kind == 7 ? BUBTYPE_BOMB
                               : BUBTYPE_CHAMELEON;
    std::ostringstream out;
    // The on-field picture is named through a section of its own, spr1 to spr8, which LayoutText
    // adds; the burst and the overlays share one section for all kinds.
    out << "res_type=bubble\nbub_type=" << type << "\nbub_state=0\nindex=" << kind << "\nBubOnField=spr"
        << kind << "\nBubDead=dead\nBubFlash=flash\nBubStars=flash\n";
    return out.str();
}
} // namespace

FieldFixture::FieldFixture()
{
    // R, G, Y, then the bonuses cyan, blue, grey, the bomb dark grey, the chameleon white.
    const WORD colours[8] = {0xF800, 0x07E0, 0xFFE0, 0x07FF, 0x001F, 0x8410, 0x4208, 0xFFFF};
    // Kinds count from 1 and the colours from 0: kind 1 takes 0xF800 under id 2001.
    for (int32_t k = 1; k <= 8; ++k)
        m_Archive.AddSolidStrip(ID_KIND + k, 30, 30, {colours[k - 1]});
    m_Archive.AddSolidMask(ID_MASK, 30, 30, {255});
    // Each mask strip is given as many frames as its picture, here three.
    m_Archive.AddSolidStrip(ID_DEAD, 30, 30, {0xFFFF, 0x8410, 0x4208});
    m_Archive.AddSolidMask(ID_DEAD_MASK, 30, 30, {255, 255, 255});
    m_Archive.AddSolidStrip(ID_FLASH, 30, 30, {0xFFFF, 0xFFE0});
    m_Archive.AddSolidMask(ID_FLASH_MASK, 30, 30, {255, 255});
    struct SDecorPicture
    {
        DWORD id;
        int w, h;
        WORD colour;
    };
    // Trees green, branches white, rope yellow, side branches cyan, on a black background.
    const SDecorPicture decor[] = {{ID_LEFT_TREE, 6, 60, 0x07E0},      {ID_RIGHT_TREE, 6, 60, 0x07E0},
                                   {ID_BRANCHES, 240, 26, 0xFFFF},     {ID_ROPE, 225, 4, 0xFFE0},
                                   {ID_LEFT_BRANCHES, 20, 10, 0x07FF}, {ID_RIGHT_BRANCHES, 20, 10, 0x07FF}};
    for (const SDecorPicture& d : decor)
    {
        m_Archive.AddSolidStrip(d.id, d.w, d.h, {d.colour});
        // The layout text relies on this step of 10: picture 2020 has its mask at 2030.
        m_Archive.AddSolidMask(d.id + 10, d.w, d.h, {255});
    }
    m_Archive.AddSolidStrip(ID_BACKGROUND, 240, 320, {0x0000});
    m_Archive.AddSolidStrip(ID_PARTICLE, 4, 4, {0x001F, 0x001F, 0x001F, 0x001F});
    m_Archive.AddSolidMask(ID_PARTICLE_MASK, 4, 4, {255, 255, 255, 255});
    m_Archive.AddSolidStrip(ID_WAVE, 6, 2, {0xFFFF});
    m_Archive.AddSolidMask(ID_WAVE_MASK, 6, 2, {255});
}

std::string FieldFixture::LayoutText() const
{
    std::vector<std::pair<std::string, std::string>> sections = kLayout;
    for (int32_t k = 1; k <= 8; ++k)
    {
        sections.push_back({"bub" + std::to_string(k), KindSection(k)});
        // For kind 2 this gives SpriteEbm=2002 and MaskEbm=2010, the one mask all kinds share.
        sections.push_back({"spr" + std::to_string(k), "SpriteEbm=" + std::to_string(ID_KIND + k) +
                                                           "\nMaskEbm=" + std::to_string(ID_MASK) + "\n"});
    }
    for (const auto& [name, keys] : m_Overrides)
    {
        bool known = false;
        // An overridden section the layout lacks is added empty, since the loop below writes out
        // only listed sections and would drop its keys.
        for (const auto& s : sections)
            known = known || s.first == name;
        if (!known)
            sections.push_back({name, ""});
    }
    std::string text;
    for (const auto& [name, keys] : sections)
    {
        auto extra = m_Overrides.find(name);
        // The override is joined directly to the section's own keys, so its text must end with a
        // line break or its last key would run into the first one here.
        text += "[" + name + "]\n" + (extra != m_Overrides.end() ? extra->second : "") + keys;
    }
    return text;
}

HRESULT FieldFixture::InitField(int32_t rows, int32_t cols, const char* store)
{
    // Later calls lay out the field again from the content already installed.
    if (!m_bInstalled)
    {
        m_Archive.Install();
        m_Settings.Add(LayoutText());
        m_bInstalled = true;
    }
    HRESULT hr = m_Field.Init(SCREEN, rows, cols, store);
    m_Field.SetGun(&m_Gun);
    return hr;
}

CBubble FieldFixture::Shot(int32_t kind, double x, double y, double dx, double dy) const
{
    // The store is filled by Init, so InitField must have succeeded before a shot is made.
    CBubble shot(m_Field.m_Store[kind]);
    shot.m_nPhizBubIdx = kind;
    shot.m_curBubState = BUBSTATE_FIELD;
    shot.MoveTo(x, y);
    shot.SetDX(dx);
    shot.SetDY(dy);
    return shot;
}

RECT FieldFixture::ExpectedCell(int32_t row, int32_t col)
{
    // Row 2, column 2 gives left 7 + 60 + 15 = 82 and top 52. Worked out without asking the field,
    // and valid only for 7 columns and the default row offsets.
    LONG left = 7 + 30 * col + (row % 2 == 0 ? 15 : 0), top = 26 * row;
    return RECT{left, top, left + 30, top + 30};
}

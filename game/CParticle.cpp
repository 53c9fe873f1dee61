/*
 * Runs one splash particle that flies until it meets the water line, then turns into a wave on the
 * surface and ends once it is wholly outside the left or right bound. Load fills the pictures,
 * their sizes and the motion numbers, and has to come before positioning, because the rectangles
 * take their width and height from it. Update then advances the phase and the motion, while Draw
 * shows the picture of the current phase and advances its animation. Both phases share one
 * position and one speed, so these are set anew when the wave starts.
 */
#include "game/CParticle.h"

#include "core/settings/CIniSection.h"
#include "core/settings/SettingsStores.h"
#include "game/BoxMotion.h"
#include "game/SpritePair.h"

#include <string>

namespace
{
// A picture of the section into the sprite: ERR_FAILED when the id gives no resource or it does not
// load, E_OUTOFMEMORY when it cannot be made for lack of memory.
HRESULT LoadPicture(const CIniSection* section, const char* key, CSprite* sprite)
{
    return LoadSpriteResource(sprite, section->GetDword(key, 0));
}

RECT SizedAtOrigin(const CSprite& sprite)
{
    SIZE size = sprite.GetSize();
    return RECT{0, 0, size.cx, size.cy};
}

// The prefix selects the keys, so "Wave" reads "WaveAnimSpeed". Image and mask get the same values
// to keep their frames in step; a missing key counts as 0 or false.
void Animate(const CIniSection* section, const char* prefix, CSprite* image, CSprite* mask)
{
    std::string p(prefix);
    int32_t autoRun = section->GetBool((p + "AnimAuto").c_str(), false) ? 1 : 0;
    int32_t speed = section->GetInt((p + "AnimSpeed").c_str(), 0);
    int32_t step = section->GetInt((p + "AnimStep").c_str(), 0);
    int32_t stop = section->GetBool((p + "AnimEnd").c_str(), false) ? 1 : 0;
    image->SetAnimation(autoRun, speed, step, stop, 0);
    mask->SetAnimation(autoRun, speed, step, stop, 0);
}
} // namespace

CParticle::CParticle(const CParticle* other)
{
    // A null source leaves the members as default construction made them.
    if (other)
        *this = *other;
}

HRESULT CParticle::Load()
{
    const CIniSection* section = g_GuiSettings.FindSection("particle");
    if (!section)
        return ERR_FAILED;
    HRESULT hr = LoadPicture(section, "ParticleSpt", &m_Particle);
    if (SUCCEEDED(hr))
        hr = LoadPicture(section, "ParticleMask", &m_ParticleMask);
    if (FAILED(hr))
        return hr;
    // The size is taken only after both image and mask have loaded; a failure returns earlier and
    // keeps whatever was loaded before it.
    m_rcParticle = SizedAtOrigin(m_Particle);
    hr = LoadPicture(section, "WaveSpt", &m_Wave);
    if (SUCCEEDED(hr))
        hr = LoadPicture(section, "WaveMask", &m_WaveMask);
    if (FAILED(hr))
        return hr;
    m_rcWave = SizedAtOrigin(m_Wave);
    Animate(section, "Particle", &m_Particle, &m_ParticleMask);
    Animate(section, "Wave", &m_Wave, &m_WaveMask);
    m_dParticleDYOffset = section->GetDouble("particleDYOffset", 0);
    m_dParticleDXOffset = section->GetDouble("particleDXOffset", 0);
    m_dWaveDYOffset = section->GetDouble("waveDYOffset", 0);
    m_dWaveDXOffset = section->GetDouble("waveDXOffset", 0);
    m_dWaveInitDX = section->GetDouble("waveInitDX", 0);
    m_dWaveInitDY = section->GetDouble("waveInitDY", 0);
    return S_OK;
}

bool CParticle::OutsideBounds() const
{
    const RECT& rc = CurrentRect();
    // Touching a bound still counts as inside: with a left bound of 10, a right edge of 10 stays
    // and 9 is out.
    return rc.right < m_nLeftBound || m_nRightBound < rc.left;
}

void CParticle::Update()
{
    if (m_nPhase == PARTICLE_FLYING)
    {
        if (OutsideBounds())
            SetPhase(PARTICLE_DONE);
        else if (HasReachedWater())
        {
            SetPhase(PARTICLE_WAVE);
            LONG w = m_rcWave.right - m_rcWave.left, h = m_rcWave.bottom - m_rcWave.top;
            // The wave starts at the particle's left edge with its top on the water line. A 16 by
            // 8 wave, a particle at left 40 and a water line of 200 give 40, 200, 56, 208. It
            // first moves on the next Update.
            m_rcWave = RECT{m_rcParticle.left, m_nWaterLine, m_rcParticle.left + w, m_nWaterLine + h};
            m_dX = (double)m_rcWave.left;
            m_dY = (double)m_nWaterLine;
            m_dDX = m_dWaveInitDX;
            m_dDY = m_dWaveInitDY;
        }
        else
        {
            // The speed changes before the move, so a vertical speed of 1.0 with an offset of 0.5
            // enters this step as 1.5.
            m_dDY += m_dParticleDYOffset;
            m_dDX += m_dParticleDXOffset;
            Move(MOVE_BOX);
        }
    }
    else if (m_nPhase == PARTICLE_WAVE)
    {
        if (OutsideBounds())
            SetPhase(PARTICLE_DONE);
        else
        {
            m_dDY += m_dWaveDYOffset;
            m_dDX += m_dWaveDXOffset;
            Move(MOVE_BOX);
        }
    }
}

void CParticle::Move(const RECT& box)
{
    RECT& rc = CurrentRect();
    LONG w = rc.right - rc.left, h = rc.bottom - rc.top;
    StepInBox(&m_dX, &m_dY, &m_dDX, &m_dDY, (double)w, (double)h, box, true);
    // Only the rectangle is rounded; the position keeps its fraction, so slow speeds add up over
    // several calls.
    LONG left = RoundToPixel(m_dX), top = RoundToPixel(m_dY);
    rc = RECT{left, top, left + w, top + h};
}

void CParticle::Draw(CKitSurface* target)
{
    if (!target || m_nPhase == PARTICLE_DONE)
        return;
    bool wave = m_nPhase == PARTICLE_WAVE;
    m_bWaveRect = wave;
    CSprite& image = wave ? m_Wave : m_Particle;
    CSprite& mask = wave ? m_WaveMask : m_ParticleMask;
    const RECT& rc = wave ? m_rcWave : m_rcParticle;
    if (image.GetFrameCount() <= 0)
        return;
    if (mask.GetFrameCount() > 0)
    {
        // Animation advances per drawn frame, not per Update, and the mask ticks along with the
        // image.
        image.Tick();
        mask.Tick();
        image.DrawMasked(target, -1, rc.left, rc.top, nullptr, mask.GetFrameSurface(), nullptr);
    }
    else
    {
        image.Tick();
        image.Draw(target, -1, rc.left, rc.top, nullptr, 0);
    }
}

bool CParticle::HasReachedWater() const
{
    return m_nPhase == PARTICLE_FLYING && CurrentRect().bottom >= m_nWaterLine;
}

void CParticle::SetPhase(int32_t phase)
{
    // PARTICLE_DONE leaves m_bWaveRect as it was.
    m_nPhase = phase;
    if (phase == PARTICLE_FLYING)
        m_bWaveRect = FALSE;
    else if (phase == PARTICLE_WAVE)
        m_bWaveRect = TRUE;
}

void CParticle::SetPosition(int32_t x, int32_t y)
{
    m_dX = (double)x;
    m_dY = (double)y;
    RECT& rc = CurrentRect();
    // The new rectangle is built from the old one before the assignment, which preserves the size.
    rc = RECT{x, y, x + (rc.right - rc.left), y + (rc.bottom - rc.top)};
}

void CParticle::SetFrame(int32_t frame)
{
    // An out-of-range frame, or an image or mask without frames, changes neither sprite.
    if (m_Particle.GetFrameCount() > 0 && m_ParticleMask.GetFrameCount() > 0 && frame >= 0 &&
        frame < m_Particle.GetFrameCount())
    {
        m_Particle.SetFrame(frame);
        m_ParticleMask.SetFrame(frame);
    }
}

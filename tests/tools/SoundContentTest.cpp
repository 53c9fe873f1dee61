/*
 * Checks the generated sounds in two ways. The first tests measure the samples: level, length,
 * brightness, envelope, pitch movement and the loop seam, and they compare the music scores with
 * tempo and scale rules. They share one set of assets that is made on first use. The SoundArchive
 * tests then pack the sounds into an archive, read its descriptor and settings, and load the
 * sounds through the game's own classes, once from memory and once from the output of the mksound
 * tool. Those classes find the archive, the speaker and the settings through globals, which must
 * be set before loading and are reset after each test.
 */
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniStore.h"
#include "core/sound/CGameMusic.h"
#include "core/sound/CGameSound.h"
#include "core/sound/CSoundManager.h"
#include "platform/hss/hssSpeaker.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CSoundContent.h"
#include "tools/lib/CSoundMusic.h"
#include "tools/lib/CSoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <set>
#include <sys/wait.h>

namespace
{
constexpr double RATE = CSoundSynth::RATE;
constexpr int PEAK_LIMIT = 23197; // -3 dBFS

// Root mean square of the samples in [from, to). The caller keeps to within the size; an empty
// range gives 0 instead of a division by zero.
double Rms(const std::vector<int16_t>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += (double)s[i] * s[i];
    return to > from ? std::sqrt(sum / (double)(to - from)) : 0;
}

int Peak(const std::vector<int16_t>& s)
{
    int peak = 0;
    // Widening to int first makes the magnitude of -32768 come out as 32768, which does not fit in
    // 16 bits.
    for (int16_t v : s)
        peak = std::max(peak, std::abs((int)v));
    return peak;
}

// The largest jump between neighbouring samples, used as the measure of what counts as a normal
// step when the loop seam is checked.
int MaxStep(const std::vector<int16_t>& s)
{
    int step = 0;
    for (size_t i = 1; i < s.size(); ++i)
        step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

double Seconds(const SSoundAsset& a)
{
    return (double)a.samples.size() / RATE;
}

// In-place radix-2 transform; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Puts the elements into bit-reversed order, which the in-place passes below need. j counts
    // upwards with its bits mirrored, so for n = 8 index 1 is paired with 4 and 3 with 6. The test
    // i < j swaps each pair once; without it the second visit would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into transforms of length len, starting with pairs. Each
    // result is written over its two inputs, which is why u and v are read before either is
    // stored.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        std::complex<double> step = std::polar(1.0, -2 * M_PI / (double)len);
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step)
            {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Power spectrum of samples [from, from + count) under a Hann window, zero-padded to size.
std::vector<double> Power(const std::vector<int16_t>& s, size_t from, size_t count, size_t size)
{
    // The caller must keep count no larger than size. Positions past the end of the sound or past
    // count stay zero.
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < count && from + i < s.size(); ++i)
        a[i] = s[from + i] * (0.5 - 0.5 * std::cos(2 * M_PI * (double)i / (double)count));
    Fft(a);
    // The input is real, so the upper half of the spectrum mirrors the lower and is left out. Bin
    // k stands for k * RATE / size Hz.
    std::vector<double> power(size / 2);
    for (size_t k = 0; k < size / 2; ++k)
        power[k] = std::norm(a[k]);
    return power;
}

// The energy-weighted mean frequency over the whole sound, in Hz.
double SpectralCentroid(const std::vector<int16_t>& s)
{
    const size_t frame = 512;
    double weighted = 0, total = 0;
    // Frames overlap by half, so sound that the window fades out at the edge of one frame lies
    // near the middle of the next. The last frames may run past the end, where Power fills in
    // zeros.
    for (size_t from = 0; from < s.size(); from += frame / 2)
    {
        std::vector<double> power = Power(s, from, frame, frame);
        // Bin 0 is the constant offset. It would add to the total but nothing to the weighted sum,
        // and so pull the mean down.
        for (size_t k = 1; k < power.size(); ++k)
        {
            weighted += power[k] * (double)k * RATE / (double)frame;
            total += power[k];
        }
    }
    return total > 0 ? weighted / total : 0;
}

// Where the energy lies in time, as a fraction of the length (0.5: evenly spread).
double TemporalCentroid(const std::vector<int16_t>& s)
{
    double weighted = 0, total = 0;
    // Energy in the first moments gives a value near 0, energy towards the end a value near 1. A
    // silent or empty sound gives 0.
    for (size_t i = 0; i < s.size(); ++i)
    {
        weighted += (double)i * s[i] * s[i];
        total += (double)s[i] * s[i];
    }
    return total > 0 ? weighted / total / (double)s.size() : 0;
}

// The strongest frequency between 80 Hz and 8 kHz in a window of the sound.
double DominantFrequency(const std::vector<int16_t>& s, double from, double seconds)
{
    // The window is shorter than this and is padded with zeros, which places the bins closer
    // together. At 22050 Hz, 0.1 s is 2205 samples and the bins lie about 2.7 Hz apart.
    const size_t size = 8192;
    std::vector<double> power = Power(s, (size_t)(from * RATE), (size_t)(seconds * RATE), size);
    size_t best = 0;
    // The limits are turned into bin numbers: at 22050 Hz the search runs from bin 29 up to, but
    // not including, bin 2972.
    for (size_t k = (size_t)(80 * size / RATE); k < (size_t)(8000 * size / RATE); ++k)
        best = power[k] > power[best] ? k : best;
    return (double)best * RATE / (double)size;
}

const std::vector<SSoundAsset>& Assets()
{
    // Made once and kept until the program ends, because synthesis is repeated work and the tests
    // hold references and pointers into this vector.
    static const std::vector<SSoundAsset> assets = CSoundContent::MakeAll();
    return assets;
}

const SSoundAsset& Asset(DWORD id)
{
    for (const SSoundAsset& a : Assets())
    {
        if (a.dwId == id)
            return a;
    }
    // An unknown id is recorded as a failure, yet the caller still needs a valid reference, so it
    // gets an empty asset that outlives the call.
    static const SSoundAsset none{};
    ADD_FAILURE() << "no sound " << id;
    return none;
}

std::vector<const SSoundAsset*> Effects()
{
    // The pointers refer to the shared vector from Assets, so no samples are copied.
    std::vector<const SSoundAsset*> effects;
    for (const SSoundAsset& a : Assets())
    {
        if (!a.bMusic)
            effects.push_back(&a);
    }
    return effects;
}
} // namespace

TEST(SoundContent, CoversEveryIdAtSafeLevels)
{
    std::set<DWORD> ids;
    for (const SSoundAsset& a : Assets())
    {
        // The insertion fails for an id that is already there, which catches two sounds with the
        // same id.
        EXPECT_TRUE(ids.insert(a.dwId).second) << a.dwId;
        // At or below -3 dBFS (so never clipped), and well above silence.
        EXPECT_LE(Peak(a.samples), PEAK_LIMIT) << a.strName;
        // An eighth of the limit is a peak of 2899; the mean level below is checked as well,
        // because one loud sample could pass this alone.
        EXPECT_GE(Peak(a.samples), PEAK_LIMIT / 8) << a.strName;
        EXPECT_GT(Rms(a.samples, 0, a.samples.size()), 600.0) << a.strName;
    }
    // Relies on the ids between these two being consecutive: each number in the range has to have
    // a sound.
    for (DWORD id = SND_GROUP_POPPED; id <= SND_BOMB; ++id)
        EXPECT_TRUE(ids.count(id)) << id;
    for (DWORD id : {(DWORD)SND_MUSIC_GAME, (DWORD)SND_MUSIC_MENU, CSoundContent::ID_CROSSBOW_SHOT,
                     CSoundContent::ID_KEY_CLICK, CSoundContent::ID_MESSAGE_SHOW})
        EXPECT_TRUE(ids.count(id)) << id;
    // The descriptor must be the archive's smallest id.
    EXPECT_LT(CSoundContent::ID_DESCRIPTOR, *ids.begin());
    EXPECT_LT(CSoundContent::ID_DESCRIPTOR, CSoundContent::ID_SETTINGS);
}

TEST(SoundContent, EffectsAreShortAndFadeInAndOut)
{
    // These three may last up to 2 seconds; the other effects must stay below half a second.
    const std::set<DWORD> longer = {SND_CEILING_DOWN, SND_YOU_WIN, SND_YOU_LOSE};
    for (const SSoundAsset* a : Effects())
    {
        const std::vector<int16_t>& s = a->samples;
        EXPECT_LT(Seconds(*a), longer.count(a->dwId) ? 2.0 : 0.5) << a->strName;
        // No click at either end: it starts and ends at silence and its last 5 ms are faint.
        EXPECT_LE(std::abs(s.front()), 16) << a->strName;
        EXPECT_LE(std::abs(s.back()), 16) << a->strName;
        // A two-hundredth of the rate is 5 ms, or 110 samples at 22050 Hz. The limit is relative
        // to the sound's own peak, so a quiet effect is held to the same fade as a loud one.
        const size_t tail = (size_t)RATE / 200;
        EXPECT_LT(Rms(s, s.size() - tail, s.size()), Peak(s) * 0.05) << a->strName;
    }
}

TEST(SoundContent, NoTwoEffectsSoundAlike)
{
    // Each pair differs by a clear step in brightness, length or the shape of its envelope.
    struct SFeatures
    {
        const SSoundAsset* asset;
        double centroid, seconds, shape;
    };
    std::vector<SFeatures> features;
    for (const SSoundAsset* a : Effects())
        features.push_back({a, SpectralCentroid(a->samples), Seconds(*a), TemporalCentroid(a->samples)});
    // Compares each pair once, and one clear difference is enough.
    for (size_t i = 0; i < features.size(); ++i)
    {
        for (size_t j = i + 1; j < features.size(); ++j)
        {
            const SFeatures &a = features[i], &b = features[j];
            // The logarithm makes the test depend on the ratio alone and not on which sound comes
            // first. Centroids of 1000 and 1300 Hz differ enough, as do 1300 and 1000, while 1000
            // and 1200 Hz do not. Length works the same way with a factor of 1.3.
            bool brightness = std::fabs(std::log(a.centroid / b.centroid)) > std::log(1.25);
            bool length = std::fabs(std::log(a.seconds / b.seconds)) > std::log(1.3);
            // The envelope shape is already a fraction of the length, so it is compared by plain
            // difference.
            bool shape = std::fabs(a.shape - b.shape) > 0.1;
            EXPECT_TRUE(brightness || length || shape)
                << a.asset->strName << " (" << a.centroid << " Hz, " << a.seconds << " s, " << a.shape
                << ") and " << b.asset->strName << " (" << b.centroid << " Hz, " << b.seconds << " s, "
                << b.shape << ")";
        }
    }
}

TEST(SoundContent, EffectsHaveTheirCharacter)
{
    // Low sounds, bright sounds, and the short ticks.
    for (DWORD id : {(DWORD)SND_BOMB, (DWORD)SND_NEW_ROW})
        EXPECT_LT(SpectralCentroid(Asset(id).samples), 500.0) << Asset(id).strName;
    for (DWORD id : {(DWORD)SND_BUBBLE_STUCK, CSoundContent::ID_CROSSBOW_SHOT})
        EXPECT_LT(SpectralCentroid(Asset(id).samples), 1000.0) << Asset(id).strName;
    for (DWORD id : {(DWORD)SND_GROUP_POPPED, (DWORD)SND_STARS, (DWORD)SND_FLASH, (DWORD)SND_BUTTON_CLICK,
                     CSoundContent::ID_KEY_CLICK})
        EXPECT_GT(SpectralCentroid(Asset(id).samples), 1500.0) << Asset(id).strName;
    for (DWORD id : {(DWORD)SND_BUTTON_CLICK, CSoundContent::ID_KEY_CLICK})
        EXPECT_LT(Seconds(Asset(id)), 0.06) << Asset(id).strName;
    EXPECT_GT(Seconds(Asset(SND_CEILING_DOWN)), 0.5);

    // Which way the pitch goes: the strongest frequency early against later.
    struct SGlide
    {
        DWORD id;
        double early, late; // window starts, seconds
        bool rises;
    };
    // The late window has to lie inside the sound, or it would hold silence and no pitch. Changing
    // the length of one of these effects can mean moving its window.
    const SGlide glides[] = {
        {SND_BUBBLE_FELL, 0.02, 0.25, false},
        {SND_YOU_WIN, 0.0, 0.42, true},
        {SND_YOU_LOSE, 0.0, 0.6, false},
        {SND_FLASH, 0.02, 0.25, true},
    };
    for (const SGlide& g : glides)
    {
        const std::vector<int16_t>& s = Asset(g.id).samples;
        double early = DominantFrequency(s, g.early, 0.1), late = DominantFrequency(s, g.late, 0.1);
        // The ratio is turned round for falling sounds, so both directions need a change of more
        // than a fifth: a fall from 600 to 400 Hz gives 1.5 and passes.
        EXPECT_GT(g.rises ? late / early : early / late, 1.2)
            << Asset(g.id).strName << ": " << early << " Hz, then " << late << " Hz";
    }
}

TEST(SoundContent, MusicLoopsWithoutASeam)
{
    for (DWORD id : {(DWORD)SND_MUSIC_MENU, (DWORD)SND_MUSIC_GAME})
    {
        const SSoundAsset& a = Asset(id);
        EXPECT_TRUE(a.bMusic) << a.strName;
        EXPECT_GE(Seconds(a), 30.0) << a.strName;
        EXPECT_LE(Seconds(a), 60.0) << a.strName;
        // The step from the end to the start is like any other step inside the loop, and the sound
        // goes on across the seam instead of fading out and in again.
        const std::vector<int16_t>& s = a.samples;
        // When the loop restarts, the last sample is followed directly by the first. A jump larger
        // than the steps inside the piece would be heard as a click.
        EXPECT_LE(std::abs(s.front() - s.back()), MaxStep(s)) << a.strName;
        const size_t edge = (size_t)RATE / 200;
        const double whole = Rms(s, 0, s.size());
        // A fade at the ends would also pass the step check, so the first and last 5 ms must keep
        // at least a tenth of the overall level.
        EXPECT_GT(Rms(s, s.size() - edge, s.size()), whole / 10) << a.strName;
        EXPECT_GT(Rms(s, 0, edge), whole / 10) << a.strName;
    }
}

TEST(SoundContent, MusicIsPentatonicAtItsTempo)
{
    struct SPiece
    {
        DWORD id;
        SMusicScore score;
        double minBpm, maxBpm;
    };
    const SPiece pieces[] = {
        {SND_MUSIC_MENU, CSoundMusic::MenuScore(), 80, 100},
        {SND_MUSIC_GAME, CSoundMusic::GameScore(), 100, 120},
    };
    for (const SPiece& piece : pieces)
    {
        const SMusicScore& score = piece.score;
        const std::string name = Asset(piece.id).strName;
        EXPECT_GE(score.bpm, piece.minBpm) << name;
        EXPECT_LE(score.bpm, piece.maxBpm) << name;
        // The rendered piece has to be as long as its score, or the loop would drift from the
        // beat. One sample of difference is left for rounding.
        EXPECT_NEAR(score.Seconds() * RATE, (double)Asset(piece.id).samples.size(), 1.0) << name;

        std::set<int> classes;
        for (const SMusicNote& n : score.notes)
        {
            EXPECT_GE(n.beat, 0.0) << name;
            // A note must start inside the piece, though it may sound on past the end; its length
            // is just required to be positive.
            EXPECT_LT(n.beat, score.bars * score.beatsPerBar) << name;
            EXPECT_GT(n.beats, 0.0) << name;
            // Drums have no place in the scale, so they are left out of the pitch checks.
            if (SMusicScore::IsDrum(n.instrument))
                continue;
            EXPECT_GE(n.note, 24) << name;
            EXPECT_LE(n.note, 108) << name;
            // Reduces the note to its place in the octave. Adding 12 keeps the result from 0 to 11
            // even for a negative note, which can get here because the range checks above do not
            // stop the test.
            classes.insert(((n.note % 12) + 12) % 12);
        }
        // Five pitch classes that a major pentatonic scale holds from one of them: 0 2 4 7 9.
        bool pentatonic = false;
        // The root is not given, so each pitch class found is tried as one. For A C D E G the root
        // A gives 0 3 5 7 10, which does not match, but C gives 0 2 4 7 9, which does.
        for (int root : classes)
        {
            std::set<int> steps;
            for (int c : classes)
                steps.insert((c - root + 12) % 12);
            pentatonic = pentatonic || steps == std::set<int>{0, 2, 4, 7, 9};
        }
        EXPECT_TRUE(pentatonic) << name << ": " << classes.size() << " pitch classes";
    }
}

// Holds what the archive tests share: the temporary folder, the reading of the descriptor and the
// reset of the globals.
class SoundArchive : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The tests point these globals at their own local objects, which are gone by now. The
        // reset also runs when an ASSERT ends a test early, and clearing the settings keeps one
        // test's sounds out of the next.
        g_pSpeaker = nullptr;
        g_pResourceManager = nullptr;
        g_SoundSettings.Clear();
    }

    // Reads the archive's descriptor as the game does at start-up and loads the settings images it
    // lists into the "sound" store. The number of images loaded.
    int LoadDescriptor(CResourceArchive* archive, const char* filter)
    {
        // Gives -1 when the descriptor cannot be read or does not match, which keeps that apart
        // from 0, a matching descriptor without a loadable image.
        DWORD minId = 0, maxId = 0;
        void* data = nullptr;
        DWORD size = 0;
        if (!archive->GetIdRange(&minId, &maxId) || !archive->ReadById(minId, &data, &size))
            return -1;
        CIniStore descriptor;
        if (descriptor.LoadFromMemory(data, (int32_t)size, u"mem") < 0)
            return -1;
        int32_t main = descriptor.FindSectionIndex("main");
        const char* filterValue = descriptor.FindValue(main, "filter");
        const char* type = descriptor.FindValue(main, "type");
        // Both values must be present and match regardless of case. The check comes before the
        // loop, so a descriptor for another filter leaves the settings store untouched.
        if (!filterValue || strcasecmp(filterValue, filter) != 0 || !type || strcasecmp(type, "sound") != 0)
            return -1;
        int loaded = 0;
        // The images are listed under the keys "1" up to the value of "count", each giving the id
        // of an image. A missing key reads as 0 and is skipped, not counted as loaded.
        for (int32_t i = 1; i <= descriptor.GetInt(main, "count", 0); ++i)
        {
            DWORD id = descriptor.GetDword(main, std::to_string(i).c_str(), 0);
            void* image = nullptr;
            DWORD imageSize = 0;
            if (id != 0 && archive->ReadById(id, &image, &imageSize) &&
                g_SoundSettings.LoadFromMemory(image, (int32_t)imageSize, u"mem") >= 0)
                ++loaded;
        }
        return loaded;
    }

    CTestDir m_Dir;
};

TEST_F(SoundArchive, TheGameLoadsAndPlaysThePackedSounds)
{
    CArchiveWriter writer;
    ASSERT_EQ(S_OK, CSoundContent::AddToArchive(writer, Assets(), "1.0"));
    std::u16string path = m_Dir.WidePath("sound.arc");
    ASSERT_EQ(S_OK, writer.WriteFile(path.c_str()));

    CResourceManager resources;
    ASSERT_EQ(0, resources.AddArchive(path.c_str()));
    // The settings have to be in the store and both globals set before LoadAll below, which is
    // given neither an archive nor a speaker.
    ASSERT_EQ(1, LoadDescriptor(resources.GetArchive(0), "1.0"));
    g_pResourceManager = &resources;
    hssSpeaker speaker;
    // With manual output nothing plays by itself: sound comes out when the test calls render, so
    // the test can ask for an exact number of frames.
    ASSERT_EQ(0, speaker.open(hssOutput::Manual, 22050, 16, true, 1, 16));
    g_pSpeaker = &speaker;

    CSoundManager manager;
    manager.LoadAll();
    EXPECT_EQ(13u, manager.m_oSounds.size());
    EXPECT_EQ(2u, manager.m_oMusic.size());
    // These three are loaded through their own sections, by name, and not through the manager.
    for (const char* section : {"crossbow_sound", "you_lose_sound", "you_win_sound"})
    {
        CGameSound sound;
        EXPECT_EQ(0, sound.LoadFromSection(section)) << section;
        EXPECT_EQ(64, sound.m_nVolume) << section;
    }
    CGameMusic windowMusic; // the game window's, loaded and never played
    EXPECT_EQ(0, windowMusic.LoadFromSection("mainwnd_music"));
    EXPECT_EQ((DWORD)SND_MUSIC_GAME, windowMusic.m_nResourceId);

    // Every effect is heard and ends; every music is heard and still plays after its length.
    for (const SSoundAsset& a : Assets())
    {
        if (a.dwId == CSoundContent::ID_CROSSBOW_SHOT || a.dwId == CSoundContent::ID_KEY_CLICK ||
            a.dwId == CSoundContent::ID_MESSAGE_SHOW)
            continue;
        int frames = (int)a.samples.size();
        // Two samples per frame, since the speaker is opened in stereo. The 10 extra frames carry
        // the playback past the end of the sound, where an effect must have stopped and music must
        // have started again.
        std::vector<int16_t> out(2 * (size_t)(frames + 10));
        if (a.bMusic)
            EXPECT_EQ(0, manager.PlayMusic(a.dwId, 64, 0)) << a.strName;
        else
            EXPECT_EQ(0, manager.PlaySound(a.dwId, 64, 1)) << a.strName;
        ASSERT_EQ(0, speaker.render(out.data(), frames + 10));
        EXPECT_GT(Rms(out, 0, out.size()), 500.0) << a.strName;
        bool playing =
            a.bMusic ? manager.m_oMusic[a.dwId]->IsPlaying() : manager.m_oSounds[a.dwId]->IsPlaying();
        // Expects music to be still playing and an effect to have ended, so one comparison covers
        // both.
        EXPECT_EQ(a.bMusic, playing) << a.strName;
    }
    // Music does not end by itself, so it is stopped while the speaker and the resources still
    // exist.
    manager.StopCurrentMusic();
}

TEST_F(SoundArchive, ToolWritesTheArchiveAndTheWaveFiles)
{
    const char* bin = std::getenv("FZ_BINARY_DIR");
    ASSERT_NE(nullptr, bin);
    // The quotes hold a path with spaces together in the shell command.
    std::string tool = "'" + std::string(bin) + "/tools/mksound'";
    std::filesystem::create_directories(m_Dir.Path("wav"));
    std::string quiet = " 2>/dev/null";
    int status = std::system((tool + quiet).c_str());
    // system returns a wait status, from which the exit code has to be taken; -1 marks a tool that
    // did not exit normally. Without arguments the tool must report 2.
    EXPECT_EQ(2, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    status = std::system((tool + " --filter 2.5 --wav '" + m_Dir.Path("wav").string() + "' '" +
                          m_Dir.Path("sound.arc").string() + "'" + quiet)
                             .c_str());
    ASSERT_EQ(0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    CResourceManager resources;
    std::u16string path = m_Dir.WidePath("sound.arc");
    ASSERT_EQ(0, resources.AddArchive(path.c_str()));
    // The archive was written for filter 2.5, so a reader that asks for 1.0 must refuse it before
    // the same archive is accepted with the right value.
    EXPECT_EQ(-1, LoadDescriptor(resources.GetArchive(0), "1.0"));
    EXPECT_EQ(1, LoadDescriptor(resources.GetArchive(0), "2.5"));
    hssSound sound;
    // The name of a wave file is made of the sound's id and its name.
    std::u16string wav = m_Dir.WidePath("wav/31001_music_menu.wav");
    EXPECT_EQ(0, sound.load(wav.c_str()));
    // At least 30 seconds, the same lower limit that the loop test sets for music.
    EXPECT_GE(sound.frames(), 30u * 22050);
}

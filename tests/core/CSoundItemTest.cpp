/*
 * Exercises CSoundItem and CSoundBank on sounds packed into two archives. An item finds its data
 * by id, shares it through a counted cache entry and plays on a channel that another item may take
 * over later. The sound and music halves of an item work alike but have separate caches and
 * channels. The bank keeps items under a key and makes one of them play while the others stop. The
 * tests change global pointers and caches, so the order of steps within a test matters.
 */
#include "tests/core/SoundFixture.h"

#include "core/sound/CSoundBank.h"

namespace
{
// Equals decimal 65537, the form in which the bank test's settings section names it.
constexpr DWORD ID_PRESS = 0x10001;
constexpr DWORD ID_OTHER = 0x10002;
constexpr DWORD ID_BAD = 0x10003;
constexpr DWORD ID_FAR = 0x20001; // in the second archive

// The three good sounds have 4, 6 and 5 frames, so a length is enough to tell them apart; ID_BAD
// holds three bytes that are no sound.
class SoundItemTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        AddArchive("first.arc", {{ID_PRESS, Wav(Ramp(4))}, {ID_OTHER, Wav(Ramp(6))}, {ID_BAD, {1, 2, 3}}});
        AddArchive("second.arc", {{ID_FAR, Wav(Ramp(5))}});
        CountReads();
    }
};
} // namespace

TEST_F(SoundItemTest, ItemsOfOneIdShareTheirCachedData)
{
    CSoundItem a, b, c;
    int64_t before = BytesRead();
    ASSERT_EQ(0, a.LoadSound(ID_PRESS, FALSE));
    EXPECT_GT(BytesRead(), before);
    before = BytesRead();
    ASSERT_EQ(0, b.LoadSound(ID_PRESS, FALSE));
    // The second load reads no bytes because it takes the data already cached for this id.
    EXPECT_EQ(before, BytesRead());
    // Both items point at this one entry, and its count of 2 is the number of loaded items using
    // it.
    CResourceCacheEntry* entry = g_SoundDataCache.Lookup(ID_PRESS);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry, a.m_pSoundData);
    EXPECT_EQ(entry, b.m_pSoundData);
    EXPECT_EQ(2, entry->m_nRefCount);

    // Unloaded without release, the entry stays with no users; a third item loads from it.
    a.UnloadSound(FALSE);
    // FALSE drops the use but keeps the entry, so the count falls to 0 while the data stays ready
    // for the next load.
    b.UnloadSound(FALSE);
    EXPECT_EQ(entry, g_SoundDataCache.Lookup(ID_PRESS));
    EXPECT_EQ(0, entry->m_nRefCount);
    EXPECT_EQ(nullptr, a.m_pSound);
    ASSERT_EQ(0, c.LoadSound(ID_PRESS, FALSE));
    EXPECT_EQ(before, BytesRead());
    EXPECT_EQ(1, entry->m_nRefCount);

    // The last user releasing the entry removes it; the id stays, so the item loads again.
    c.UnloadSound(TRUE);
    EXPECT_EQ(nullptr, g_SoundDataCache.Lookup(ID_PRESS));
    EXPECT_EQ(ID_PRESS, c.m_nSoundId);
    // Id 0 stands for the id the item already remembers. The cache entry is gone, so this load has
    // to read from the archive again.
    ASSERT_EQ(0, c.LoadSound(0, FALSE));
    EXPECT_GT(BytesRead(), before);

    // The music half has its own cache.
    ASSERT_EQ(0, a.LoadMusic(ID_PRESS, FALSE));
    EXPECT_NE(nullptr, g_MusicDataCache.Lookup(ID_PRESS));
    a.UnloadMusic(TRUE);
    EXPECT_EQ(nullptr, g_MusicDataCache.Lookup(ID_PRESS));
}

// TRUE as second argument only stores the id; no archive is looked up and no sound is made until a
// later load with id 0.
TEST_F(SoundItemTest, RememberOnlyThenLoad)
{
    CSoundItem item;
    EXPECT_EQ(0, item.LoadSound(ID_OTHER, TRUE));
    EXPECT_EQ(ID_OTHER, item.m_nSoundId);
    EXPECT_EQ(nullptr, item.m_pSound);
    EXPECT_EQ(nullptr, item.m_pSoundArchive);
    EXPECT_EQ(0, item.LoadSound(0, FALSE));
    EXPECT_NE(nullptr, item.m_pSound);
    EXPECT_EQ(0, CSoundItem().LoadSound(0, FALSE)); // no id at all: nothing to do
}

TEST_F(SoundItemTest, ANewIdIsLookedUpInItsOwnArchive)
{
    CSoundItem item;
    ASSERT_EQ(0, item.LoadSound(ID_PRESS, FALSE));
    // The item keeps the archive it loaded from. ID_FAR is only in the second one, so a load that
    // reused the old pointer would fail.
    CResourceArchive* first = item.m_pSoundArchive;
    item.UnloadSound(FALSE);
    ASSERT_EQ(0, item.LoadSound(ID_FAR, FALSE));
    EXPECT_NE(first, item.m_pSoundArchive);
    EXPECT_EQ(5u, item.m_pSound->frames());
}

TEST_F(SoundItemTest, FailuresLeaveNothingBehind)
{
    CSoundItem bad;
    // Data that is found but cannot be used gives ERR_BAD_DATA; an id that no archive holds gives
    // ERR_FAILED.
    EXPECT_EQ(ERR_BAD_DATA, bad.LoadSound(ID_BAD, FALSE));
    EXPECT_EQ(nullptr, bad.m_pSound);
    EXPECT_EQ(nullptr, g_SoundDataCache.Lookup(ID_BAD));
    EXPECT_EQ(ERR_FAILED, bad.PlaySound(1, 30));
    EXPECT_EQ(ERR_FAILED, CSoundItem().LoadSound(0x30000, FALSE)); // no archive holds it

    g_pSoundResources = nullptr;
    CSoundItem orphan;
    EXPECT_EQ(ERR_FAILED, orphan.LoadSound(ID_PRESS, FALSE));
    EXPECT_EQ(ERR_FAILED, orphan.PlaySound(1, 30));
    // Put back before the next item, whose load must succeed so that only the missing speaker can
    // make PlaySound fail.
    g_pSoundResources = &m_Resources;

    CSoundItem silent;
    ASSERT_EQ(0, silent.LoadSound(ID_PRESS, FALSE));
    g_pSoundSpeaker = nullptr;
    EXPECT_EQ(ERR_FAILED, silent.PlaySound(1, 30));
}

TEST_F(SoundItemTest, PlaysOnceAtTheControlsVolumeAndTrustsOnlyItsOwnChannel)
{
    CSoundItem item;
    ASSERT_EQ(0, item.LoadSound(ID_PRESS, FALSE));
    ASSERT_EQ(0, item.PlaySound(1, 32));
    EXPECT_EQ(32, item.GetSoundVolume());
    // Four frames and then a 0 show that a play count of 1 does not repeat; after that the item no
    // longer counts as playing.
    EXPECT_EQ((std::vector<int16_t>{50, 100, 150, 200, 0}), Render(5));
    EXPECT_FALSE(item.IsSoundPlaying());

    // Sixteen looping items fill the sound channels; the item's channel goes to the last of them.
    ASSERT_EQ(0, item.PlaySound(0, 64));
    int32_t channel = item.m_nSoundChannel;
    std::vector<std::unique_ptr<CSoundItem>> others;
    // The item already holds one channel, so fifteen of these take the free ones and the sixteenth
    // has to take over the item's.
    for (int i = 0; i < 16; ++i)
    {
        others.push_back(std::make_unique<CSoundItem>());
        ASSERT_EQ(0, others.back()->LoadSound(ID_OTHER, FALSE));
        ASSERT_EQ(0, others.back()->PlaySound(0, 64));
    }
    EXPECT_EQ(channel, others.back()->m_nSoundChannel);
    // The item notices that its channel now plays something else, reports that it is not playing
    // and resets its channel to -1.
    EXPECT_FALSE(item.IsSoundPlaying());
    EXPECT_EQ(-1, item.m_nSoundChannel);
    // Puts the lost channel number back by hand: StopSound must return 0 without stopping the item
    // that plays there now.
    item.m_nSoundChannel = channel;
    EXPECT_EQ(0, item.StopSound());
    EXPECT_TRUE(others.back()->IsSoundPlaying());

    // The music half plays on the music channel and pauses and resumes there.
    ASSERT_EQ(0, item.LoadMusic(ID_OTHER, FALSE));
    ASSERT_EQ(0, item.PlayMusic(0, 64));
    EXPECT_EQ(0, item.m_nMusicChannel);
    EXPECT_EQ(0, item.PauseMusic());
    EXPECT_FALSE(item.IsMusicPlaying());
    // Playing after a pause goes on in the same music channel instead of taking a new one.
    EXPECT_EQ(0, item.PlayMusic(0, 64));
    EXPECT_EQ(0, item.m_nMusicChannel);
    EXPECT_TRUE(item.IsMusicPlaying());
}

TEST_F(SoundItemTest, BankPlaysOneItemOfAKind)
{
    AddSoundSection("button", {{"soundRCID", "65537"}, {"sound_vol", "20"}});
    CSoundBank bank;
    CSoundItem* press = bank.AddSoundFromSection(1, g_SoundSettings.FindSection("button"), FALSE);
    ASSERT_NE(nullptr, press);
    EXPECT_EQ(ID_PRESS, press->m_nSoundId);
    EXPECT_EQ(20, press->m_nSoundVolume);
    CSoundItem* other = bank.AddSound(2, ID_OTHER, FALSE, 64);
    ASSERT_NE(nullptr, other);
    // A sound that cannot be loaded is not kept, so its key stays unknown to the bank.
    EXPECT_EQ(nullptr, bank.AddSound(3, ID_BAD, FALSE, 64));
    EXPECT_EQ(nullptr, bank.FindSound(3));
    EXPECT_EQ(press, bank.FindSound(1));

    ASSERT_EQ(0, bank.PlaySoundOnly(2, 0, FALSE, FALSE));
    EXPECT_TRUE(other->IsSoundPlaying());
    // The first TRUE asks for the stopped items to be unloaded as well, which the empty sound
    // pointer of the other item confirms.
    ASSERT_EQ(0, bank.PlaySoundOnly(1, 0, TRUE, FALSE));
    EXPECT_TRUE(press->IsSoundPlaying());
    EXPECT_FALSE(other->IsSoundPlaying());
    EXPECT_EQ(nullptr, other->m_pSound); // unloaded, as asked
    EXPECT_EQ(ERR_FAILED, bank.PlaySoundOnly(9, 0, FALSE, FALSE));
    EXPECT_EQ(ERR_FAILED, bank.StopSound(9, FALSE));

    // Key 1 is already used by a sound; music has its own set of keys, so the two do not clash.
    CSoundItem* tune = bank.AddMusic(1, ID_OTHER, FALSE, 64);
    ASSERT_NE(nullptr, tune);
    ASSERT_EQ(0, bank.PlayMusicOnly(1, 0, FALSE, FALSE));
    EXPECT_TRUE(tune->IsMusicPlaying());
    // At a master music volume of 9 or less a playing music is unloaded instead.
    m_Speaker.volumeMusics(9);
    // Returns 0 although nothing plays afterwards, so the result alone does not tell whether music
    // is running.
    EXPECT_EQ(0, bank.PlayMusicOnly(1, 0, FALSE, FALSE));
    EXPECT_FALSE(tune->IsMusicPlaying());
    EXPECT_EQ(nullptr, tune->m_pMusic);
    m_Speaker.volumeMusics(10);
    // At 10 music is allowed again, and the item unloaded above is loaded anew before it plays.
    ASSERT_EQ(0, bank.PlayMusicOnly(1, 0, FALSE, TRUE));
    EXPECT_TRUE(tune->IsMusicPlaying());
    EXPECT_EQ(0, bank.StopMusic(1, TRUE));
    EXPECT_EQ(nullptr, tune->m_pMusic);
}

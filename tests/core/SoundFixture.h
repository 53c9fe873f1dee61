// A manual speaker published as the game's speaker, archives packed in the test, and the "sound"
// settings store, reset after every test.
#pragma once

#include "core/resources/CResourceManager.h"
#include "core/sound/CGameAudio.h"
#include "core/sound/CSoundItem.h"
#include "platform/hss/hssSpeaker.h"
#include "platform/hss/hssWav.h"
#include "platform/system/SysFile.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CArchiveWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

class SoundFixture : public ::testing::Test
{
protected:
    static constexpr int RATE = 22050;
    using Entries = std::vector<std::pair<DWORD, std::vector<BYTE>>>;

    void SetUp() override
    {
        ASSERT_EQ(0, m_Speaker.open(hssOutput::Manual, RATE, 16, false, 1, 16));
        g_pSpeaker = &m_Speaker;
        g_pSoundSpeaker = &m_Speaker;
        g_pResourceManager = &m_Resources;
        g_pSoundResources = &m_Resources;
    }

    void TearDown() override
    {
        g_pSpeaker = nullptr;
        g_pSoundSpeaker = nullptr;
        g_pResourceManager = nullptr;
        g_pSoundResources = nullptr;
        g_SoundSettings.Clear();
        g_SoundDataCache.RemoveAll();
        g_MusicDataCache.RemoveAll();
        SysSetFileOps(nullptr);
    }

    // From now on the bytes read from files are counted (BytesRead), to see when an archive is read.
    void CountReads()
    {
        m_Ops = SysDefaultFileOps();
        m_Ops.pfnRead = [](SYSFILE file, void* buffer, size_t count) {
            int64_t got = SysDefaultFileOps().pfnRead(file, buffer, count);
            if (got > 0)
                s_nBytesRead += got;
            return got;
        };
        SysSetFileOps(&m_Ops);
    }
    static int64_t BytesRead() { return s_nBytesRead; }

    // Packs the entries into an archive and registers it.
    void AddArchive(const std::string& name, const Entries& entries)
    {
        CArchiveWriter writer;
        for (const auto& [id, bytes] : entries)
            ASSERT_EQ(S_OK, writer.AddEntry(id, u"e", u"WAVE", bytes.data(), bytes.size()));
        std::u16string path = m_Dir.WidePath(name);
        ASSERT_EQ(S_OK, writer.WriteFile(path.c_str()));
        ASSERT_GE(m_Resources.AddArchive(path.c_str()), 0);
    }

    // 100, 200, 300, ... : a position in the output tells how far a sample has played.
    static std::vector<int16_t> Ramp(int frames)
    {
        std::vector<int16_t> s;
        for (int i = 0; i < frames; ++i)
            s.push_back((int16_t)(100 * (i + 1)));
        return s;
    }

    static std::vector<BYTE> Wav(const std::vector<int16_t>& samples)
    {
        return hssEncodeWav16(RATE, 1, samples);
    }

    // A section of the "sound" store with the given keys.
    static void AddSoundSection(const char* name,
                                std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        if (g_SoundSettings.m_Files.GetSize() == 0)
        {
            ASSERT_EQ(0, g_SoundSettings.NewFile(FALSE));
        }
        int32_t section = g_SoundSettings.AddSection(0, name, 0);
        ASSERT_GE(section, 0);
        for (const auto& [key, value] : keys)
            g_SoundSettings.SetRaw(section, key, value);
    }

    // The next frames of the (mono) output.
    std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out((size_t)frames);
        EXPECT_EQ(0, m_Speaker.render(out.data(), frames));
        return out;
    }

    CTestDir m_Dir;
    CResourceManager m_Resources;
    hssSpeaker m_Speaker;
    SSysFileOps m_Ops{};
    static inline std::atomic<int64_t> s_nBytesRead{0};
};

/*
 * Decodes a WAV into a local hssPcm and moves it in through Adopt only on success, so a failed
 * load leaves the old data playing.
 */
#include "platform/hss/hssSample.h"

#include "platform/hss/hssSpeaker.h"
#include "platform/system/SysFile.h"

#include <new>

namespace
{
// Larger sound files are refused rather than read whole.
constexpr int64_t MAX_FILE_SIZE = 256ll * 1024 * 1024;
} // namespace

hssSample::~hssSample()
{
    hssSpeaker::ForgetSample(this);
}

int hssSample::Adopt(hssPcm& pcm)
{
    // Channels read the old buffer while mixing, so they must let go before it is replaced.
    hssSpeaker::ForgetSample(this);
    m_Pcm = std::move(pcm);
    return 0;
}

int hssSample::load(const void* data, size_t size, bool copy)
{
    if (!data)
        return E_INVALIDARG;
    hssPcm pcm;
    HRESULT hr = hssDecodeWav(data, size, pcm, copy);
    if (hr != 0)
        return hr;
    return Adopt(pcm);
}

int hssSample::load(const WCHAR* path)
{
    if (!path)
        return E_INVALIDARG;
    std::vector<BYTE> bytes;
    HRESULT hr = SysFileReadAll(path, MAX_FILE_SIZE, bytes);
    if (FAILED(hr))
        return hr;
    hssPcm pcm;
    // The default copy is needed here, as bytes ends with this call.
    hr = hssDecodeWav(bytes.data(), bytes.size(), pcm);
    if (hr != 0)
        return hr;
    return Adopt(pcm);
}

#include "hssSample.h"

#include "hssSpeaker.h"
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
    hssSpeaker::ForgetSample(this);
    m_Pcm = std::move(pcm);
    return 0;
}

int hssSample::load(const void* data, size_t size, bool /*copy*/)
{
    if (!data)
        return E_INVALIDARG;
    hssPcm pcm;
    HRESULT hr = hssDecodeWav(data, size, pcm);
    if (hr != 0)
        return hr;
    return Adopt(pcm);
}

int hssSample::load(const WCHAR* path)
{
    if (!path)
        return E_INVALIDARG;
    SYSFILE file = SysFileOpen(path, SYSFILE_READ);
    if (file == SYSFILE_INVALID)
        return ERR_CANNOT_OPEN;
    int64_t size = SysFileSize(file);
    if (size < 0 || size > MAX_FILE_SIZE)
    {
        SysFileClose(file);
        return size < 0 ? ERR_CANNOT_OPEN : ERR_BAD_DATA;
    }
    std::vector<BYTE> bytes;
    try
    {
        bytes.resize((size_t)size);
    }
    catch (const std::bad_alloc&)
    {
        SysFileClose(file);
        return E_OUTOFMEMORY;
    }
    int64_t got = SysFileRead(file, bytes.data(), bytes.size());
    SysFileClose(file);
    if (got != size)
        return ERR_CANNOT_OPEN;
    hssPcm pcm;
    HRESULT hr = hssDecodeWav(bytes.data(), bytes.size(), pcm);
    if (hr != 0)
        return hr;
    return Adopt(pcm);
}

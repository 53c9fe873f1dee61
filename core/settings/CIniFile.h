// One settings file held by a settings store: where it came from and its image.
#pragma once

#include "core/base/CWString.h"
#include "platform/Types.h"

class CIniFile
{
public:
    CWString m_szPath;        // the path loaded from, the name given with the image, or "newfile.ino"
    BYTE* m_pImage = nullptr; // malloc block owned by the file; null for a file made in the store
    int32_t m_nImageSize = 0;
    // A section added to it could not be made for lack of memory: the file is not what was built.
    bool m_bIncomplete = false;

    CIniFile() = default;
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;
    ~CIniFile();
};

/*
 * Frees a settings file's malloc'd image when the file is destroyed.
 */
#include "core/settings/CIniFile.h"

#include <cstdlib>

CIniFile::~CIniFile()
{
    std::free(m_pImage);
}

/*
 * Defines the shared stores and folder string, constructed during static initialisation.
 */
#include "core/settings/SettingsStores.h"

CIniStore g_GuiSettings;
CIniStore g_AddonSettings;
CIniStore g_SoundSettings;
CWString g_strProgramDir;

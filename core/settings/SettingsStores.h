// The game's three settings stores, filled at start-up from the resource archives by their type, and
// the program folder where the game keeps its own settings files.
#pragma once

#include "core/base/CWString.h"
#include "core/settings/CIniStore.h"

// Layouts and tuning of every window, control and game object (archives of type "gui").
extern CIniStore g_GuiSettings;
// Archives of type "addon".
extern CIniStore g_AddonSettings;
// The sections of the game's sound effects and music (archives of type "sound").
extern CIniStore g_SoundSettings;

// The folder of the game's state files (menu states, saved game, high scores), with its trailing
// separator; filled by the game application at start-up.
extern CWString g_strProgramDir;

/*
 * Builds the list of state file names in UTF-8, adding ".ino" to the table and menu names, which
 * are stored without an extension.
 */
#include "core/app/StateFiles.h"

#include "platform/system/SysText.h"

std::vector<std::string> StateFileNames()
{
    std::vector<std::string> names;
    for (const WCHAR* name : {SAVED_GAME_NAME, PLUGIN_DATA_NAME, SCORE_FILE_NAME})
        names.push_back(SysUtf16ToUtf8(name));
    for (const char* table : {HS_TABLE_CLASSIC, HS_TABLE_PUZZLE})
        names.push_back(std::string(table) + ".ino");
    // A new menu constant must be added here as well, or its file stays out of the list.
    for (const WCHAR* menu : {MENU_MAIN, MENU_NEW_GAME, MENU_CONTINUE, MENU_OPTIONS, MENU_INSTRUCTIONS,
                              MENU_HS_CLASSIC, MENU_HS_PUZZLE, MENU_ADD_HIGH_SCORE, MENU_YOU_LOSE,
                              MENU_YOU_WIN, MENU_PUZZLE_DISPLAY, MENU_GAME, MENU_CLOSE})
        names.push_back(SysUtf16ToUtf8(menu) + ".ino");
    return names;
}

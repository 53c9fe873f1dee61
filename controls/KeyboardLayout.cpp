/*
 * Describes the on-screen keyboard as constant data: five rows of keys, each key with its width
 * and its codes for two layouts in two cases. The row arrays are private to this file and are
 * reached through g_KeyboardRows, which pairs each with its length. A key that types has a
 * character in all four code places, while a command key has 0 in the lower case places and its
 * command code in the upper case ones.
 */
#include "controls/KeyboardLayout.h"

namespace
{
// Virtual keys of the command keys.
constexpr BYTE kVkBack = 0x08;
constexpr BYTE kVkTab = 0x09;
constexpr BYTE kVkCtrl = 0x11;
constexpr BYTE kVkEnter = 0x13;
constexpr BYTE kVkLeft = 0x25;
constexpr BYTE kVkRight = 0x27;

// Width; layout 0 lower and upper case; layout 1 lower and upper case (Windows-1251); reserved.
const KeyDef kRow1[] = {
    {26, {'1', '1', '1', '1'}, 0},     {26, {'2', '2', '2', '2'}, 0}, {26, {'3', '3', '3', '3'}, 0},
    {26, {'4', '4', '4', '4'}, 0},     {26, {'5', '5', '5', '5'}, 0}, {26, {'6', '6', '6', '6'}, 0},
    {28, {'7', '7', '7', '7'}, 0},     {26, {'8', '8', '8', '8'}, 0}, {28, {'9', '9', '9', '9'}, 0},
    {26, {'0', '0', '0', '0'}, 0},     {28, {'-', '-', '-', '-'}, 0}, {26, {'=', '=', '=', '='}, 0},
    {54, {0, kVkBack, 0, kVkBack}, 0},
};
// In layout 1 the upper case letter is the lower case code minus 0x20, as 0xE9 and 0xC9 on the
// first letter key.
const KeyDef kRow2[] = {
    {26, {0, kVkTab, 0, kVkTab}, 0}, {26, {'q', 'Q', 0xE9, 0xC9}, 0}, {26, {'w', 'W', 0xF6, 0xD6}, 0},
    {28, {'e', 'E', 0xF3, 0xD3}, 0}, {26, {'r', 'R', 0xEA, 0xCA}, 0}, {28, {'t', 'T', 0xE5, 0xC5}, 0},
    {26, {'y', 'Y', 0xED, 0xCD}, 0}, {28, {'u', 'U', 0xE3, 0xC3}, 0}, {26, {'i', 'I', 0xF8, 0xD8}, 0},
    {26, {'o', 'O', 0xF9, 0xD9}, 0}, {28, {'p', 'P', 0xE7, 0xC7}, 0}, {26, {'[', '{', 0xF5, 0xD5}, 0},
    {26, {']', '}', 0xFA, 0xDA}, 0},
};
const KeyDef kRow3[] = {
    {54, {0, KBD_CMD_CAPS, 0, KBD_CMD_CAPS}, 0},
    {26, {'a', 'A', 0xF4, 0xD4}, 0},
    {26, {'s', 'S', 0xFB, 0xDB}, 0},
    {26, {'d', 'D', 0xE2, 0xC2}, 0},
    {26, {'f', 'F', 0xE0, 0xC0}, 0},
    {26, {'g', 'G', 0xEF, 0xCF}, 0},
    {28, {'h', 'H', 0xF0, 0xD0}, 0},
    {26, {'j', 'J', 0xEE, 0xCE}, 0},
    {28, {'k', 'K', 0xEB, 0xCB}, 0},
    {26, {'l', 'L', 0xE4, 0xC4}, 0},
    {28, {';', ':', 0xE6, 0xC6}, 0},
    {52, {0, kVkEnter, 0, kVkEnter}, 0},
};
const KeyDef kRow4[] = {
    {48, {0, KBD_CMD_SHIFT, 0, KBD_CMD_SHIFT}, 0},
    {26, {'z', 'Z', 0xFF, 0xDF}, 0},
    {26, {'x', 'X', 0xF7, 0xD7}, 0},
    {28, {'c', 'C', 0xF1, 0xD1}, 0},
    {26, {'v', 'V', 0xEC, 0xCC}, 0},
    {28, {'b', 'B', 0xE8, 0xC8}, 0},
    {26, {'n', 'N', 0xF2, 0xD2}, 0},
    {26, {'m', 'M', 0xFC, 0xDC}, 0},
    {26, {',', '<', 0xE1, 0xC1}, 0},
    {28, {'.', '>', 0xFE, 0xDE}, 0},
    {28, {'/', '?', '/', '?'}, 0},
    {26, {'\'', '"', 0xFD, 0xDD}, 0},
};
// The letter 0xB8 with 0xA8 lies outside the main Windows-1251 letter range, so its cases are 0x10
// apart, not 0x20. The widths here add up to 372, as in the first and third rows.
const KeyDef kRow5[] = {
    {58, {0, kVkCtrl, 0, kVkCtrl}, 0}, {26, {'`', '~', 0xB8, 0xA8}, 0},   {26, {'|', '/', '|', '/'}, 0},
    {182, {' ', ' ', ' ', ' '}, 0},    {40, {0, kVkLeft, 0, kVkLeft}, 0}, {40, {0, kVkRight, 0, kVkRight}, 0},
};
} // namespace

// The lengths are computed, so a key added to a row is counted without further change. A new row
// needs its own entry here and a matching KEYBOARD_ROW_COUNT: a count too large would leave a null
// row at the end.
const KeyboardRowTable g_KeyboardRows[KEYBOARD_ROW_COUNT] = {
    {kRow1, (int32_t)(sizeof(kRow1) / sizeof(kRow1[0]))},
    {kRow2, (int32_t)(sizeof(kRow2) / sizeof(kRow2[0]))},
    {kRow3, (int32_t)(sizeof(kRow3) / sizeof(kRow3[0]))},
    {kRow4, (int32_t)(sizeof(kRow4) / sizeof(kRow4[0]))},
    {kRow5, (int32_t)(sizeof(kRow5) / sizeof(kRow5[0]))},
};

/*
 * Keeps the device state as values under one registry key, with no copy in memory, so each getter
 * reads the registry afresh. Numbers pass through ReadDword and WriteValues as 4 little-endian
 * bytes, texts through ReadText and WriteText as UTF-16LE with a terminator. The getters supply
 * the defaults when a read fails, while the setters create the key when it is missing.
 */
#include "platform/system/SysState.h"
#include "platform/ByteOrder.h"

#include "platform/system/SysRegistry.h"

#include <vector>

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to its source file.
const WCHAR SYS_STATE_KEY[] = u"Fizzlo\\System";

namespace
{
const WCHAR VAL_TASKBAR[] = u"TaskbarShown";
const WCHAR VAL_FULLSCREEN[] = u"FullScreenFlags";
const WCHAR VAL_ORIENTATION[] = u"Orientation";
const WCHAR VAL_OEM[] = u"OemText";
const WCHAR VAL_WIDTH[] = u"ScreenWidth";
const WCHAR VAL_HEIGHT[] = u"ScreenHeight";
const WCHAR VAL_MAJOR[] = u"VersionMajor";
const WCHAR VAL_MINOR[] = u"VersionMinor";
const WCHAR VAL_PLATFORM[] = u"PlatformType";

constexpr LONG DEFAULT_WIDTH = 480;
constexpr LONG DEFAULT_HEIGHT = 640;
constexpr DWORD DEFAULT_MAJOR = 4;
constexpr DWORD DEFAULT_MINOR = 21;
const WCHAR DEFAULT_PLATFORM[] = u"PocketPC";

// Reads a 4-byte value; false when the key or the value is missing or not 4 bytes long.
bool ReadDword(const WCHAR* name, DWORD* value)
{
    HKEY key;
    if (SysRegOpenKey(HKEY_LOCAL_MACHINE, SYS_STATE_KEY, &key) != SYSREG_OK)
        return false;
    BYTE b[4];
    DWORD size = 4;
    // A longer value fails the query because it does not fit into b; a shorter one passes and is
    // caught by the size test.
    bool ok = SysRegQueryValue(key, name, nullptr, b, &size) == SYSREG_OK && size == 4;
    SysRegCloseKey(key);
    if (ok)
        *value = ReadLe32(b);
    return ok;
}

DWORD ReadDwordOr(const WCHAR* name, DWORD fallback)
{
    DWORD v;
    return ReadDword(name, &v) ? v : fallback;
}

bool WriteValues(std::initializer_list<std::pair<const WCHAR*, DWORD>> values)
{
    HKEY key;
    if (SysRegCreateKey(HKEY_LOCAL_MACHINE, SYS_STATE_KEY, &key, nullptr) != SYSREG_OK)
        return false;
    bool ok = true;
    for (const auto& [name, value] : values)
    {
        BYTE b[4];
        WriteLe32(b, value);
        // The write stands left of the && so that it still runs after an earlier one failed.
        // Values already written stay, so false can mean a partial update.
        ok = SysRegSetValue(key, name, REG_DWORD, b, 4) == SYSREG_OK && ok;
    }
    SysRegCloseKey(key);
    return ok;
}
} // namespace

bool SysIsTaskbarShown()
{
    return ReadDwordOr(VAL_TASKBAR, 1) != 0;
}

bool SysSetTaskbarShown(bool shown)
{
    return WriteValues({{VAL_TASKBAR, shown ? 1u : 0u}});
}

// The whole flag word is recorded, but only the two taskbar bits have a further effect. Show wins
// when both are set: 0x03 stores TaskbarShown as 1. With neither, the taskbar value stays as it
// was.
bool SysShellFullScreen(SYSWND window, DWORD flags)
{
    if (!SysWindowExists(window))
        return false;
    if (flags & SHFS_SHOWTASKBAR)
        return WriteValues({{VAL_FULLSCREEN, flags}, {VAL_TASKBAR, 1}});
    if (flags & SHFS_HIDETASKBAR)
        return WriteValues({{VAL_FULLSCREEN, flags}, {VAL_TASKBAR, 0}});
    return WriteValues({{VAL_FULLSCREEN, flags}});
}

DWORD SysGetFullScreenFlags()
{
    return ReadDwordOr(VAL_FULLSCREEN, 0);
}

DWORD SysGetScreenOrientation()
{
    return ReadDwordOr(VAL_ORIENTATION, 0);
}

bool SysSetScreenOrientation(DWORD orientation)
{
    return WriteValues({{VAL_ORIENTATION, orientation}});
}

namespace
{
// Reads a text value; false when the key or the value is missing.
bool ReadText(const WCHAR* name, std::u16string* text)
{
    HKEY key;
    if (SysRegOpenKey(HKEY_LOCAL_MACHINE, SYS_STATE_KEY, &key) != SYSREG_OK)
        return false;
    // The first query gets the size, the second the data. A value that another process lengthens
    // in between no longer fits, and the read fails.
    DWORD size = 0;
    std::vector<BYTE> data;
    bool ok = SysRegQueryValue(key, name, nullptr, nullptr, &size) == SYSREG_OK;
    if (ok)
    {
        data.resize(size);
        ok = SysRegQueryValue(key, name, nullptr, data.data(), &size) == SYSREG_OK;
    }
    SysRegCloseKey(key);
    if (!ok)
        return false;
    text->clear();
    // Stops at the terminator or the end of the data, whichever comes first, and ignores an odd
    // last byte: of 5 bytes, only the units at 0 and 2 are read.
    for (size_t i = 0; i + 1 < size; i += 2)
    {
        char16_t c = (char16_t)ReadLe16(data.data() + i);
        if (c == 0)
            break;
        *text += c;
    }
    return true;
}

bool WriteText(const WCHAR* name, const WCHAR* text)
{
    if (!text)
        return false;
    std::vector<BYTE> data;
    // The terminator is appended before the test ends the loop, so "AB" is stored as 6 bytes and
    // an empty text as 2.
    for (const WCHAR* p = text;; ++p)
    {
        AppendLe16(data, *p);
        if (*p == 0)
            break;
    }
    HKEY key;
    if (SysRegCreateKey(HKEY_LOCAL_MACHINE, SYS_STATE_KEY, &key, nullptr) != SYSREG_OK)
        return false;
    bool ok = SysRegSetValue(key, name, REG_SZ, data.data(), (DWORD)data.size()) == SYSREG_OK;
    SysRegCloseKey(key);
    return ok;
}
} // namespace

bool SysGetOemText(std::u16string* text)
{
    return ReadText(VAL_OEM, text);
}

bool SysSetOemText(const WCHAR* text)
{
    return WriteText(VAL_OEM, text);
}

// Each part falls back separately: a stored major of 5 without a minor reads as 5.21. Either
// pointer may be null.
void SysGetVersion(DWORD* major, DWORD* minor)
{
    if (major)
        *major = ReadDwordOr(VAL_MAJOR, DEFAULT_MAJOR);
    if (minor)
        *minor = ReadDwordOr(VAL_MINOR, DEFAULT_MINOR);
}

bool SysSetVersion(DWORD major, DWORD minor)
{
    return WriteValues({{VAL_MAJOR, major}, {VAL_MINOR, minor}});
}

std::u16string SysGetPlatformType()
{
    std::u16string text;
    // The default replaces only a failed read; a stored empty text is returned as empty.
    return ReadText(VAL_PLATFORM, &text) ? text : std::u16string(DEFAULT_PLATFORM);
}

bool SysSetPlatformType(const WCHAR* text)
{
    return WriteText(VAL_PLATFORM, text);
}

SIZE SysGetScreenSize()
{
    DWORD w, h;
    // Width and height count only as a pair, so one missing or non-positive value gives 480 x 640
    // for both. The cast makes a stored 0xFFFFFFFF count as -1.
    if (!ReadDword(VAL_WIDTH, &w) || !ReadDword(VAL_HEIGHT, &h) || (LONG)w <= 0 || (LONG)h <= 0)
        return SIZE{DEFAULT_WIDTH, DEFAULT_HEIGHT};
    return SIZE{(LONG)w, (LONG)h};
}

bool SysSetScreenSize(SIZE size)
{
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    return WriteValues({{VAL_WIDTH, (DWORD)size.cx}, {VAL_HEIGHT, (DWORD)size.cy}});
}

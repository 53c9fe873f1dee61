/*
 * Writes a message to stderr, then gives it to the hook if one is set, or else to an SDL box
 * unless FIZZLO_VIDEO is "null". The hook and the beep count are atomics, so they can be set and
 * read from different threads without a lock.
 */
#include "platform/system/SysMessageBox.h"

#include "platform/system/SysText.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
std::atomic<PFN_SYS_MESSAGE_BOX> g_pfnBox{nullptr};
std::atomic<unsigned> g_nBeeps{0};

bool VideoWanted()
{
    const char* video = std::getenv("FIZZLO_VIDEO");
    return !(video && std::strcmp(video, "null") == 0);
}
} // namespace

int SysMessageBox(const WCHAR* text, const WCHAR* caption, UINT type)
{
    std::u16string body = text ? text : u"";
    std::u16string title = caption ? caption : u"Error";
    std::string body8 = SysUtf16ToUtf8(body);
    std::string title8 = SysUtf16ToUtf8(title);
    // A window shows valid UTF-8 only; stderr gets the bytes as they are.
    std::string shownBody = SysUtf16ToShownUtf8(body);
    std::string shownTitle = SysUtf16ToShownUtf8(title);
    // Written and flushed before the box, which blocks until the user closes it.
    std::fprintf(stderr, "%s: %s\n", title8.c_str(), body8.c_str());
    std::fflush(stderr);
    // Loaded once into a local, so a hook reset in between cannot turn into a call through null.
    if (PFN_SYS_MESSAGE_BOX hook = g_pfnBox.load())
    {
        hook(body, title, type);
        return IDOK;
    }
    if (VideoWanted())
    {
        Uint32 flags = (type & MB_ICONHAND) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        SDL_ShowSimpleMessageBox(flags, shownTitle.c_str(), shownBody.c_str(), nullptr);
    }
    return IDOK;
}

void SysMessageBeep(UINT)
{
    g_nBeeps.fetch_add(1);
}

unsigned SysMessageBeepCount()
{
    return g_nBeeps.load();
}

void SysSetMessageBoxHook(PFN_SYS_MESSAGE_BOX hook)
{
    g_pfnBox.store(hook);
}

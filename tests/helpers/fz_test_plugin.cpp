// A plug-in module for the application's plug-in mode. Its entry records what it was given and, as
// FZ_PLUGIN_MODE says, returns a window of its own ("window") or none.
#include "core/window/CWindow.h"

#include <cstdlib>
#include <cstring>

namespace
{
void* g_pApp = nullptr;
CWindow** g_ppModal = nullptr;

class CPluginWindow : public CWindow
{
};
} // namespace

extern "C" CWindow* InitLumbraeDll(void* app, CWindow** modal)
{
    g_pApp = app;
    g_ppModal = modal;
    const char* mode = std::getenv("FZ_PLUGIN_MODE");
    if (mode && std::strcmp(mode, "window") == 0)
        return new CPluginWindow();
    return nullptr;
}

extern "C" void* PluginSeenApp()
{
    return g_pApp;
}

extern "C" CWindow** PluginSeenModal()
{
    return g_ppModal;
}

// The display: a 5:6:5 back buffer shown in a desktop window, or kept in memory only when the
// environment has FIZZLO_VIDEO=null.
#pragma once

#include "platform/kit/CKitSurface.h"

#include <memory>

class CKitRoot;
class CKitSdlScreen;
class CKitNullScript;

// Open flag of the high-resolution build: the device's native 480 x 640 frame buffer.
constexpr DWORD KIT_DISPLAY_FULL_RESOLUTION = 0x8000;
// Capability: the display paces the frames itself (never here).
constexpr DWORD KIT_CAPS_PACES_FRAMES = 0x10;

class CKitDisplay
{
public:
    explicit CKitDisplay(CKitRoot* root = nullptr);
    virtual ~CKitDisplay();
    CKitDisplay(const CKitDisplay&) = delete;
    CKitDisplay& operator=(const CKitDisplay&) = delete;

    // Opens on a native window (an SDL_Window*; null makes a window of its own). The back buffer is
    // 480 x 640 with KIT_DISPLAY_FULL_RESOLUTION, else 240 x 320; the six size words are accepted as
    // the configuration gives them. Without a usable video device the failure is told on stderr.
    HRESULT Open(DWORD flags, void* window, const LONG* sizeWords);
    HRESULT Close();
    bool IsOpen() const { return m_bOpen; }
    // True when the display keeps its back buffer in memory only.
    bool IsHeadless() const { return m_bOpen && !m_pScreen; }

    // Shows the back buffer (nothing on the headless display).
    HRESULT Flip();
    // Null while closed.
    CKitSurface* GetBackBuffer() { return m_bOpen ? &m_BackBuffer : nullptr; }

    HRESULT Suspend();
    HRESULT Resume();
    // Orientation and mode words have no effect on a desktop.
    HRESULT SetDisplayMode(DWORD mode);
    DWORD GetCapabilities() const { return 0; }
    // Surfaces are never lost here.
    HRESULT GetSurfaceStatus() const { return S_OK; }
    HRESULT RestoreSurfaces() { return S_OK; }

    // A window point (in the window's own coordinates) to back-buffer coordinates.
    HRESULT StylusToDisplay(POINT* point) const;

private:
    CKitSurface m_BackBuffer;
    std::unique_ptr<CKitSdlScreen> m_pScreen;
    std::unique_ptr<CKitNullScript> m_pScript; // the headless display's test facility
    bool m_bOpen = false;
};

// The desktop window of the display: shows a 5:6:5 back buffer through a streaming texture at the
// largest integer scale that fits the desktop.
#pragma once

#include "platform/kit/KitTypes.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class CKitSdlScreen
{
public:
    CKitSdlScreen() = default;
    ~CKitSdlScreen();
    CKitSdlScreen(const CKitSdlScreen&) = delete;
    CKitSdlScreen& operator=(const CKitSdlScreen&) = delete;

    // Uses the given SDL_Window (resized to the scaled back buffer) or makes one. Failures are told on
    // stderr, naming the way to run without a window, and return ERR_FAILED.
    HRESULT Open(void* window, LONG width, LONG height);
    void Close();
    HRESULT Present(const WORD* pixels, LONG width, LONG height);
    void WindowToBackBuffer(POINT* point) const;

    LONG GetScale() const { return m_nScale; }

private:
    HRESULT Fail(const char* what);

    SDL_Window* m_pWindow = nullptr;
    SDL_Renderer* m_pRenderer = nullptr;
    SDL_Texture* m_pTexture = nullptr;
    bool m_bOwnWindow = false;
    bool m_bOwnRenderer = false;
    bool m_bOwnVideo = false;
    LONG m_nScale = 1;
    LONG m_nOffsetX = 0;
    LONG m_nOffsetY = 0;
};

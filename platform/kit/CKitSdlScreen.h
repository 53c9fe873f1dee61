// The desktop window of the display: opens centred in the usable screen area at the largest integer
// scale of the back buffer that fits (below 1x: the largest size that fits), can be resized and
// maximised, and shows the 5:6:5 back buffer scaled to the window with its aspect kept (bars at the
// sides): pixel for pixel at whole multiples of its size, filtered at any other size so that no row or
// column of the picture is lost.
#pragma once

#include "platform/kit/CKitX11Window.h"
#include "platform/kit/KitTypes.h"

#include <atomic>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

class CKitSdlScreen
{
public:
    CKitSdlScreen() = default;
    ~CKitSdlScreen();
    CKitSdlScreen(const CKitSdlScreen&) = delete;
    CKitSdlScreen& operator=(const CKitSdlScreen&) = delete;

    // Uses the given SDL_Window (sized and centred) or makes one. A window still hidden is placed for
    // the frame the window manager tells ahead, and shown with the first picture: made so, or held
    // by the program's window code (SysDesktopWindowReady). Failures are told on stderr, naming the way
    // to run without a window, and return ERR_FAILED.
    HRESULT Open(void* window, LONG width, LONG height);
    void Close();
    // Shows the picture when it differs from the one shown last (only its changed rectangle goes to the
    // texture), or when the window needs drawing again: exposed, resized, shown or restored.
    HRESULT Present(const WORD* pixels, LONG width, LONG height);
    void WindowToBackBuffer(POINT* point) const;
    // The frames drawn to the window since it was opened.
    unsigned GetDrawnFrames() const { return m_nDrawnFrames; }
    // Whether the picture is drawn filtered (linear) rather than pixel for pixel (nearest), as chosen
    // for the window's size at the last frame drawn.
    bool IsFiltered() const;

    // The window's client rectangle for a picture of width x height inside an area (the usable screen
    // less the window's frame), centred: the largest integer scale that fits, or, when the picture at 1x
    // does not fit, the largest size that fits with its shape kept.
    static RECT FitWindow(const RECT& area, LONG width, LONG height);
    // The client rectangle inside the usable screen for a window whose frame adds the given widths
    // (left, top, right, bottom): the whole window, frame included, fits.
    static RECT PlaceWindow(const RECT& usable, const RECT& frame, LONG width, LONG height);
    // Where a picture of width x height goes in an output of outWidth x outHeight: as large as fits
    // with its aspect kept, centred.
    static RECT Letterbox(LONG outWidth, LONG outHeight, LONG width, LONG height);
    // A window point to the picture's point for a picture shown at dest (rounded down).
    static POINT OutputToPicture(POINT point, const RECT& dest, LONG width, LONG height);
    // The smallest rectangle that holds every pixel in which two pictures of width x height differ;
    // empty (all 0) when they are the same.
    static RECT ChangedRect(const WORD* shown, const WORD* pixels, LONG width, LONG height);
    // Whether a picture of width x height shown at dest is a whole multiple of itself (1x, 2x, ...).
    static bool WholeScale(const RECT& dest, LONG width, LONG height);

private:
    HRESULT Fail(const char* what);
    // The widths the window manager's frame adds (left, top, right, bottom); false when none is known.
    bool GetFrame(RECT* frame) const;
    // Sizes the window and centres it in the usable area, for the frame given, or, for a window in view,
    // the frame the window manager tells within a moment.
    void Place(const RECT* frame = nullptr);
    // The first picture is drawn: it becomes the window's background, and the window is shown.
    void ShowFirstPicture(const WORD* pixels);
    // Places the window again when the window manager's frame turned out other than Place saw it (told
    // late, or grown with the resizing handles), as long as the window keeps the size Place gave it.
    void FollowFrame();
    // Where the picture goes in the window at its current size.
    RECT CurrentDest() const;
    // Sets the texture's filter for the picture at m_rcDest: nearest at whole multiples, else linear.
    void ChooseFilter();
    static int OnWindowEvent(void* self, SDL_Event* event);

    static constexpr unsigned kFrameWaitMs = 200;    // the longest wait for the frame of a window in view
    static constexpr unsigned kFrameAnswerMs = 5000; // the longest wait for a window manager's answer

    SDL_Window* m_pWindow = nullptr;
    SDL_Renderer* m_pRenderer = nullptr;
    SDL_Texture* m_pTexture = nullptr;
    bool m_bOwnWindow = false;
    bool m_bOwnRenderer = false;
    bool m_bOwnVideo = false;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
    RECT m_rcDest{0, 0, 0, 0};
    unsigned m_nWindowId = 0;
    bool m_bWatching = false;
    CKitX11Window m_X11;
    // Shown with the first picture; that picture as the window's background until the window has been
    // exposed and drawn.
    bool m_bShowAtFirstPicture = false;
    bool m_bBackground = false;
    std::atomic<bool> m_bExposed{false};
    // What Place saw and gave, and whether the window moved or changed since.
    RECT m_rcPlacedFrame{0, 0, 0, 0};
    int m_nPlacedW = -1;
    int m_nPlacedH = -1;
    std::atomic<bool> m_bFrameCheck{false};
    // The picture in the texture, and whether the window needs it drawn again.
    std::vector<WORD> m_Shown;
    std::atomic<bool> m_bRedraw{true};
    unsigned m_nDrawnFrames = 0;
    // The texture's filter: -1 not set yet, 0 nearest, 1 linear.
    int m_nFilter = -1;
};

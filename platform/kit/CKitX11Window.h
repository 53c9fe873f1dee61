// The X window behind a desktop window, for what SDL does not ask of the X server: the frame the window
// manager will add, learnt before the window is first shown, and a picture the server shows in the
// window the moment it is mapped, before the program has drawn in it. With any other video driver it
// does nothing.
#pragma once

#include "platform/kit/KitTypes.h"

struct SDL_Window;
struct _XDisplay;

class CKitX11Window
{
public:
    CKitX11Window() = default;
    CKitX11Window(const CKitX11Window&) = delete;
    CKitX11Window& operator=(const CKitX11Window&) = delete;

    // The X window now behind the SDL window (a renderer may make it again); none when the window is
    // not on X.
    void Attach(SDL_Window* window);
    void Detach();

    // Asks a running window manager that tells frames ahead for the frame it will add to the window
    // (left, top, right, bottom) and waits up to timeoutMs for the answer. False, frame untouched, when
    // no such window manager runs or it does not answer in time.
    bool AskFrame(RECT* frame, unsigned timeoutMs);

    // Makes the window's background the 5:6:5 picture of width x height stretched to dest (filtered or
    // pixel for pixel) in a window of windowW x windowH, black around it: the server shows it wherever
    // the window is exposed before the program draws there. False when it cannot.
    bool SetBackground(const WORD* pixels, LONG width, LONG height, const RECT& dest, int windowW,
                       int windowH, bool filtered);
    // No background again: exposed parts keep what the screen had until they are drawn.
    void ClearBackground();

private:
    _XDisplay* m_pDisplay = nullptr;
    unsigned long m_Window = 0;
};

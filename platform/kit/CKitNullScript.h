// What end-to-end tests drive through the headless display (FIZZLO_VIDEO=null), read from the
// environment when the display opens:
//   FIZZLO_NULL_FRAMES=N   after N presented frames the main window gets a close request, as when a
//                          person closes the window;
//   FIZZLO_NULL_INPUT=FILE stylus and key events replayed at given frame numbers (form in the README);
//   FIZZLO_NULL_DUMP=DIR   the back buffer written as DIR/frame-NNNNN.png at the frames the input file
//                          names with "dump" (and at the last frame before the close request);
//   FIZZLO_NULL_LOCKSTEP=1 the frame timers in lock-step (CKitTimer::SetLockStep): one game update for
//                          each presented frame, at full speed, whatever the load of the machine.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

class CKitSurface;

class CKitNullScript
{
public:
    struct SEvent
    {
        DWORD nFrame;
        std::string strKind; // down, up, move, key, keydown, keyup, text, dump, close
        LONG x = 0;
        LONG y = 0;
        std::string strText; // key name or text
    };

    // Reads the environment (and the input file). False, after a message on stderr that names the
    // variable, when FIZZLO_NULL_FRAMES is not a number from 1, FIZZLO_NULL_LOCKSTEP is neither 0 nor 1
    // or the input file cannot be read (a folder, a missing file). Bad lines of the file are told on stderr,
    // one each, and skipped.
    bool Load();
    bool IsActive() const { return m_nCloseAfter > 0 || !m_Events.empty(); }
    bool IsLockStep() const { return m_bLockStep; }

    // Parses the input form; false with a line "line N: cannot read "LINE"" for every bad line (the
    // line is skipped; bytes that cannot be shown are written as \xNN, the backslash as \\).
    bool Parse(const std::string& text, std::string& errors);
    const std::vector<SEvent>& Events() const { return m_Events; }

    // Called after every presented frame: replays the events of this frame.
    void OnPresented(const CKitSurface& backBuffer);
    DWORD PresentedFrames() const { return m_nFrames; }

    // Writes a 5:6:5 surface as an RGB PNG; false on failure.
    static bool WritePng(const CKitSurface& surface, const std::string& path);

private:
    void Dump(const CKitSurface& backBuffer);

    std::vector<SEvent> m_Events;
    size_t m_nNext = 0;
    DWORD m_nFrames = 0;
    DWORD m_nCloseAfter = 0;
    std::string m_strDumpDir;
    bool m_bLockStep = false;
};

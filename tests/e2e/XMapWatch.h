// What an X screen shows of top-level windows from their first map on, read from the server's own
// events through a connection of its own: each top-level window's (a client, or the window manager's
// frame around one) place and size at every map and at every change while it is mapped, in order, and,
// the first time it is mapped, the pixels the screen shows in the client window inside it, read with
// the server held so that nothing draws in between.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

struct SXPlace
{
    long x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SXPlace&) const = default;
};

struct SXTopLevel
{
    unsigned long window = 0;
    pid_t pid = 0; // the process of the client window in it (_NET_WM_PID), once mapped; 0 when unknown
    std::vector<SXPlace> places;
    // The client window at the first map: its place on the screen and its pixels there, three bytes
    // (red, green, blue) a pixel, row by row; empty when it could not be read.
    SXPlace client;
    std::vector<unsigned char> firstPixels;
};

class CXMapWatch
{
public:
    CXMapWatch();
    ~CXMapWatch();
    CXMapWatch(const CXMapWatch&) = delete;
    CXMapWatch& operator=(const CXMapWatch&) = delete;

    // Starts watching the screen of the display (":N"); false when it cannot be reached. Windows made
    // after it returns are seen from their start.
    bool Start(const std::string& display);
    // What it saw so far of the top-level windows whose client belongs to the process.
    std::vector<SXTopLevel> WindowsOf(pid_t pid) const;

private:
    struct SState;
    std::unique_ptr<SState> m_pState;
};

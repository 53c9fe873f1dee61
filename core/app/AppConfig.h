// The start-up records that the program entry fills for the application, and the launcher of other
// programs.
#pragma once

#include "core/base/CSharedWord.h"
#include "platform/Types.h"

struct AppConfig
{
    void* hInstance;
    const WCHAR* pszTitle;
    const WCHAR* pszClassName;             // null: the title followed by " WndCls"
    CSharedWord<int32_t> nFrameRate;       // window thread; 0 = draw without waiting
    CSharedWord<int32_t> nThreadFrameRate; // game thread; 0 = use nFrameRate
    DWORD dwDisplayFlags;
    DWORD dwDisplayMode; // bit 0x100: leave orientation and full screen alone at exit
    BOOL bDoubleClicks;
    BOOL bRunInactive;
    BOOL bKeepForeground;
    LONG anDisplayArgs[6];
    int32_t nIconId;
};

constexpr DWORD DISPLAY_MODE_NO_CLOSE_FS = 0x100;
constexpr DWORD DISPLAY_FLAG_ASK_SYNC = 0x1000;

struct SoundConfig
{
    int32_t nRate; // 0 = no sound output
    int32_t nBits; // 0 = 16, then 8
    int32_t nStereo;
    int32_t nSpeakerParam1;
    int32_t nSpeakerParam2;
};

typedef uint64_t HWND;

// Starts another program: -1 when it cannot be started, 0 when started without waiting, its exit code
// after waiting. The arguments reach the program as one argument. With omitApplicationName the
// command line alone names the program.
int RunProgram(const WCHAR* path, const WCHAR* arguments, bool quotePath, bool omitApplicationName, bool wait,
               bool minimizeWhileWaiting, HWND window);

// The application with sound output, the allow list of windows that may take the foreground, character
// and wheel messages, and the two outside causes of a fatal end: an unreadable resource archive
// (WM_FATAL_ERROR) and the removal of the storage card the game runs from.
#pragma once

#include "core/app/CApplication.h"
#include "core/base/CWStringArray.h"
#include "platform/hss/hssSpeaker.h"

#include <string>

constexpr UINT WM_FATAL_ERROR = WM_USER + 138;

class CSoundApplication : public CApplication
{
public:
    CSoundApplication(const AppConfig& config, const SoundConfig& soundConfig);
    ~CSoundApplication() override;

    // Opens the speaker (E_FAIL when it does not open; E_OUTOFMEMORY, and the run ends as running out of
    // memory, when it cannot be made) and registers for storage notifications.
    HRESULT OnStart() override;
    HRESULT OnStop() override;
    HRESULT OnSuspend() override;
    HRESULT OnResume() override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual HRESULT OnMouseWheel(int16_t keyState, int16_t delta, uint16_t keys, int notches);
    virtual HRESULT OnChar(WCHAR ch, DWORD keyData);

    // A window class (compared without case) whose taking of the foreground does not end the game,
    // from one program (null: any program). False for a null class.
    bool AddIgnoredWindow(const WCHAR* className, const WCHAR* programPath);
    bool IsIgnoredWindow(const std::u16string& className, const std::u16string& programPath) const;

    hssSpeaker& GetSpeaker() { return m_Speaker; }

    // Whether a storage event for that path is about the card the program runs from: the path equals
    // the first folder of the program's path (ignoring case).
    static bool IsOwnStorage(const std::u16string& modulePath, const WCHAR* path);

    // Replaces the opening of the speaker (tests script its result by sample width); null: the speaker.
    typedef int (*PFN_OPEN_SPEAKER)(int bits);
    static void SetSpeakerOpenHook(PFN_OPEN_SPEAKER hook);

protected:
    int OpenSpeaker(int bits);

    SoundConfig m_SoundConfig;
    hssSpeaker m_Speaker;
    CWStringArray m_oIgnoredClasses;
    CWStringArray m_oIgnoredModules;
};

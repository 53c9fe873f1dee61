// A run of the application watched on the thread that makes it, as the game's window thread is while it
// runs: what the code under test notes of memory that ran out (CApplication::NoteOutOfMemory) shows in
// RanOutOfMemory(). Nothing is shown or opened.
#pragma once

#include "core/app/CApplication.h"

class CWatchedRun : public CApplication
{
public:
    CWatchedRun();
    ~CWatchedRun() override;

    HRESULT OnDisplayOpened(CKitDisplay* display, void* instance) override;
    HRESULT RestoreGraphics(CKitDisplay* display, void* instance) override;
    HRESULT DrawFrame(CKitSurface* backBuffer, DWORD frameFlags) override;
};

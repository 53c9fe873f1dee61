// Clears the window-tree globals (root, focus, capture and modal window) when made and again when it
// goes, and restores the default font pointer it found.
#pragma once

class CBitmapFont;

class CWindowTreeReset
{
public:
    CWindowTreeReset();
    ~CWindowTreeReset();
    CWindowTreeReset(const CWindowTreeReset&) = delete;
    CWindowTreeReset& operator=(const CWindowTreeReset&) = delete;

    static void Clear();

private:
    CBitmapFont* m_pOldDefaultFont;
};

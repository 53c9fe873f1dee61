// The classic high-score screen: a row button behind each row, the rows of the table (name and score)
// filled in once the buttons have come in, and a back button. The puzzle screen is the same with its
// own names.
#pragma once

#include "controls/CLabel.h"
#include "controls/CPopupWnd.h"
#include "core/base/CDynArray.h"
#include "core/graphics/CBitmapFont.h"
#include "screens/CHighScoreEntry.h"

constexpr int32_t IDC_HS_CLASSIC_ROW1 = 14001;
constexpr int32_t IDC_HS_CLASSIC_BACK = 14006;
constexpr int32_t IDC_HS_PUZZLE_ROW1 = 15001;
constexpr int32_t IDC_HS_PUZZLE_BACK = 15006;
constexpr DWORD IDC_HS_ROW_BASE = 70000;

// The names a high-score screen is built from.
struct SHighScoreScreen
{
    const WCHAR* pszMenuName;
    const char* pszSection;
    const char* pszButtonPrefix; // "<prefix><n>_btn" for the rows, "<prefix>back_btn"
    int32_t nFirstRowId;
    int32_t nRowCommand;
    int32_t nBackId;
    int32_t nBackCommand;
};

class CHighScoreWnd : public CPopupWnd
{
public:
    CHighScoreWnd() = default;
    // Deletes the fonts and the row labels.
    ~CHighScoreWnd() override;

    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // The popup's drawing; the rows once every button has come in.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // The popup's keys, then the name font ("name_font", "name_font_alpha", NameCharsList) and the
    // score font ("score_font", "score_font_alpha", the ten digits).
    void LoadSettings(const char* sectionName) override;

    // The entries to show (the table's, not owned).
    virtual void SetEntries(CDynArray<CHighScoreEntry>* pEntries) { m_pEntries = pEntries; }
    // Two labels per entry that has a row section "<menu>_score<n>": the name in "nameField" and the
    // score in "scoreField". ERR_FAILED without entries.
    virtual HRESULT FillTable();

    CDynArray<CLabel*> m_Labels; // owned
    CBitmapFont* m_pNameFont = nullptr;
    CBitmapFont* m_pScoreFont = nullptr;
    CDynArray<CHighScoreEntry>* m_pEntries = nullptr;
    BOOL m_bRowsPending = TRUE;

protected:
    HRESULT CreateScreen(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                         const SHighScoreScreen& names);
};

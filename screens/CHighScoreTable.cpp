#include "screens/CHighScoreTable.h"

#include "core/app/BuildConfig.h"
#include "core/app/CApplication.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysText.h"
#include "screens/CScoreFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char kLayoutSection[] = "main_wnd";
const char kTableSection[] = "highscores";

// The score file's salt when the layout names none (26 characters).
const WCHAR kDefaultScoreSalt[] = u"q7Lm2Vx9Rk4Tz8Wn3Hp6Jd5Bs1";

// The entry index that a section name spells in the form "%d" gives (no sign, no leading zero), when
// it is below count; else -1.
int32_t EntryIndex(const char* name, int32_t count)
{
    if (name[0] == '0')
        return name[1] == 0 && count > 0 ? 0 : -1;
    int64_t n = 0;
    for (size_t i = 0; name[i] != 0; ++i)
    {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        n = n * 10 + (name[i] - '0');
        if (n >= count)
            return -1;
    }
    return n > 0 ? (int32_t)n : -1;
}

// Why a table file that is there did not load, from the store's result (errno after a failed open).
std::string LoadFailure(const CWString& path, int32_t result, int error)
{
    switch (result)
    {
    case -3:
        if (const char* reason = SysFileNotRegular(path.GetString()))
            return reason;
        return error != 0 ? std::strerror(error) : "it cannot be opened";
    case -5:
        return "it is empty, too large or cannot be read whole";
    case -10:
        return "its checksum does not match";
    default:
        return "it holds no high-score table";
    }
}

std::string Narrow(const CWString& text)
{
    return SysUtf16ToUtf8(text.GetString());
}

void FillProgramDir()
{
    if (g_strProgramDir.IsEmpty())
        g_strProgramDir = SysGetStateFolder().c_str();
}
} // namespace

CHighScoreTable::~CHighScoreTable()
{
    Save();
}

int32_t CHighScoreTable::GetDefaultMaxEntries()
{
    return g_pBuild != nullptr ? g_pBuild->nHighScoreEntries : 5;
}

CWString CHighScoreTable::GetScoreSalt()
{
    CWString salt;
    const CIniSection* section = g_GuiSettings.FindSection(kLayoutSection);
    if (section == nullptr || !section->GetString("score_salt", &salt) || salt.IsEmpty())
        salt = kDefaultScoreSalt;
    return salt;
}

int32_t CHighScoreTable::Init(const char* name)
{
    const CIniSection* section = g_GuiSettings.FindSection(kLayoutSection);
    m_nMaxEntries = section != nullptr ? section->GetInt("maxhighscores", 0) : GetDefaultMaxEntries();
    SetName(name);
    return 0;
}

void CHighScoreTable::SetName(const char* name)
{
    m_strName.AssignAnsi(name);
}

bool CHighScoreTable::IsHighScore(int32_t score) const
{
    if (score <= 0)
        return false;
    int32_t count = m_Entries.GetSize();
    if (count == 0 || count < m_nMaxEntries)
        return true;
    return score > m_Entries[count - 1].m_nScore;
}

int32_t CHighScoreTable::AddScore(CWString name, int32_t score)
{
    CHighScoreEntry entry;
    entry.m_strName = name;
    entry.m_nScore = score;
    m_Entries.Add(std::move(entry));

    // Exchange sort: each place takes the best of the entries after it, as they come.
    int32_t count = m_Entries.GetSize();
    for (int32_t i = 0; i < count; ++i)
    {
        for (int32_t j = i + 1; j < count; ++j)
        {
            if (m_Entries[j].m_nScore > m_Entries[i].m_nScore)
                std::swap(m_Entries[i], m_Entries[j]);
        }
    }
    if (count > m_nMaxEntries)
        m_Entries.SetSize(m_nMaxEntries > 0 ? m_nMaxEntries : 0);

    UpdateScoreFile(name, score);

    // The table's own file too, so that a score the player has seen outlives a crash.
    m_bChanged = TRUE;
    Save();
    return 0;
}

void CHighScoreTable::UpdateScoreFile(const CWString& name, int32_t score)
{
    const WCHAR* folder = g_strProgramDir.GetString();
    CScoreFile file(GetDefaultMaxEntries(), GetScoreSalt().GetString());
    errno = 0;
    int32_t loaded = file.Load(folder);
    // A file that cannot be read is kept beside the new one, never written over.
    if (!file.PutAsideUnreadable(folder, loaded, errno))
        return;
    file.m_dwNumber1 = 1002;
    file.m_dwNumber2 = 1;
    file.m_strGameName = u"Velko Fizzlo";
    file.AddEntry(name.GetString(), score, nullptr);
    file.SortAndTrim();
    file.Save(folder, FALSE);
}

CWString CHighScoreTable::GetFilePath() const
{
    return g_strProgramDir + m_strName + u".ino";
}

int32_t CHighScoreTable::Load()
{
    FillProgramDir();
    m_Entries.SetSize(0);
    m_bUnreadable = FALSE;
    m_bChanged = FALSE;
    // Until the file is read, the table does not write it: a failure on the way leaves it so.
    m_bNotRead = TRUE;
    if (ReadFile())
    {
        m_bNotRead = FALSE;
        return 0;
    }
    m_Entries.SetSize(0);
    CApplication::NoteOutOfMemory();
    return 0;
}

bool CHighScoreTable::ReadFile()
{
    const CWString path = GetFilePath();
    CIniStore store;
    store.SetScramble(TRUE);
    errno = 0;
    int32_t result = store.Load(path.GetString());
    int error = errno;
    if (result < 0 && !SysFileExists(path.GetString()))
        return true;
    const bool damaged = result < 0 || store.FindSection(kTableSection) == nullptr;
    // What fails while memory runs out is not taken for damage.
    if (CIniStore::FailedForMemory(result, error) || (damaged && CApplication::MemoryRanOut()))
        return false;
    if (damaged)
    {
        // Whatever the file holds is the player's: it is not written over by an empty table.
        m_bUnreadable = TRUE;
        std::fprintf(stderr, "high-score table %s cannot be read: %s; it is left as it is\n",
                     Narrow(path).c_str(), LoadFailure(path, result < 0 ? result : 0, error).c_str());
        return true;
    }
    int32_t count = store.FindSection(kTableSection)->GetInt("total_scores", 0);
    if (count <= 0)
        return true;

    // The entry sections present, in index order (the first of a name wins); a missing one is skipped,
    // so a damaged count costs nothing.
    std::vector<std::pair<int32_t, const CIniSection*>> present;
    for (const CIniSection* section : store.m_Sections)
    {
        int32_t index = EntryIndex(section->m_pName, count);
        if (index >= 0)
            present.emplace_back(index, section);
    }
    std::stable_sort(present.begin(), present.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    present.erase(std::unique(present.begin(), present.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  present.end());
    for (const auto& [index, section] : present)
    {
        CHighScoreEntry entry;
        section->GetString("player_name", &entry.m_strName);
        entry.m_nScore = section->GetInt("player_score", 0);
        // A name or an entry that could not be kept for lack of memory would be lost at the next save.
        const char* name = section->FindValue("player_name");
        if ((name != nullptr && name[0] != 0 && entry.m_strName.IsEmpty()) ||
            m_Entries.Add(std::move(entry)) < 0)
            return false;
    }
    return true;
}

int32_t CHighScoreTable::Save()
{
    FillProgramDir();
    if (m_bNotRead)
        return 0;
    const CWString path = GetFilePath();
    if (m_bUnreadable)
    {
        // The file that could not be read is replaced only for a new entry, and kept beside it.
        if (!m_bChanged || !SysFilePutAside(path.GetString(), "high-score table"))
            return 0;
        m_bUnreadable = FALSE;
    }
    CIniStore store;
    store.m_bPutAsideInTheWay = true;
    int32_t file = store.NewFile(TRUE);
    if (file < 0)
        return 0;
    store.SetInt(store.AddSection(file, kTableSection, 0), "total_scores", m_Entries.GetSize());
    for (int32_t i = 0; i < m_Entries.GetSize(); ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        int32_t section = store.AddSection(file, name, 0);
        store.SetString(section, "player_name", m_Entries[i].m_strName);
        store.SetInt(section, "player_score", m_Entries[i].m_nScore);
    }
    // Written through a temporary file and renamed over the old one, which stays until then; a failure
    // is told on stderr.
    store.Save(file, path.GetString());
    return 0;
}

#include "screens/CScoreFile.h"

#include "core/app/CApplication.h"
#include "core/base/NumberText.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysText.h"
#include "screens/CMd5.h"
#include "screens/CScoreFileBuffer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{
bool IsBlank(char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// A signed decimal number as "%d" reads it (leading white space, an optional sign, digits, anything
// after them ignored), but false when there are no digits or the value does not fit 32 bits.
bool ScanScore(const char* text, int32_t* out)
{
    while (IsBlank(*text))
        ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 + (*text - '0');
        if (value > (int64_t)INT32_MAX + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return false;
    *out = (int32_t)value;
    return true;
}

// Whether the text is a digest's hex digits, of either case.
bool IsHexDigest(const char* text, size_t length)
{
    if (length != MD5_HEX_LENGTH)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        if (!std::isxdigit((unsigned char)text[i]))
            return false;
    }
    return true;
}

// A non-zero unsigned decimal number as "%u" reads it.
bool ScanNumber(const char* text, DWORD* out)
{
    const char* end = text;
    DWORD value = ParseUInt32(text, &end);
    if (end == text || value == 0)
        return false;
    *out = value;
    return true;
}

bool AppendWide(CScoreFileBuffer* buffer, const CWString& text)
{
    char* ansi = text.ToAnsi();
    bool done = ansi != nullptr && buffer->AppendText(ansi);
    delete[] ansi;
    return done;
}

bool AppendNumber(CScoreFileBuffer* buffer, int32_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return buffer->AppendText(digits);
}
} // namespace

CScoreFile::CScoreFile(int32_t maxEntries, const WCHAR* salt) : m_nMaxEntries(maxEntries), m_strSalt(salt) {}

CScoreFile::~CScoreFile()
{
    Reset();
}

void CScoreFile::Reset()
{
    for (CScoreFileEntry* entry : m_Entries)
        delete entry;
    m_Entries.SetSize(0);
    m_strGameName.Empty();
    m_dwNumber1 = 0;
    m_dwNumber2 = 0;
    m_bSigned = TRUE;
    m_bHoldsNul = FALSE;
    m_bLastLineCut = FALSE;
    m_bOutOfMemory = FALSE;
}

bool CScoreFile::MakeScoreFilePath(const WCHAR* directory, CWString* path)
{
    if (directory == nullptr)
        return false;
    size_t length = WideLength(directory);
    CWString result(directory);
    if (length > 0 && directory[length - 1] != u'/' && directory[length - 1] != u'\\')
        result += u'/';
    result += FILE_NAME;
    const bool fits = result.GetLength() <= MAX_PATH_LENGTH;
    *path = std::move(result);
    return fits;
}

int32_t CScoreFile::Load(const WCHAR* directory)
{
    Reset();
    CWString path;
    if (!MakeScoreFilePath(directory, &path))
        return SCORE_FILE_BAD_PATH;
    SYSFILE file = SysFileOpen(path.GetString(), SYSFILE_READ);
    if (file == SYSFILE_INVALID)
        return SCORE_FILE_CANNOT_OPEN;
    CScoreFileBuffer buffer;
    int64_t size = SysFileSize(file);
    if (size < 0 || (uint64_t)size >= CScoreFileBuffer::MAX_CAPACITY)
    {
        SysFileClose(file);
        return SCORE_FILE_BAD_DATA;
    }
    if (!buffer.Reserve((size_t)size))
    {
        SysFileClose(file);
        return SCORE_FILE_NO_MEMORY;
    }
    int64_t read = SysFileRead(file, buffer.m_pData, (size_t)size);
    SysFileClose(file);
    if (read != size)
        return SCORE_FILE_BAD_DATA;
    if (!buffer.AppendChar(0))
        return SCORE_FILE_NO_MEMORY;
    buffer.Rewind();
    if (Parse(&buffer))
        return SCORE_FILE_OK;
    return m_bOutOfMemory ? SCORE_FILE_NO_MEMORY : SCORE_FILE_BAD_DATA;
}

bool CScoreFile::PutAsideUnreadable(const WCHAR* directory, int32_t loaded, int error)
{
    CWString path;
    if (!MakeScoreFilePath(directory, &path))
        return true; // nothing can be read or written there
    const bool damaged =
        loaded == SCORE_FILE_CANNOT_OPEN || loaded == SCORE_FILE_BAD_DATA ||
        (loaded == SCORE_FILE_OK && (m_bHoldsNul || m_strGameName.IsEmpty() || m_bLastLineCut));
    // What fails while memory runs out is not taken for damage: the file stays, and the run ends.
    const bool noMemory =
        loaded == SCORE_FILE_NO_MEMORY || (loaded == SCORE_FILE_CANNOT_OPEN && error == ENOMEM);
    if (noMemory || (damaged && CApplication::MemoryRanOut()))
    {
        CApplication::NoteOutOfMemory();
        return false;
    }
    std::string reason;
    if (loaded == SCORE_FILE_CANNOT_OPEN)
    {
        if (!SysFileExists(path.GetString()))
            return true;
        const char* notRegular = SysFileNotRegular(path.GetString());
        reason = notRegular ? notRegular : error != 0 ? std::strerror(error) : "it cannot be opened";
    }
    else if (loaded == SCORE_FILE_BAD_DATA)
        reason = "it cannot be read whole or holds a malformed line";
    else if (loaded != SCORE_FILE_OK)
        return true;
    else if (m_bHoldsNul)
        reason = "it holds a NUL byte";
    else if (m_strGameName.IsEmpty())
        reason = "it holds no complete line";
    else if (m_bLastLineCut)
        reason = "its last line has no line end";
    else
        return true;
    const std::string shown = SysUtf16ToUtf8(path.GetString());
    std::fprintf(stderr, "score file %s cannot be read: %s\n", shown.c_str(), reason.c_str());
    return SysFilePutAside(path.GetString(), "score file");
}

int32_t CScoreFile::Save(const WCHAR* directory, BOOL forceSignature)
{
    CWString path;
    if (!MakeScoreFilePath(directory, &path))
    {
        // Nothing can be written there, and the player hears of it.
        if (directory != nullptr)
        {
            const std::string reason =
                "the path is longer than " + std::to_string(MAX_PATH_LENGTH) + " characters";
            SysFileTellFailedSave(SysUtf16ToUtf8(path.GetString()), 0, reason.c_str());
        }
        return SCORE_FILE_BAD_PATH;
    }
    CScoreFileBuffer buffer;
    if (!Format(&buffer, forceSignature))
        return SCORE_FILE_SHORT_WRITE;
    // The old file is replaced only by a complete new one, in one try; what is in the way of the
    // file (a link that leads nowhere) is put aside.
    switch (SysFileReplace(path.GetString(), buffer.GetData(), buffer.GetLength(), 1, 0, true, true))
    {
    case SYSREPLACE_OK:
        return SCORE_FILE_OK;
    case SYSREPLACE_WRITE_FAILED:
        return SCORE_FILE_SHORT_WRITE;
    default:
        return SCORE_FILE_CANNOT_CREATE;
    }
}

bool CScoreFile::Qualifies(int32_t score) const
{
    if (score < 0)
        return false;
    int32_t count = m_Entries.GetSize();
    if (count < m_nMaxEntries)
        return true;
    return count > 0 && score > m_Entries[count - 1]->m_nScore;
}

bool CScoreFile::AppendEntry(CScoreFileEntry* entry)
{
    if (m_Entries.m_nSize == m_Entries.m_nMaxSize)
        m_Entries.m_nGrowBy = m_Entries.m_nMaxSize > 0 ? m_Entries.m_nMaxSize : 1;
    return m_Entries.Add(entry) >= 0;
}

int32_t CScoreFile::AddEntry(const WCHAR* name, int32_t score, const WCHAR* extra)
{
    if (name == nullptr || name[0] == 0 || score < 0)
        return 0;
    // A line feed would split the line, and the lines after it would be lost at the next load.
    for (const WCHAR* p = name; *p != 0; ++p)
    {
        if (*p == u'|' || *p == u'\r' || *p == u'\n')
            return 0;
    }
    if (!Qualifies(score))
        return 0;
    CScoreFileEntry* entry = new (std::nothrow) CScoreFileEntry(name, score, extra);
    if (entry == nullptr)
        return 0;
    if (!AppendEntry(entry))
    {
        delete entry;
        return 0;
    }
    return 1;
}

int CScoreFile::CompareScoreFileEntries(const void* a, const void* b)
{
    int32_t first = (*static_cast<CScoreFileEntry* const*>(a))->m_nScore;
    int32_t second = (*static_cast<CScoreFileEntry* const*>(b))->m_nScore;
    return (second > first) - (second < first);
}

void CScoreFile::SortAndTrim()
{
    int32_t count = m_Entries.GetSize();
    if (count > 1)
        std::qsort(m_Entries.m_pData, (size_t)count, sizeof(CScoreFileEntry*), CompareScoreFileEntries);
    int32_t keep = m_nMaxEntries > 0 ? m_nMaxEntries : 0;
    if (count <= keep)
        return;
    for (int32_t i = keep; i < count; ++i)
        delete m_Entries[i];
    m_Entries.SetSize(keep);
}

bool CScoreFile::ComputeSignature(const char* text, size_t length, char* out) const
{
    if (text == nullptr || out == nullptr)
        return false;
    char* salt = m_strSalt.ToAnsi();
    if (salt == nullptr)
        return false;
    CMd5 md5;
    md5.Update(reinterpret_cast<const BYTE*>(text), length);
    md5.Update(reinterpret_cast<const BYTE*>(salt), std::strlen(salt));
    delete[] salt;
    md5.HexDigest(out);
    return true;
}

void CScoreFile::NextField(const char** position, const char* lineEnd, char* field)
{
    const char* p = *position;
    size_t length = 0;
    while (p < lineEnd && *p != '|')
    {
        if (length < MAX_FIELD_LENGTH)
            field[length++] = *p;
        ++p;
    }
    field[length] = 0;
    *position = p < lineEnd ? p + 1 : lineEnd;
}

bool CScoreFile::ParseHeader(const char* line, const char* lineEnd)
{
    char field[MAX_FIELD_LENGTH + 1];
    NextField(&line, lineEnd, field);
    if (!ScanNumber(field, &m_dwNumber1))
        return false;
    NextField(&line, lineEnd, field);
    if (!ScanNumber(field, &m_dwNumber2))
        return false;
    NextField(&line, lineEnd, field);
    m_strGameName.AssignAnsi(field);
    if (field[0] != 0 && m_strGameName.IsEmpty())
        m_bOutOfMemory = TRUE;
    return !m_strGameName.IsEmpty();
}

bool CScoreFile::ParseEntry(const char* line, const char* lineEnd)
{
    char field[MAX_FIELD_LENGTH + 1];
    NextField(&line, lineEnd, field);
    CWString name;
    name.AssignAnsi(field);
    // A text that could not be copied for lack of memory is no malformed line.
    if (field[0] != 0 && name.IsEmpty())
        m_bOutOfMemory = TRUE;
    NextField(&line, lineEnd, field);
    int32_t score = 0;
    if (name.IsEmpty() || !ScanScore(field, &score) || score < 0)
        return false;
    NextField(&line, lineEnd, field);
    CWString extra;
    extra.AssignAnsi(field);
    if (field[0] != 0 && extra.IsEmpty())
        m_bOutOfMemory = TRUE;
    CScoreFileEntry* entry = m_bOutOfMemory ? nullptr
                                            : new (std::nothrow)
                                                  CScoreFileEntry(name.GetString(), score, extra.GetString());
    // An entry lost for lack of memory would be lost from the file at the next save: the file is not
    // read then.
    if (entry == nullptr || !AppendEntry(entry))
    {
        delete entry;
        m_bOutOfMemory = TRUE;
        return false;
    }
    return true;
}

bool CScoreFile::Parse(CScoreFileBuffer* buffer)
{
    Reset();
    m_bSigned = FALSE;
    // The text ends at its first NUL.
    const char* text = reinterpret_cast<const char*>(buffer->GetData());
    size_t length = 0;
    while (length < buffer->GetLength() && text[length] != 0)
        ++length;
    const char* end = text + length;
    // Load appends the NUL after the file's bytes; one before it is the file's own.
    m_bHoldsNul = length + 1 < buffer->GetLength();

    // The signature follows the last LF; a digest never holds the field separator.
    const char* candidate = end;
    while (candidate > text && candidate[-1] != '\n')
        --candidate;
    char signature[MD5_HEX_LENGTH + 1];
    if (candidate > text && (size_t)(end - candidate) == MD5_HEX_LENGTH)
    {
        // Only memory keeps the digest of a text from being made: a signature not checked then would
        // be dropped at the next save.
        if (!ComputeSignature(text, (size_t)(candidate - text), signature))
        {
            m_bOutOfMemory = TRUE;
            return false;
        }
        if (std::memcmp(signature, candidate, MD5_HEX_LENGTH) == 0)
            m_bSigned = TRUE;
    }
    // Anything there but 32 hex digits (a digest, matching or not) is a line cut short.
    m_bLastLineCut = candidate < end && !IsHexDigest(candidate, (size_t)(end - candidate));

    bool header = true;
    for (const char* line = text; line < end;)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', (size_t)(end - line)));
        if (lineEnd == nullptr)
            break; // the signature, or a line without its LF
        if (!(header ? ParseHeader(line, lineEnd) : ParseEntry(line, lineEnd)))
            return false;
        header = false;
        line = lineEnd + 1;
    }
    SortAndTrim();
    return true;
}

bool CScoreFile::Format(CScoreFileBuffer* buffer, BOOL forceSignature) const
{
    buffer->Empty();
    bool done = AppendNumber(buffer, (int32_t)m_dwNumber1) && buffer->AppendChar('|') &&
                AppendNumber(buffer, (int32_t)m_dwNumber2) && buffer->AppendChar('|') &&
                AppendWide(buffer, m_strGameName) && buffer->AppendChar('\n');
    for (const CScoreFileEntry* entry : m_Entries)
    {
        done = done && AppendWide(buffer, entry->m_strName) && buffer->AppendChar('|') &&
               AppendNumber(buffer, entry->m_nScore) && buffer->AppendChar('|') &&
               AppendWide(buffer, entry->m_strExtra) && buffer->AppendChar('\n');
    }
    if (!done)
        return false;
    if (m_bSigned || forceSignature)
    {
        char signature[MD5_HEX_LENGTH + 1];
        return ComputeSignature(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetLength(),
                                signature) &&
               buffer->Append(signature, MD5_HEX_LENGTH);
    }
    return true;
}

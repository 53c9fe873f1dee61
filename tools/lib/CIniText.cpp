/*
 * Converts settings between UTF-8 text and the records of a CIniStore. Compile reads text line by
 * line into a new store file, and Dump walks a file's sections and records to write the text back,
 * refusing what Compile would read differently. Merge works on text alone and leaves the code page
 * check to Compile. LoadImage and LoadPath bring binary files into a store, and Image produces the
 * bytes to save. Output file indexes are set only on success.
 */
#include "tools/lib/CIniText.h"
#include "tools/lib/TextLines.h"

#include "core/base/CodePage.h"
#include "platform/system/SysText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

std::string AtLine(size_t line, const std::string& message)
{
    return "line " + std::to_string(line) + ": " + message;
}

// The header starts with its own size and then INI_MAGIC, both as little-endian 16-bit words. The
// length is tested first so that a short image is not read past its end.
bool HasHeader(const BYTE* image, int32_t size)
{
    return size >= INI_HEADER_SIZE && image[0] == INI_HEADER_SIZE && image[1] == 0 &&
           image[2] == (INI_MAGIC & 0xFF) && image[3] == (INI_MAGIC >> 8);
}
} // namespace

std::string CIniText::FromCodePage(const char* text)
{
    std::u16string wide;
    // The cast keeps codes 128 to 255 from turning negative where char is signed.
    for (const char* p = text; *p != 0; ++p)
        wide += AnsiToWideChar((unsigned char)*p);
    return SysUtf16ToUtf8(wide);
}

bool CIniText::ToCodePage(const std::string& utf8, std::string* out)
{
    out->clear();
    for (char16_t c : SysUtf8ToUtf16(utf8.c_str()))
    {
        char code = WideToAnsiChar(c);
        // A '?' from the conversion marks a character without a code, unless the character was a
        // question mark itself. On failure out holds the part converted so far.
        if (code == '?' && c != u'?')
            return false;
        *out += code;
    }
    return true;
}

bool CIniText::Compile(const std::string& text, CIniStore* store, int32_t* file, std::string* error)
{
    // Names, keys and values are handed to the store as C strings, so a NUL inside one would
    // silently cut it short.
    if (text.find('\0') != std::string::npos)
    {
        *error = "the text holds a NUL byte";
        return false;
    }
    int32_t index = store->NewFile(store->GetScramble());
    if (index < 0)
    {
        *error = "out of memory";
        return false;
    }
    int32_t section = -1;
    size_t lineNumber = 0;
    for (const std::string& line : SplitLines(text))
    {
        // Counted before the skip below, so messages give the line as an editor shows it, comments
        // and blank lines included.
        ++lineNumber;
        // Only a ';' in the first column makes a comment; with a blank before it the line is taken
        // as an entry.
        if (IsBlank(line) || line[0] == ';')
            continue;
        if (line[0] == '[')
        {
            std::string name;
            if (line.size() < 2 || line.back() != ']')
            {
                *error = AtLine(lineNumber, "a section line must end with ']'");
                return false;
            }
            if (!ToCodePage(line.substr(1, line.size() - 2), &name))
            {
                *error = AtLine(lineNumber, "the section name is not Windows-1251 text");
                return false;
            }
            section = store->AddSection(index, name.c_str(), 0);
            if (section < 0)
            {
                *error = AtLine(lineNumber, "the section cannot be made (name too long?)");
                return false;
            }
            continue;
        }
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c", and "=x" gives
        // an empty key.
        size_t equals = line.find('=');
        if (equals == std::string::npos)
        {
            *error = AtLine(lineNumber, "no '=' in the entry");
            return false;
        }
        if (section < 0)
        {
            *error = AtLine(lineNumber, "entry before the first section");
            return false;
        }
        std::string key;
        std::string value;
        if (!ToCodePage(line.substr(0, equals), &key) || !ToCodePage(line.substr(equals + 1), &value))
        {
            *error = AtLine(lineNumber, "the entry is not Windows-1251 text");
            return false;
        }
        if (store->SetRaw(section, key.c_str(), value.c_str()) != 1)
        {
            *error = AtLine(lineNumber, "the entry does not fit in a record");
            return false;
        }
    }
    *file = index;
    return true;
}

// Sections and keys keep the order of their first appearance and are compared byte for byte. "[a]
// x=1 y=2" followed by "[a] x=3" comes out as [a] with x=3, then y=2. merged is not touched until
// all texts have been read.
bool CIniText::Merge(const std::vector<std::string>& texts, std::string* merged, std::string* error)
{
    struct SSection
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<SSection> sections;
    for (size_t t = 0; t < texts.size(); ++t)
    {
        // Reset for each text, so a text cannot continue the last section of the one before it
        // without naming it.
        SSection* current = nullptr;
        size_t lineNumber = 0;
        for (const std::string& line : SplitLines(texts[t]))
        {
            ++lineNumber;
            if (IsBlank(line) || line[0] == ';')
                continue;
            if (line[0] == '[')
            {
                if (line.size() < 2 || line.back() != ']')
                {
                    *error = "text " + std::to_string(t + 1) + ", " +
                             AtLine(lineNumber, "a section line must end with ']'");
                    return false;
                }
                std::string name = line.substr(1, line.size() - 2);
                auto found = std::find_if(sections.begin(), sections.end(),
                                          [&](const SSection& s) { return s.name == name; });
                // Inserting may move the vector's elements and leave current dangling; it is
                // pointed at the found or new section straight afterwards.
                if (found == sections.end())
                    found = sections.insert(sections.end(), SSection{name, {}});
                current = &*found;
                continue;
            }
            size_t equals = line.find('=');
            // Both faults share this branch; a missing section is reported first, even when the
            // line has no '=' either.
            if (equals == std::string::npos || current == nullptr)
            {
                *error = "text " + std::to_string(t + 1) + ", " +
                         AtLine(lineNumber, current == nullptr ? "entry before the first section"
                                                               : "no '=' in the entry");
                return false;
            }
            std::string key = line.substr(0, equals);
            auto entry = std::find_if(current->entries.begin(), current->entries.end(),
                                      [&](const auto& e) { return e.first == key; });
            if (entry == current->entries.end())
                current->entries.emplace_back(key, line.substr(equals + 1));
            else
                entry->second = line.substr(equals + 1);
        }
    }
    merged->clear();
    for (const SSection& section : sections)
    {
        *merged += "[" + section.name + "]\n";
        for (const auto& entry : section.entries)
            *merged += entry.first + "=" + entry.second + "\n";
    }
    return true;
}

// For a loaded image, expected tracks where the next section must begin. It starts behind the
// header, if there is one, and moves to each read-only section's end, so any gap shows up as
// records that were not read. On failure text may hold the sections written so far.
bool CIniText::Dump(const CIniStore& store, int32_t file, std::string* text, std::string* error)
{
    if (file < 0 || file >= store.m_Files.m_nSize)
    {
        *error = "no such file";
        return false;
    }
    // The sections of a loaded image must cover it from behind the header to its end.
    const CIniFile* image = store.m_Files.m_pData[file];
    const BYTE* expected = image->m_pImage;
    if (expected != nullptr && HasHeader(expected, image->m_nImageSize))
        expected += INI_HEADER_SIZE;
    text->clear();
    for (const CIniSection* section : store.m_Sections)
    {
        if (section->m_nFile != file)
            continue;
        std::string name = FromCodePage(section->m_pName);
        if (image->m_pImage != nullptr && !section->m_bWritable)
        {
            // A section begins two bytes before m_pBlock. The check needs the store to list a
            // file's read-only sections in image order; writable ones do not take part.
            if (section->m_pBlock - 2 != expected)
            {
                *error = "damaged file: unreadable records before section \"" + name + "\"";
                return false;
            }
            expected = section->m_pEnd;
        }
        // A ']' inside the name is no obstacle, since Compile looks only at the last character:
        // "[a]b]" reads back as "a]b".
        if (name.find_first_of("\r\n") != std::string::npos)
        {
            *error = "the section name \"" + name + "\" has no text form";
            return false;
        }
        *text += "[" + name + "]\n";
        // Each record opens with its whole length as a little-endian word, those two bytes
        // included, then the key and the value, each NUL-terminated. Length bytes 0x2C 0x01 step
        // 300 bytes ahead.
        for (const BYTE* p = section->m_pFirst; p < section->m_pEnd; p += p[0] | (p[1] << 8))
        {
            const char* key = reinterpret_cast<const char*>(p + 2);
            std::string k = FromCodePage(key);
            std::string v = FromCodePage(key + std::strlen(key) + 1);
            // An '=' in the key would move the split, a leading ';' or '[' would make the line a
            // comment or a section, and a line break would cut it in two. An '=' in the value is
            // harmless because the first one splits.
            bool readsBack = k.find('=') == std::string::npos &&
                             (k.empty() || (k[0] != ';' && k[0] != '[')) &&
                             (k + v).find_first_of("\r\n") == std::string::npos;
            if (!readsBack)
            {
                *error = "section \"" + name + "\": the entry \"" + k + "\" has no text form";
                return false;
            }
            *text += k + "=" + v + "\n";
        }
    }
    // Catches records left over after the last section, which the check at each section's start
    // cannot see.
    if (image->m_pImage != nullptr && expected != image->m_pImage + image->m_nImageSize)
    {
        *error = "damaged file: records cannot be read to the end";
        return false;
    }
    return true;
}

bool CIniText::LoadImage(CIniStore* store, const std::vector<BYTE>& image, int32_t* file, std::string* error)
{
    if (image.empty())
    {
        *error = "empty file";
        return false;
    }
    // The store takes the size as int32_t, so a larger one would not survive the cast below.
    if (image.size() > INT32_MAX)
    {
        *error = "file too large";
        return false;
    }
    void* copy = std::malloc(image.size());
    if (copy == nullptr)
    {
        *error = "out of memory";
        return false;
    }
    std::memcpy(copy, image.data(), image.size());
    // The store gets a block of its own because the caller's vector is const; this function does
    // not touch the block after the call.
    int32_t result = store->LoadFromMemory(copy, (int32_t)image.size(), u"mem");
    if (result < 0)
    {
        *error =
            result == -10 ? "damaged file: checksum mismatch (or wrong scrambling)" : "cannot read the image";
        return false;
    }
    *file = result;
    return true;
}

bool CIniText::Image(const CIniStore& store, int32_t file, std::vector<BYTE>* image)
{
    image->clear();
    BYTE* built = nullptr;
    int32_t size = 0;
    if (store.BuildImage(file, &built, &size) != 1 || built == nullptr)
        return false;
    // The tick words are never read back; fixed words keep builds of the same content alike.
    std::memset(built + 8, 0, INI_HEADER_SIZE - 8);
    // Comes after the zeroing, so that the fixed words go through the scrambling like the rest.
    // The image is handed out only when this succeeds; otherwise it stays empty.
    bool scrambled = store.Scramble(built, size);
    if (scrambled)
        image->assign(built, built + size);
    // The built block belongs to this function and is released whether or not scrambling worked.
    std::free(built);
    return scrambled;
}

bool CIniText::LoadPath(CIniStore* store, const std::string& path, int32_t* file, std::string* error)
{
    int32_t result = store->Load(SysUtf8ToUtf16(path.c_str()).c_str());
    switch (result)
    {
    case -3:
        *error = "cannot open the file";
        return false;
    case -4:
        *error = "out of memory";
        return false;
    case -5:
        *error = "empty or unreadable file";
        return false;
    case -10:
        *error = "damaged file: checksum mismatch (or wrong scrambling)";
        return false;
    default:
        break;
    }
    *file = result;
    return true;
}

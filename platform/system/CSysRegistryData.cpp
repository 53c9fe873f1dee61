/*
 * Holds registry keys and their typed values in memory and converts them to and from a line-based
 * text. Parse empties the map, then feeds headers to AddKey and value lines to ParseValueLine,
 * which stores through SetValue; Format writes the same forms back. Lookups go by ASCII-folded
 * names, while the spelling is kept for output. Within a key, an index maps each folded name to a
 * position in the vector of values, so code that reorders the vector must rebuild the index.
 */
#include "platform/system/CSysRegistryData.h"
#include "platform/ByteOrder.h"

#include "platform/system/SysEscape.h"
#include "platform/system/SysText.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr DWORD TYPE_SZ = 1;
constexpr DWORD TYPE_DWORD = 4;

std::string_view TrimLine(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

// 1 to 8 hex digits after "0x".
bool ParseDword(std::string_view s, DWORD* value)
{
    // Ten characters at most leave eight hex digits, so the shifts below lose no bits; "0x1F"
    // gives 1, then 1 * 16 + 15 = 31.
    if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        return false;
    DWORD v = 0;
    for (size_t i = 2; i < s.size(); ++i)
    {
        int d = SysHexDigit(s[i]);
        if (d < 0)
            return false;
        v = (v << 4) | (DWORD)d;
    }
    *value = v;
    return true;
}

bool ParseHexBytes(std::string_view s, std::vector<BYTE>* bytes)
{
    if (s.size() % 2 != 0)
        return false;
    bytes->clear();
    bytes->reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2)
    {
        int hi = SysHexDigit(s[i]);
        int lo = SysHexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes->push_back((BYTE)(hi * 16 + lo));
    }
    return true;
}

// The UTF-16 text of a REG_SZ value that is exactly one terminated text and survives UTF-8.
bool AsPlainText(const std::vector<BYTE>& data, std::u16string* text)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    size_t n = data.size() / 2 - 1;
    std::u16string s(n, u'\0');
    for (size_t i = 0; i <= n; ++i)
    {
        char16_t c = (char16_t)ReadLe16(&data[2 * i]);
        // The zero must stand at the last position and nowhere before it, so a missing terminator
        // and an embedded zero both fail. The bytes 41 00 00 00 give "A".
        if ((i == n) != (c == 0))
            return false;
        if (i < n)
            s[i] = c;
    }
    // Only text that survives the trip through UTF-8 (bytes that are not UTF-8 included, as the lone
    // surrogates they travel as) is written as text.
    if (SysUtf8ToUtf16(SysUtf16ToUtf8(s).c_str()) != s)
        return false;
    *text = std::move(s);
    return true;
}

// The number 1..4294967295 that a value name spells in decimal (no sign, no leading zero), or 0.
uint32_t ListNumber(std::string_view name)
{
    // Ten digits at most cannot overflow the 64-bit sum; "4294967296" passes the loop and gives 0
    // at the range check.
    if (name.empty() || name.size() > 10 || name[0] < '1' || name[0] > '9')
        return 0;
    uint64_t n = 0;
    for (char c : name)
    {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (uint64_t)(c - '0');
    }
    return n <= 0xFFFFFFFFu ? (uint32_t)n : 0;
}

std::vector<BYTE> TextBytes(const std::u16string& text)
{
    std::vector<BYTE> out;
    out.reserve((text.size() + 1) * 2);
    for (char16_t c : text)
    {
        AppendLe16(out, c);
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}
} // namespace

SSysRegKey* CSysRegistryData::FindKey(std::string_view path)
{
    auto it = m_keys.find(SysFoldAscii(path));
    return it == m_keys.end() ? nullptr : &it->second;
}

// A key also exists when only a key below it is stored: "a\b" makes "a" exist.
bool CSysRegistryData::KeyExists(std::string_view path) const
{
    std::string folded = SysFoldAscii(path);
    if (m_keys.count(folded))
        return true;
    std::string prefix = folded + "\\";
    // The map is sorted, so if any name starts with the prefix, the first one not less than it
    // does. The closing backslash keeps "ab" from counting as a child of "a".
    auto it = m_keys.lower_bound(prefix);
    return it != m_keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

SSysRegKey& CSysRegistryData::AddKey(std::string_view path)
{
    auto [it, added] = m_keys.try_emplace(SysFoldAscii(path));
    if (added)
        it->second.path = std::string(path);
    return it->second;
}

// The pointer leads into the vector of values, so it may dangle once SetValue adds another name to
// the key.
SSysRegValue* CSysRegistryData::FindValue(SSysRegKey& key, std::string_view name)
{
    auto it = key.index.find(SysFoldAscii(name));
    return it == key.index.end() ? nullptr : &key.values[it->second];
}

void CSysRegistryData::SetValue(SSysRegKey& key, std::string_view name, DWORD type, const BYTE* data,
                                size_t size)
{
    std::string folded = SysFoldAscii(name);
    // The size before the push is the new value's position. An existing name keeps its place and
    // spelling and gets just the new type and data.
    auto [it, added] = key.index.try_emplace(folded, key.values.size());
    if (added)
        key.values.push_back(SSysRegValue{std::string(name), std::move(folded), type, {}});
    SSysRegValue& v = key.values[it->second];
    v.type = type;
    v.data.assign(data, data + size);
}

bool CSysRegistryData::ParseValueLine(std::string_view line, SSysRegKey& key)
{
    size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return false;
    std::string_view kind = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    std::string name;
    if (!SysReadQuoted(&rest, &name))
        return false;
    if (!rest.empty())
    {
        if (rest[0] != ' ')
            return false;
        rest.remove_prefix(1);
    }

    if (kind == "dword")
    {
        DWORD v;
        if (!ParseDword(rest, &v))
            return false;
        BYTE b[4];
        WriteLe32(b, v);
        SetValue(key, name, TYPE_DWORD, b, 4);
        return true;
    }
    if (kind == "sz")
    {
        std::string text;
        if (!SysReadQuoted(&rest, &text) || !rest.empty())
            return false;
        // SysUtf8ToUtf16 takes a C string here, which ends at the first zero, so such a text is
        // refused rather than stored cut short.
        if (memchr(text.data(), 0, text.size()))
            return false;
        std::vector<BYTE> bytes = TextBytes(SysUtf8ToUtf16(text.c_str()));
        SetValue(key, name, TYPE_SZ, bytes.data(), bytes.size());
        return true;
    }
    // Up to ten digits follow "hex:", so type cannot overflow 64 bits before the 32-bit limit is
    // checked below.
    if (kind.substr(0, 4) == "hex:" && kind.size() > 4 && kind.size() <= 14)
    {
        unsigned long long type = 0;
        for (char c : kind.substr(4))
        {
            if (c < '0' || c > '9')
                return false;
            type = type * 10 + (unsigned)(c - '0');
        }
        std::vector<BYTE> bytes;
        if (type > 0xFFFFFFFFull || !ParseHexBytes(rest, &bytes))
            return false;
        SetValue(key, name, (DWORD)type, bytes.data(), bytes.size());
        return true;
    }
    return false;
}

// A value already present wins, whatever its type or data. The result counts keys as well as
// values: a missing key with two values adds 3.
size_t CSysRegistryData::AddMissing(const CSysRegistryData& other)
{
    size_t added = 0;
    for (const auto& [folded, from] : other.m_keys)
    {
        auto [it, made] = m_keys.try_emplace(folded);
        SSysRegKey& key = it->second;
        if (made)
        {
            key.path = from.path;
            ++added;
        }
        for (const SSysRegValue& v : from.values)
        {
            if (key.index.count(v.folded))
                continue;
            SetValue(key, v.name, v.type, v.data.data(), v.data.size());
            ++added;
        }
    }
    return added;
}

// For a key held on both sides, the other side's numbered list replaces this one when a text here
// fails the usable test and none there does. Returns the number of keys changed.
size_t CSysRegistryData::TakeListsFrom(const CSysRegistryData& other, std::string_view countName,
                                       bool (*usable)(const std::string& text))
{
    size_t taken = 0;
    for (const auto& [folded, from] : other.m_keys)
    {
        auto it = m_keys.find(folded);
        auto fromCount = from.index.find(SysFoldAscii(countName));
        if (it == m_keys.end() || fromCount == from.index.end() ||
            from.values[fromCount->second].type != TYPE_DWORD)
            continue;
        SSysRegKey& key = it->second;
        // The list as the game reads it: the count, and the strings numbered up to it.
        auto listOf = [&](const SSysRegKey& k) {
            std::map<uint32_t, std::vector<BYTE>> list;
            auto count = k.index.find(SysFoldAscii(countName));
            if (count == k.index.end() || k.values[count->second].type != TYPE_DWORD ||
                k.values[count->second].data.size() != 4)
                return std::make_pair(DWORD(0), list);
            DWORD n = ReadLe32(k.values[count->second].data.data());
            for (const SSysRegValue& v : k.values)
            {
                uint32_t number = ListNumber(v.name);
                // With a count of 3, "2" is taken, while "4", "02" and values of another type are
                // left out.
                if (number != 0 && number <= n && v.type == TYPE_SZ)
                    list[number] = v.data;
            }
            return std::make_pair(n, list);
        };
        auto allUsable = [&](const std::map<uint32_t, std::vector<BYTE>>& list) {
            for (const auto& [number, data] : list)
            {
                std::u16string text;
                if (!AsPlainText(data, &text) || !usable(SysUtf16ToUtf8(text)))
                    return false;
            }
            return true;
        };
        auto mine = listOf(key);
        auto theirs = listOf(from);
        // An empty list passes allUsable, so a list without strings here is kept, and past this
        // line the key has at least one value that inList matches. An empty list on the other side
        // can still replace a failing one.
        if (mine == theirs || allUsable(mine.second) || !allUsable(theirs.second))
            continue;
        // The list takes the place of the old one among the key's values.
        const std::string foldedCount = SysFoldAscii(countName);
        auto inList = [&](const SSysRegValue& v) {
            // This is wider than listOf: numbered values beyond the count or of another type
            // belong to the list too, so old leftovers go and the other side's come along.
            return ListNumber(v.name) != 0 || v.folded == foldedCount;
        };
        std::vector<SSysRegValue> values;
        bool placed = false;
        for (SSysRegValue& v : key.values)
        {
            if (!inList(v))
                values.push_back(std::move(v));
            else if (!placed)
            {
                // The whole new list goes in where the first old entry stood, and later old
                // entries are dropped: x, count, 1, y becomes x, the new list, y.
                for (const SSysRegValue& listed : from.values)
                {
                    if (inList(listed))
                        values.push_back(listed);
                }
                placed = true;
            }
        }
        key.values = std::move(values);
        key.index.clear();
        for (size_t i = 0; i < key.values.size(); ++i)
            key.index[key.values[i].folded] = i;
        ++taken;
    }
    return taken;
}

size_t CSysRegistryData::Parse(std::string_view text)
{
    m_keys.clear();
    size_t skipped = 0;
    SSysRegKey* current = nullptr;
    while (!text.empty())
    {
        size_t end = text.find('\n');
        std::string_view line = TrimLine(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[')
        {
            // A bad header leaves no current key, so value lines under it count as skipped instead
            // of landing in the key before. A repeated header continues the same key, where a
            // later value replaces an earlier one of that name.
            current = nullptr;
            std::string path;
            if (line.size() >= 2 && line.back() == ']' &&
                SysUnescapeText(line.substr(1, line.size() - 2), &path) && !path.empty())
                current = &AddKey(path);
            else
                ++skipped;
            continue;
        }
        if (!current || !ParseValueLine(line, *current))
            ++skipped;
    }
    return skipped;
}

std::string CSysRegistryData::Format() const
{
    std::string out = "# Fizzlo registry\n";
    for (const auto& [folded, key] : m_keys)
    {
        out += "\n[" + SysEscapeText(key.path) + "]\n";
        for (const SSysRegValue& v : key.values)
        {
            std::u16string text;
            if (v.type == TYPE_DWORD && v.data.size() == 4)
            {
                char buf[16];
                unsigned value = ReadLe32(v.data.data());
                snprintf(buf, sizeof buf, "0x%08X", value);
                out += "dword " + SysQuote(v.name) + " " + buf + "\n";
            }
            else if (v.type == TYPE_SZ && AsPlainText(v.data, &text))
            {
                out += "sz " + SysQuote(v.name) + " " + SysQuote(SysUtf16ToUtf8(text)) + "\n";
            }
            else
            {
                // What the two forms above cannot carry exactly goes out as type number and bytes:
                // a TYPE_DWORD value of the two bytes 01 00 is written as hex:4 with 0100, and
                // Parse restores its type and size.
                static const char digits[] = "0123456789abcdef";
                out += "hex:" + std::to_string(v.type) + " " + SysQuote(v.name);
                if (!v.data.empty())
                    out += " ";
                for (BYTE b : v.data)
                {
                    out += digits[b >> 4];
                    out += digits[b & 15];
                }
                out += "\n";
            }
        }
    }
    return out;
}

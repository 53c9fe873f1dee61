// Settings images from outside: load plain and scrambled, read every value in every form, and check
// that an image that dumps to text compiles back to the same text.
#include "core/settings/CIniStore.h"
#include "tools/lib/CIniText.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// Walks the section's raw records instead of a list of known keys, so keys that no game code asks
// for are read too. Results are thrown away: the calls only have to finish on odd values, and
// blocks they allocate are freed here.
void ReadEverything(const CIniSection* section)
{
    // A record starts with its own size in two bytes, low byte first, and the key text follows at
    // p + 2. Bytes 0x0C 0x00 move p on by 12. A size of zero would keep the loop in place.
    for (const BYTE* p = section->m_pFirst; p < section->m_pEnd; p += p[0] | (p[1] << 8))
    {
        const char* key = reinterpret_cast<const char*>(p + 2);
        int64_t numbers = section->GetInt(key, 0) + section->GetDword(key, 0) + section->GetHex(key, 0) +
                          section->GetBool(key, false);
        double real = section->GetDouble(key, 0);
        (void)real;
        CWString text;
        section->GetString(key, &text);
        RECT rect;
        section->GetRect(key, &rect);
        section->GetRectLTRB(key, &rect);
        COLORREF color;
        section->GetColor(key, &color);
        POINT point;
        section->GetPoint(key, &point);
        int32_t eight[16];
        section->GetInts8(key, eight);
        // A non-null buffer with count 16 offers storage of this function's own; the null pointer
        // further down asks for a new array, which the caller must delete.
        int32_t* buffer = eight;
        int32_t count = 16;
        section->GetIntArray(key, &buffer, &count);
        CDynArray<int32_t> ints;
        section->GetIntList(key, &ints);
        CDynArray<POINT> points;
        section->GetPointList(key, &points);
        int32_t* allocated = nullptr;
        int32_t allocatedCount = 0;
        if (section->GetIntArray(key, &allocated, &allocatedCount))
            delete[] allocated;
        BYTE* bytes = nullptr;
        if (section->GetBinary(key, &bytes, 0) >= 0)
            delete[] bytes;
        (void)numbers;
    }
    // This getter takes no key, so one call per section is enough.
    RECT xywh;
    section->GetRectXYWH(&xywh);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<BYTE> image(data, data + size);
    for (BOOL scramble : {FALSE, TRUE})
    {
        CIniStore store;
        store.SetScramble(scramble);
        int32_t file = -1;
        std::string error;
        // The same bytes are tried in both modes, so failing to load in one is normal and only
        // skips that pass.
        if (!CIniText::LoadImage(&store, image, &file, &error))
            continue;
        for (const CIniSection* section : store.m_Sections)
            ReadEverything(section);
        CWString name;
        for (int32_t i = store.FirstSectionName(&name); i >= 0; i = store.NextSectionName(i, &name))
            store.FindSection(store.GetSection(i)->m_pName);

        std::string text;
        // Only a store that can be dumped is held to the round trip. The text is compared, not the
        // input bytes, as different images may give the same text.
        if (CIniText::Dump(store, file, &text, &error))
        {
            CIniStore again;
            int32_t copy = -1;
            std::string back;
            if (!CIniText::Compile(text, &again, &copy, &error) ||
                !CIniText::Dump(again, copy, &back, &error) || back != text)
                std::abort();
        }
        BYTE* built = nullptr;
        int32_t builtSize = 0;
        if (store.BuildImage(file, &built, &builtSize) == 1)
        {
            CIniStore rebuilt;
            // The binary round trip compares just the number of sections.
            if (rebuilt.LoadFromMemory(built, builtSize, u"mem") < 0 ||
                rebuilt.m_Sections.m_nSize != store.m_Sections.m_nSize)
                std::abort();
        }
    }
    return 0;
}

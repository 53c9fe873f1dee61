// The decoders against the PngSuite corpus: every valid PNG gives its reference pixels (after 5:6:5
// truncation), every corrupt one is refused, and the BMP copies give the same pixels.
#include "platform/kit/CKitSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The corpus kept with the tests: the images, their reference pixels and the corpus's licence.
fs::path SuiteDir()
{
    return fs::path(std::getenv("FZ_SOURCE_DIR")) / "tests" / "kit" / "pngsuite";
}

std::vector<BYTE> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The reference: a flat JSON array of r, g, b, a values.
std::vector<int> ReadReference(const fs::path& path)
{
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> values;
    const char* p = text.c_str();
    while (*p)
    {
        if (isdigit((unsigned char)*p))
        {
            char* end = nullptr;
            values.push_back((int)std::strtol(p, &end, 10));
            p = end;
        }
        else
            ++p;
    }
    return values;
}

// Compares a decoded surface with the reference; 16-bit references keep their high bytes. Where the
// colour of fully transparent pixels is not defined, they may be left out.
void ExpectPixels(const CKitSurface& s, const std::vector<int>& ref, int shift, const std::string& name,
                  bool skipTransparent = false)
{
    ASSERT_EQ(ref.size(), (size_t)s.GetWidth() * s.GetHeight() * 4) << name;
    int bad = 0;
    for (size_t i = 0; i < ref.size() / 4; ++i)
    {
        if (skipTransparent && ref[4 * i + 3] == 0)
            continue;
        int r = ref[4 * i] >> shift, g = ref[4 * i + 1] >> shift, b = ref[4 * i + 2] >> shift;
        WORD want = (WORD)((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        WORD got = s.Pixels()[i];
        if (got != want && bad++ < 3)
            ADD_FAILURE() << name << " pixel " << i << ": " << std::hex << got << " want " << want;
    }
    EXPECT_EQ(bad, 0) << name;
}

// The bit depth is the last two characters of a PngSuite name.
int Depth(const std::string& name)
{
    return std::stoi(name.substr(name.size() - 2));
}

class PngSuite : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* folder : {"png", "json", "bmp"})
            ASSERT_TRUE(fs::is_directory(SuiteDir() / folder)) << SuiteDir() / folder;
    }
};
} // namespace

TEST_F(PngSuite, ValidImagesMatchTheirReferences)
{
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(SuiteDir() / "png"))
    {
        std::string name = entry.path().stem().string();
        if (name[0] == 'x' || entry.path().extension() != ".png")
            continue;
        std::vector<BYTE> data = ReadFile(entry.path());
        CKitSurface s;
        ASSERT_EQ(s.CreateFromImage(data.data(), data.size()), S_OK) << name;
        ExpectPixels(s, ReadReference(SuiteDir() / "json" / (name + ".json")), Depth(name) == 16 ? 8 : 0,
                     name);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST_F(PngSuite, CorruptImagesAreRefused)
{
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(SuiteDir() / "png"))
    {
        std::string name = entry.path().stem().string();
        if (name[0] != 'x')
            continue;
        std::vector<BYTE> data = ReadFile(entry.path());
        CKitSurface s;
        EXPECT_TRUE(FAILED(s.CreateFromImage(data.data(), data.size()))) << name;
        EXPECT_FALSE(s.HasPixels()) << name;
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST_F(PngSuite, BmpCopiesGiveTheSamePixels)
{
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(SuiteDir() / "bmp"))
    {
        std::string name = entry.path().stem().string();
        std::vector<BYTE> data = ReadFile(entry.path());
        CKitSurface s;
        ASSERT_EQ(s.CreateFromImage(data.data(), data.size()), S_OK) << name;
        // 16-bit images were written as 8-bit copies: compare with the 8-bit reference where there is one.
        // The copies store fully transparent pixels as black.
        fs::path to8 = SuiteDir() / "json" / (name + "_to8.json");
        bool wide = !fs::exists(to8) && Depth(name) == 16;
        ExpectPixels(s, ReadReference(fs::exists(to8) ? to8 : SuiteDir() / "json" / (name + ".json")),
                     wide ? 8 : 0, name, true);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

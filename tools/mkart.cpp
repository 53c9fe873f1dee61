// The content generator for pictures and fonts. Each command writes OUT.ebm (the picture, magenta where
// transparent) and OUT_a.ebm (its mask or alpha):
//   mkart bubble OUT size=44 color=R,G,B [frames=N]        N frames, each a little brighter
//   mkart button OUT size=WxH color=R,G,B                  two frames: up and pressed
//   mkart panel OUT size=WxH color=R,G,B[,A] border=R,G,B[,A] radius=N
//   mkart image OUT in=FILE.png [frames=N]                 RGBA art, cut into N frames side by side
//   mkart font OUT px=N color=R,G,B chars=@EN|@RU|@ENRU|@NAME|TEXT [font=FILE.ttf] [apart=TEXT]
//                                                          @NAME: the characters of names (NameCharsList)
//                                                          apart: characters drawn clear of both ends
//                                                          of their advance (tools/lib/ArtStrips.h)
//   mkart gun OUT part=NAME ...                            the crossbow's corner (tools/lib/ArtGun.h)
//   mkart wood OUT part=NAME ...                           signs and boards (tools/lib/ArtWood.h)
//   mkart screens OUT part=NAME ...                        the menus' pictures (tools/lib/ArtScreens.h)
//   mkart field OUT part=NAME ...                          the bubbles and the field (tools/lib/ArtField.h)
//   mkart --recipe FILE OUTDIR                             one command per line ('#' comments), OUT and
//                                                          in= relative to OUTDIR and the recipe's folder
#include "core/graphics/CBitmapFont.h"
#include "platform/system/SysText.h"
#include "tools/lib/ArtField.h"
#include "tools/lib/ArtGun.h"
#include "tools/lib/ArtScreens.h"
#include "tools/lib/ArtShapes.h"
#include "tools/lib/ArtStrips.h"
#include "tools/lib/ArtWood.h"
#include "tools/lib/ToolFiles.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// One drawing order, from the command line or a recipe line. The out member is a path without its
// ending; the writers add ".ebm" and "_a.ebm" to it.
struct Command
{
    std::string kind;
    std::string out;
    std::map<std::string, std::string> args;
};

// Prints at once and returns false, so the callers only pass the false on and the message appears
// once.
bool Fail(const std::string& message)
{
    std::fprintf(stderr, "mkart: %s\n", message.c_str());
    return false;
}

// Splits text at the separator and converts each part, so "10,20" gives 10 and 20. On false, out
// may hold the parts before the bad one.
bool ParseInts(const std::string& text, char separator, std::vector<int>* out)
{
    std::istringstream in(text);
    std::string part;
    out->clear();
    while (std::getline(in, part, separator))
    {
        try
        {
            size_t used = 0;
            out->push_back(std::stoi(part, &used));
            // stoi stops at the first character that is not part of the number: for "12px" it uses
            // 2 of 4 characters, and the part is refused. It throws for a part with no number or
            // one too large for an int, which the catch turns into false.
            if (used != part.size())
                return false;
        }
        catch (...)
        {
            return false;
        }
    }
    return !out->empty();
}

// Three values make an opaque colour, as alpha then becomes 255; a fourth gives the alpha. The
// range is checked before the casts to BYTE, which would wrap 256 to 0.
bool Color(const Command& c, const std::string& key, ArtColor* color)
{
    std::vector<int> v;
    auto it = c.args.find(key);
    if (it == c.args.end() || !ParseInts(it->second, ',', &v) || (v.size() != 3 && v.size() != 4))
        return Fail(c.out + ": " + key + "=R,G,B[,A] is needed");
    for (int x : v)
        if (x < 0 || x > 255)
            return Fail(c.out + ": " + key + " values run from 0 to 255");
    *color = ArtColor{(BYTE)v[0], (BYTE)v[1], (BYTE)v[2], (BYTE)(v.size() == 4 ? v[3] : 255)};
    return true;
}

bool Number(const Command& c, const std::string& key, int def, int lo, int hi, int* value)
{
    auto it = c.args.find(key);
    std::vector<int> v;
    if (it == c.args.end())
    {
        // A default below lo marks the key as required: size passes -1 with a lowest value of 2,
        // while frames passes 1 and may be left out.
        if (def < lo)
            return Fail(c.out + ": " + key + "= is needed");
        *value = def;
        return true;
    }
    // Exactly one number is accepted, with both limits included; "3,4" parses but has two values
    // and is refused.
    if (!ParseInts(it->second, ',', &v) || v.size() != 1 || v[0] < lo || v[0] > hi)
        return Fail(c.out + ": " + key + " must be a number from " + std::to_string(lo) + " to " +
                    std::to_string(hi));
    *value = v[0];
    return true;
}

// The separator is a small x, so "64x32" gives a width of 64 and a height of 32.
bool Size(const Command& c, int* w, int* h)
{
    std::vector<int> v;
    auto it = c.args.find("size");
    if (it == c.args.end() || !ParseInts(it->second, 'x', &v) || v.size() != 2 || v[0] < 1 || v[1] < 1 ||
        v[0] > 4096 || v[1] > 4096)
        return Fail(c.out + ": size=WxH is needed (1 to 4096)");
    *w = v[0], *h = v[1];
    return true;
}

bool Write(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::string error;
    // Fail runs only when the write failed, and its false becomes the result.
    return ToolWriteFile(path, bytes, &error) || Fail(error);
}

// The picture goes first; if it cannot be written, the mask is not tried.
bool WriteFrames(const std::string& out, const std::vector<CArtImage>& frames)
{
    return Write(out + ".ebm", ArtStrip565(frames)) && Write(out + "_a.ebm", ArtStrip8GA(frames));
}

// Draws one command's frames and writes them. Relative in= and font= paths start at inputDir,
// while c.out is used as it stands, so the caller must have placed it already. Each branch fills
// frames for the shared write at the end, except font, which writes its own pair.
bool Run(const Command& c, const fs::path& inputDir)
{
    std::vector<CArtImage> frames;
    if (c.kind == "bubble")
    {
        int size, count;
        ArtColor color;
        if (!Number(c, "size", -1, 2, 1024, &size) || !Color(c, "color", &color) ||
            !Number(c, "frames", 1, 1, 64, &count))
            return false;
        // The last argument rises evenly from 0 to 0.5: three frames get 0, 0.25 and 0.5. A single
        // frame takes 0, which also avoids dividing by zero.
        for (int i = 0; i < count; ++i)
            frames.push_back(ArtBubble(size, color, count > 1 ? 0.5 * i / (count - 1) : 0));
    }
    else if (c.kind == "button")
    {
        int w, h;
        ArtColor color;
        if (!Size(c, &w, &h) || !Color(c, "color", &color))
            return false;
        frames = {ArtButton(w, h, color, false), ArtButton(w, h, color, true)};
    }
    else if (c.kind == "panel")
    {
        int w, h, radius;
        ArtColor fill, border;
        if (!Size(c, &w, &h) || !Color(c, "color", &fill) || !Color(c, "border", &border) ||
            !Number(c, "radius", 0, 0, 1024, &radius))
            return false;
        frames = {ArtPanel(w, h, fill, border, radius)};
    }
    else if (c.kind == "image")
    {
        auto in = c.args.find("in");
        int count;
        if (in == c.args.end())
            return Fail(c.out + ": in=FILE.png is needed");
        if (!Number(c, "frames", 1, 1, 1024, &count))
            return false;
        CArtImage art;
        std::string error;
        // Joining with an absolute path yields that path alone, so in= may also name a file
        // outside inputDir.
        if (!art.LoadPng((inputDir / in->second).string(), &error))
            return Fail(error);
        // A picture 96 wide makes 4 frames of 24; one 97 wide leaves a remainder of 1 and is
        // refused.
        if (art.Width() % count != 0)
            return Fail(c.out + ": the width does not split into " + std::to_string(count) + " frames");
        int fw = art.Width() / count;
        for (int i = 0; i < count; ++i)
        {
            // Copies columns i * fw up to the next frame's start: with frames 24 wide, frame 2
            // begins at column 48.
            CArtImage frame(fw, art.Height());
            for (int y = 0; y < art.Height(); ++y)
                for (int x = 0; x < fw; ++x)
                    frame.Set(x, y, art.At(i * fw + x, y));
            frames.push_back(frame);
        }
    }
    else if (c.kind == "gun")
    {
        std::string error;
        // The part generators read the raw arguments themselves and leave their message in error;
        // the output name is put before it here.
        if (!ArtGunFrames(c.args, &frames, &error))
            return Fail(c.out + ": " + error);
    }
    else if (c.kind == "wood")
    {
        std::string error;
        if (!ArtWoodFrames(c.args, &frames, &error))
            return Fail(c.out + ": " + error);
    }
    else if (c.kind == "field")
    {
        std::string error;
        if (!ArtFieldFrames(c.args, &frames, &error))
            return Fail(c.out + ": " + error);
    }
    else if (c.kind == "screens")
    {
        std::string error;
        if (!ArtScreenFrames(c.args, inputDir.string(), &frames, &error))
            return Fail(c.out + ": " + error);
    }
    else if (c.kind == "font")
    {
        int px;
        ArtColor color;
        auto chars = c.args.find("chars");
        if (!Number(c, "px", -1, 4, 256, &px) || !Color(c, "color", &color))
            return false;
        if (chars == c.args.end())
            return Fail(c.out + ": chars=@EN|@RU|@ENRU|@NAME|TEXT is needed");
        // Only these exact @ words name a list. Other text is taken as the characters themselves,
        // even when it starts with @.
        std::u16string list = chars->second == "@EN"     ? CharsetList(CHARSET_EN)
                              : chars->second == "@RU"   ? CharsetList(CHARSET_RU)
                              : chars->second == "@ENRU" ? CharsetList(CHARSET_ENRU)
                              : chars->second == "@NAME" ? NameCharsList()
                                                         : SysUtf8ToUtf16(chars->second.c_str());
        std::u32string wide(list.begin(), list.end());
        auto file = c.args.find("font");
        // Without font= the default face is looked up. An absolute path, or one that exists under
        // inputDir, is used directly; anything else is looked up by name.
        std::string path = file == c.args.end() ? FindDejaVuFont("DejaVuSans.ttf")
                           : fs::path(file->second).is_absolute() || fs::exists(inputDir / file->second)
                               ? (inputDir / file->second).string()
                               : FindDejaVuFont(file->second);
        CFontRenderer renderer;
        ArtFontStrip strip;
        std::string error;
        // An empty path means that the lookup found nothing.
        if (path.empty())
            return Fail(c.out + ": no such font");
        auto apart = c.args.find("apart");
        std::u16string apartList = apart == c.args.end() ? u"" : SysUtf8ToUtf16(apart->second.c_str());
        // The font must be open at its pixel size before it can render. Both steps report through
        // the same error string.
        if (!renderer.Open(path, px, &error) ||
            !ArtRenderFont(renderer, wide, color, &strip, &error,
                           std::u32string(apartList.begin(), apartList.end())))
            return Fail(c.out + ": " + error);
        // The strip already holds the bytes of both files, so it does not pass through
        // WriteFrames.
        return Write(c.out + ".ebm", strip.image) && Write(c.out + "_a.ebm", strip.alpha);
    }
    else
        return Fail("unknown command \"" + c.kind + "\"");
    return WriteFrames(c.out, frames);
}

// Takes the kind and the output name by position and the rest as key=value. Keys are not checked
// against the kind here.
bool Parse(const std::vector<std::string>& words, Command* c)
{
    if (words.size() < 2)
        return Fail("a command needs a kind and an output name");
    c->kind = words[0];
    c->out = words[1];
    for (size_t i = 2; i < words.size(); ++i)
    {
        size_t eq = words[i].find('=');
        // An equals sign in front would leave an empty key, so it is refused as well.
        if (eq == std::string::npos || eq == 0)
            return Fail("expected key=value, not \"" + words[i] + "\"");
        // Splits at the first equals sign, so a value may contain more: "apart==" stores "=" under
        // apart. A repeated key keeps its last value.
        c->args[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    return true;
}

// Runs the commands in order and stops at the first that fails; pictures written before it stay.
// Returns an exit status, 0 or 1, where the other functions here return a bool.
int RunRecipe(const fs::path& recipe, const fs::path& outDir)
{
    std::string text, error;
    if (!ToolReadFile(recipe.string(), &text, &error))
        return Fail(error), 1;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line))
    {
        // Counted before blank lines and comments are skipped, so the number in a message matches
        // the line in an editor.
        ++lineNo;
        std::istringstream words(line);
        std::vector<std::string> w;
        // Words split at white space and quotes have no meaning, so a value cannot contain a
        // space.
        for (std::string word; words >> word;)
            w.push_back(word);
        // Only a line whose first word starts with '#' is a comment; the sign later in a line is
        // ordinary text.
        if (w.empty() || w[0][0] == '#')
            continue;
        Command c;
        // Parse has already printed what is wrong; this adds the recipe and line.
        if (!Parse(w, &c))
            return std::fprintf(stderr, "mkart: %s:%d\n", recipe.c_str(), lineNo), 1;
        // An absolute output name replaces outDir in this join.
        c.out = (outDir / c.out).string();
        // The folder of "art/all.txt" is "art". A bare file name has an empty parent, which leaves
        // input paths relative to the working directory.
        if (!Run(c, recipe.parent_path()))
            return std::fprintf(stderr, "mkart: %s:%d\n", recipe.c_str(), lineNo), 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--recipe")
        return RunRecipe(argv[2], argv[3]);
    std::vector<std::string> words(argv + 1, argv + argc);
    Command c;
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: mkart KIND OUT key=value... | mkart --recipe FILE OUTDIR\n");
        return 2;
    }
    // Here the output name is used as typed, and inputs are found from the working directory. Run
    // is skipped when Parse fails.
    return Parse(words, &c) && Run(c, fs::current_path()) ? 0 : 1;
}

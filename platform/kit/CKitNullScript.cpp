/*
 * Turns the presented frames of the headless display into a clock for scripted input. Load reads
 * the settings and Parse turns the input text into events sorted by frame; OnPresented then counts
 * frames and walks the sorted list once with m_nNext. Input events are built as SDL events and
 * given straight to SysTranslateDesktopEvent, without passing through SDL's queue. Dumps go from
 * OnPresented through Dump to WritePng, which can also be used alone.
 */
#include "platform/kit/CKitNullScript.h"

#include "platform/kit/CKitSurface.h"
#include "platform/system/SysEscape.h"
#include "platform/system/SysFd.h"
#include "platform/system/SysMessages.h"

#include <SDL.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{
void Translate(const SDL_Event& e)
{
    SysTranslateDesktopEvent(&e);
}

void MouseButton(Uint32 type, LONG x, LONG y)
{
    // The braces zero the whole event, so fields not set here, such as the window id, reach the
    // translation as 0.
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    Translate(e);
}

void Key(Uint32 type, SDL_Keycode key)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    Translate(e);
}

// A line as it can be shown in a message: control bytes as \xNN and the backslash doubled.
std::string Printable(const std::string& line)
{
    std::string out;
    for (unsigned char c : line)
    {
        // The byte is unsigned, so values from 0x80 up pass through unchanged and UTF-8 text stays
        // readable. A tab becomes \x09.
        if (c < 0x20 || c == 0x7F)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
        else if (c == '\\')
            out += "\\\\";
        else
            out += (char)c;
    }
    return out;
}

// The whole of a regular file. False with the reason when it cannot be read.
bool ReadInputFile(const char* path, std::string* text, std::string* reason)
{
    // Not blocking on a pipe: only a regular file is taken.
    int fd = SysOpenFd(path, O_RDONLY | O_NONBLOCK);
    struct stat st;
    bool ok = fd >= 0 && ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode))
    {
        *reason = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        ::close(fd);
        return false;
    }
    ok = ok && SysReadFd(fd, text);
    // The reason is taken from errno before close, which may set errno itself.
    if (!ok)
        *reason = std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    return ok;
}
} // namespace

bool CKitNullScript::Parse(const std::string& text, std::string& errors)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool ok = true;
    while (std::getline(in, line))
    {
        ++number;
        // The comment is cut off before the line is split, so a # also ends the text of a "text"
        // event. A line with nothing left is skipped and is no error.
        size_t hash = line.find('#');
        std::string body = hash == std::string::npos ? line : line.substr(0, hash);
        std::istringstream words(body);
        std::string frame;
        if (!(words >> frame))
            continue;
        SEvent event;
        char* end = nullptr;
        unsigned long n = std::strtoul(frame.c_str(), &end, 10);
        // The number must fill the whole word: "12x" leaves end at the x and is refused, as are 0
        // and values that do not fit a DWORD.
        bool good = *end == 0 && n > 0 && n <= 0xFFFFFFFFul && (words >> event.strKind);
        event.nFrame = (DWORD)n;
        const std::string& kind = event.strKind;
        if (good && (kind == "down" || kind == "up" || kind == "move"))
            good = (bool)(words >> event.x >> event.y);
        else if (good && (kind == "key" || kind == "keydown" || kind == "keyup"))
            good = (words >> event.strText) && SDL_GetKeyFromName(event.strText.c_str()) != SDLK_UNKNOWN;
        else if (good && kind == "text")
        {
            // Takes the rest of the line, inner blanks included: "12 text a b" gives "a b". The
            // blanks before the text are skipped first, so text made of blanks alone counts as
            // empty and is refused.
            std::getline(words >> std::ws, event.strText);
            good = !event.strText.empty();
        }
        else if (good && kind != "dump" && kind != "close")
            good = false;
        std::string rest;
        // A word left over makes the line bad: "5 down 10 20 30" is refused, not read as 10, 20.
        if (good && kind != "text" && (words >> rest))
            good = false;
        if (!good)
        {
            errors += "line " + std::to_string(number) + ": cannot read \"" + Printable(line) + "\"\n";
            ok = false;
            continue;
        }
        m_Events.push_back(event);
    }
    // OnPresented needs ascending frames. The sort is stable so that events of the same frame keep
    // their order in the file, such as a "down" before its "up".
    std::stable_sort(m_Events.begin(), m_Events.end(),
                     [](const SEvent& a, const SEvent& b) { return a.nFrame < b.nFrame; });
    return ok;
}

bool CKitNullScript::Load()
{
    // A variable that is set but empty counts as unset, here and for the other three.
    if (const char* frames = std::getenv("FIZZLO_NULL_FRAMES"); frames && *frames)
    {
        DWORD n = 0;
        if (!SysParseDecimalDword(frames, &n) || n == 0)
        {
            std::fprintf(stderr,
                         "FIZZLO_NULL_FRAMES: \"%s\" is not a number of frames from 1 to 4294967295\n",
                         Printable(frames).c_str());
            return false;
        }
        m_nCloseAfter = n;
    }
    if (const char* step = std::getenv("FIZZLO_NULL_LOCKSTEP"); step && *step)
    {
        if (std::strcmp(step, "0") != 0 && std::strcmp(step, "1") != 0)
        {
            std::fprintf(stderr, "FIZZLO_NULL_LOCKSTEP: \"%s\" is neither 0 nor 1\n",
                         Printable(step).c_str());
            return false;
        }
        m_bLockStep = step[0] == '1';
    }
    if (const char* dir = std::getenv("FIZZLO_NULL_DUMP"); dir && *dir)
        m_strDumpDir = dir;
    if (const char* file = std::getenv("FIZZLO_NULL_INPUT"); file && *file)
    {
        std::string text, reason;
        if (!ReadInputFile(file, &text, &reason))
        {
            std::fprintf(stderr, "FIZZLO_NULL_INPUT: cannot read %s: %s\n", file, reason.c_str());
            return false;
        }
        std::string errors;
        if (!Parse(text, errors))
        {
            // Parse returns its messages as one string; it is split again so that each line on
            // stderr carries the variable and the file name.
            std::istringstream lines(errors);
            for (std::string line; std::getline(lines, line);)
                std::fprintf(stderr, "FIZZLO_NULL_INPUT: %s: %s\n", file, line.c_str());
        }
    }
    return true;
}

void CKitNullScript::OnPresented(const CKitSurface& backBuffer)
{
    // Counted first, so the first presented picture is frame 1, which matches the smallest frame
    // number Parse accepts.
    ++m_nFrames;
    for (; m_nNext < m_Events.size() && m_Events[m_nNext].nFrame <= m_nFrames; ++m_nNext)
    {
        const SEvent& e = m_Events[m_nNext];
        if (e.nFrame < m_nFrames)
            continue; // a frame that passed before the display opened
        if (e.strKind == "down")
            MouseButton(SDL_MOUSEBUTTONDOWN, e.x, e.y);
        else if (e.strKind == "up")
            MouseButton(SDL_MOUSEBUTTONUP, e.x, e.y);
        else if (e.strKind == "move")
        {
            SDL_Event m{};
            m.type = SDL_MOUSEMOTION;
            m.motion.x = e.x;
            m.motion.y = e.y;
            Translate(m);
        }
        else if (e.strKind == "key" || e.strKind == "keydown" || e.strKind == "keyup")
        {
            SDL_Keycode key = SDL_GetKeyFromName(e.strText.c_str());
            // "key" passes both tests and sends a press and a release; "keydown" and "keyup" each
            // send one half.
            if (e.strKind != "keyup")
                Key(SDL_KEYDOWN, key);
            if (e.strKind != "keydown")
                Key(SDL_KEYUP, key);
        }
        else if (e.strKind == "text")
        {
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            // Copies one byte less than the array holds; the zeroed event supplies the terminator.
            std::strncpy(t.text.text, e.strText.c_str(), sizeof t.text.text - 1);
            Translate(t);
        }
        else if (e.strKind == "dump")
            Dump(backBuffer);
        else if (e.strKind == "close")
        {
            SDL_Event q{};
            q.type = SDL_QUIT;
            Translate(q);
        }
    }
    // Runs after the events of this frame, so the last picture is dumped after they were sent and
    // the close request comes last. The equality makes it happen at that one frame, not at each
    // later one.
    if (m_nCloseAfter > 0 && m_nFrames == m_nCloseAfter)
    {
        Dump(backBuffer);
        SDL_Event q{};
        q.type = SDL_QUIT;
        Translate(q);
    }
}

void CKitNullScript::Dump(const CKitSurface& backBuffer)
{
    if (m_strDumpDir.empty())
        return;
    char name[32];
    // Five digits are a minimum: frame 12 gives frame-00012.png, and the largest DWORD, with ten
    // digits, still fits the 32 bytes.
    std::snprintf(name, sizeof name, "/frame-%05u.png", (unsigned)m_nFrames);
    if (!WritePng(backBuffer, m_strDumpDir + name))
        std::fprintf(stderr, "FIZZLO_NULL_DUMP: cannot write %s%s\n", m_strDumpDir.c_str(), name);
}

bool CKitNullScript::WritePng(const CKitSurface& surface, const std::string& path)
{
    const WORD* pixels = surface.Pixels();
    LONG width = surface.GetWidth();
    LONG height = surface.GetHeight();
    if (!pixels || width <= 0 || height <= 0)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp: libpng reports errors by jumping back there, and a vector made after it
    // would be jumped over without its destructor.
    std::vector<png_byte> row((size_t)width * 3);
    bool ok = false;
    // An error in one of the png calls below returns here with a value other than 0; the block is
    // then left out, ok stays false and the cleanup still runs.
    if (png && info && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (LONG y = 0; y < height; ++y)
        {
            for (LONG x = 0; x < width; ++x)
            {
                COLORREF c = Kit565ToColor(pixels[y * width + x]);
                row[(size_t)x * 3] = GetRValue(c);
                row[(size_t)x * 3 + 1] = GetGValue(c);
                row[(size_t)x * 3 + 2] = GetBValue(c);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that the file is closed even when ok is false. Its result counts
    // because buffered bytes may fail to be written only then.
    return std::fclose(file) == 0 && ok;
}

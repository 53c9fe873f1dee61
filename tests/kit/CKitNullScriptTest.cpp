/*
 * Exercises a script of timed input: lines are parsed into events, played back as window messages
 * while frames are presented, and frames are written out as PNG files. Load takes its settings
 * from environment variables, and Parse adds events from a string. OnPresented then counts frames
 * from 1 and posts the messages that are due. The variables and the message queue belong to the
 * whole process, so the tests unset what they set, and the replay test resets the queue before it
 * starts.
 */
#include "platform/kit/CKitNullScript.h"
#include "platform/kit/CKitSurface.h"
#include "platform/system/SysKeys.h"
#include "platform/system/SysMessages.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

using namespace std::string_literals;

TEST(KitNullScript, ParsesTheInputForm)
{
    CKitNullScript script;
    std::string errors;
    // Parse returns false if a line is bad, yet keeps the good ones. The s suffix at the end of
    // the text matters: it makes a std::string of the full length, where a plain literal would end
    // at the NUL byte.
    EXPECT_FALSE(script.Parse("# comment\n"
                              "3 down 10 20   # stylus down\n"
                              "1 key Return\n"
                              "4 move 11 21\n"
                              "5 up 11 21\n"
                              "6 text hello world\n"
                              "7 dump\n"
                              "8 close\n"
                              "2 keydown Left\n"
                              "0 key Return\n"
                              "9 down 10\n"
                              "9 key NoSuchKey\n"
                              "9 jump\n"
                              "9 close now\n"
                              "9 du\0mp\x7f\t\\x\n"
                              "9 jump again\n"s, // a whole line after a NUL byte
                              errors));
    // Lines are counted from 1 and include the comment line. Unprintable bytes are shown as \x and
    // two hex digits, and a backslash is doubled, so a backslash typed in the script can't be
    // mistaken for such an escape.
    EXPECT_EQ(errors, "line 10: cannot read \"0 key Return\"\n"
                      "line 11: cannot read \"9 down 10\"\n"
                      "line 12: cannot read \"9 key NoSuchKey\"\n"
                      "line 13: cannot read \"9 jump\"\n"
                      "line 14: cannot read \"9 close now\"\n"
                      "line 15: cannot read \"9 du\\x00mp\\x7F\\x09\\\\x\"\n"
                      "line 16: cannot read \"9 jump again\"\n");
    const auto& events = script.Events();
    // The events come out ordered by frame, not by their place in the text: "2 keydown" is the
    // ninth line but the second event.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].nFrame, 1u);
    EXPECT_EQ(events[0].strKind, "key");
    EXPECT_EQ(events[1].strKind, "keydown");
    EXPECT_EQ(events[2].strKind, "down");
    EXPECT_EQ(events[2].x, 10);
    EXPECT_EQ(events[2].y, 20);
    EXPECT_EQ(events[5].strText, "hello world");
}

TEST(KitNullScript, ReplaysAtTheirFramesAndDumpsPng)
{
    CTestDir temp;
    const std::filesystem::path& dir = temp.Path();
    ::setenv("FIZZLO_NULL_DUMP", dir.c_str(), 1);
    ::setenv("FIZZLO_NULL_FRAMES", "4", 1);
    CKitNullScript script;
    // Load has read both variables when it returns, so they can be unset at once, before a failure
    // further down could leave them set for other tests.
    ASSERT_TRUE(script.Load());
    ::unsetenv("FIZZLO_NULL_DUMP");
    ::unsetenv("FIZZLO_NULL_FRAMES");
    std::string errors;
    ASSERT_TRUE(script.Parse("2 down 3 4\n2 key Left\n3 up 3 4\n", errors));

    SysResetMessages();
    SysSetEventWindow(0x200, nullptr, false);
    CKitSurface back;
    ASSERT_EQ(back.CreateSurface(0, 4, 2), S_OK);
    // The surface is 4 pixels wide, so index 7 is row 1, column 3. Marking two opposite corners
    // shows up swapped rows, columns or colour channels in the PNG.
    back.Pixels()[0] = 0xF800; // red at (0, 0)
    back.Pixels()[7] = 0x001F; // blue at (3, 1)

    std::vector<std::vector<UINT>> perFrame;
    for (int frame = 1; frame <= 4; ++frame)
    {
        script.OnPresented(back);
        // Emptying the queue after every present ties each message to the frame that posted it.
        std::vector<UINT> messages;
        MSG msg;
        while (SysPeekMessage(&msg))
            messages.push_back(msg.message);
        perFrame.push_back(messages);
    }
    SysSetEventWindow(0, nullptr, false);
    EXPECT_EQ(perFrame[0], std::vector<UINT>{});
    // Both events of frame 2 arrive in script order, and a "key" event makes a press and a
    // release.
    EXPECT_EQ(perFrame[1], (std::vector<UINT>{WM_LBUTTONDOWN, WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(perFrame[2], (std::vector<UINT>{WM_LBUTTONUP}));
    // No script line names frame 4. This message comes from the limit of 4 frames that Load read,
    // which Parse left in place.
    EXPECT_EQ(perFrame[3], (std::vector<UINT>{WM_SYSCOMMAND}));

    // The last frame before the close request was written.
    std::string png = (dir / "frame-00004.png").string();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str())) << png;
    // png_image_begin_read_from_file sets the format to that of the file, so the wanted one is
    // chosen after it and before PNG_IMAGE_SIZE, which depends on it: 4 * 2 * 3 = 24 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(rgb[0], 0xFF);
    EXPECT_EQ(rgb[1], 0);
    // Pixel 7 starts at byte 21, and its blue is byte 23, the last one. The full 5-bit value 31
    // has to widen to 0xFF, not to 0xF8.
    EXPECT_EQ(rgb[7 * 3 + 2], 0xFF);
    EXPECT_EQ(rgb[7 * 3], 0);
}

TEST(KitNullScript, BadRunVariablesFailTheLoad)
{
    CTestDir temp;
    std::string script = temp.Path("input.txt").string();
    WriteTestFile(script, "1 key Left\n");
    const struct
    {
        const char* frames;
        std::string input;
        bool loads;
        const char* lockStep = "";
        bool isLockStep = false;
    } cases[] = {
        {"60", script, true},
        {"4294967295", "", true},
        {"abc", "", false},
        {"-5", "", false},
        {"0", "", false},
        {"12x", "", false},
        {"4294967296", "", false},
        {"", temp.Path().string(), false}, // a folder
        {"", temp.Path("missing.txt").string(), false},
        {"60", "", true, "1", true},
        {"60", "", true, "0", false},
        {"60", "", false, "yes"},
        {"60", "", false, "10"},
    };
    // Each pass overwrites all three variables, so nothing from the case before can decide the
    // result.
    for (const auto& c : cases)
    {
        ::setenv("FIZZLO_NULL_FRAMES", c.frames, 1);
        ::setenv("FIZZLO_NULL_INPUT", c.input.c_str(), 1);
        ::setenv("FIZZLO_NULL_LOCKSTEP", c.lockStep, 1);
        CKitNullScript null;
        EXPECT_EQ(null.Load(), c.loads) << c.frames << " " << c.input << " " << c.lockStep;
        if (c.loads)
        {
            EXPECT_EQ(null.IsLockStep(), c.isLockStep) << c.lockStep;
        }
    }
    ::unsetenv("FIZZLO_NULL_FRAMES");
    ::unsetenv("FIZZLO_NULL_INPUT");
    ::unsetenv("FIZZLO_NULL_LOCKSTEP");
}

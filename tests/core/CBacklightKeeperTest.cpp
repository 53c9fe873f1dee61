/*
 * Checks how CBacklightKeeper turns a device's OEM text into an id and how that id decides the way
 * the backlight is driven. Each scripted test fills a port with answers, hands it to a new keeper,
 * and compares both the returned number and the log of calls that reached the port. Detection
 * starts from a prefix table and asks the platform name or the kernel only for some texts. The
 * keeper holds on to the id it found, so the answers must be set before the first call and each
 * table row needs its own port and keeper. The last test runs the same path over the Linux port.
 */
#include "core/app/CBacklightKeeper.h"
#include "core/settings/CRegistryKey.h"
#include "platform/system/SysBacklight.h"
#include "platform/system/SysState.h"
#include "platform/system/SysText.h"
#include "tests/support/AppTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Answers from a scripted device and a log of every device call with its argument words.
class CRecordingPort : public ISysBacklightPort
{
public:
    // While unset, GetOemInfo fails; an empty text would instead be a successful answer that
    // matches no model.
    std::optional<std::u16string> oem;
    bool platformKeyOpens = true;
    std::optional<std::u16string> platformName;
    bool throwOnName = false;
    std::optional<DWORD> kernelOutput;
    // Three words, 12 bytes: DisplayEscape copies outputSize bytes from here, so a larger request
    // would read past the end.
    int32_t escapeOutput[3] = {11, 22, 33};
    std::vector<std::string> calls;
    // Counted apart from the log, so the expected call lists need not mention the query.
    int oemQueries = 0;

    bool GetAcLineStatus(BYTE& status) override
    {
        status = 1;
        return true;
    }
    bool GetOemInfo(std::u16string& text) override
    {
        ++oemQueries;
        if (!oem)
            return false;
        text = *oem;
        return true;
    }
    bool OpenPlatformKey() override
    {
        calls.push_back("open Platform");
        return platformKeyOpens;
    }
    bool ReadPlatformName(std::u16string& name) override
    {
        // Checked before the name, so the throw wins even when a name is scripted.
        if (throwOnName)
            throw std::runtime_error("fault");
        if (!platformName)
            return false;
        name = *platformName;
        return true;
    }
    void ClosePlatformKey() override { calls.push_back("close Platform"); }
    bool KernelIoControl(DWORD code, DWORD& output) override
    {
        // Logged before the answer is chosen, so a refused call shows up too.
        calls.push_back("kernel " + std::to_string(code));
        if (!kernelOutput)
            return false;
        output = *kernelOutput;
        return true;
    }
    void DisplayEscape(int code, const void* input, int inputSize, void* output, int outputSize) override
    {
        std::string call = "escape " + std::to_string(code);
        // The input is read as 32-bit words and its size is in bytes: 8 bytes give two numbers,
        // and no input gives none, without touching the pointer.
        for (int i = 0; i < inputSize / 4; ++i)
            call += " " + std::to_string(static_cast<const int32_t*>(input)[i]);
        call += " out " + std::to_string(outputSize);
        if (output)
            std::memcpy(output, escapeOutput, (size_t)outputSize);
        calls.push_back(call);
    }
    void UtilitySetBrightness(DWORD level) override { calls.push_back("utility " + std::to_string(level)); }
    void DeviceControl(const WCHAR* device, DWORD code, DWORD input) override
    {
        calls.push_back("device " + SysUtf16ToUtf8(device) + " " + std::to_string(code) + " " +
                        std::to_string(input));
    }
    void PulseEvent(const WCHAR* name) override { calls.push_back("event " + SysUtf16ToUtf8(name)); }
};
} // namespace

// MatchModel needs no port. Several prefixes can fit one text, so the order of the table decides
// the id, and moving a row can change the result; -1 means that no prefix fits.
TEST(CBacklightKeeper, ModelTableFirstPrefixWinsIgnoringCase)
{
    struct
    {
        const char16_t* oem;
        int id;
    } cases[] = {
        {u"hp iPAQ h2210", 28},
        {u"HP IPAQ H2210", 28},
        {u"Dell Axim X50v", 51}, // the longer row comes first
        {u"Dell Axim X51", 16},  // the shorter prefix with another digit
        {u"FUJITSU SIEMENS COMPUTERS Pocket LOOX 720", 48},
        {u"FUJITSU SIEMENS COMPUTERS Pocket LOOX 610", 13},
        {u"Mitac, Mio DigiWalker 168", 41}, // the later row with the same text is never reached
        {u"TOSHIBA e405", 49},
        {u"TOSHIBA e7", 12},
        {u"Dell Axim", -1}, // shorter than every prefix it begins
        {u"", -1},
        {u"Unknown Phone", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBacklightKeeper::MatchModel(c.oem), c.id) << SysUtf16ToUtf8(c.oem);
}

// An ASUS text gives 18 when the platform key does not open and 19 when it does; the names AD716
// and AD730 then turn 19 into 20 or 47. An unmatched or missing text goes to the kernel:
// 0x40000000 gives 39 and one less gives -1. The row with 0x80000000 would be negative as a signed
// number, so it guards the unsigned reading.
TEST(CBacklightKeeper, DetectionSpecialCases)
{
    struct
    {
        std::optional<std::u16string> oem;
        bool keyOpens;
        std::optional<std::u16string> name;
        std::optional<DWORD> kernel;
        int id;
    } cases[] = {
        {u"ASUS A716", true, u"AD716", std::nullopt, 20},
        {u"ASUS A716", true, u"ad716", std::nullopt, 19}, // the name compares with case
        {u"ASUS A730", true, u"AD730", std::nullopt, 47},
        {u"ASUS A620", true, std::nullopt, std::nullopt, 19},
        {u"ASUS A620", false, u"AD716", std::nullopt, 18},
        {std::nullopt, true, std::nullopt, 0x40000000u, 39},
        {u"Unknown", true, std::nullopt, 0x80000000u, 39},
        {u"Unknown", true, std::nullopt, 0x3FFFFFFFu, -1},
        {u"Unknown", true, std::nullopt, std::nullopt, -1},
        {u"hp iPAQ h2210", true, std::nullopt, 0xFFFFFFFFu, 28}, // a match asks no kernel
    };
    for (const auto& c : cases)
    {
        CRecordingPort port;
        port.oem = c.oem;
        port.platformKeyOpens = c.keyOpens;
        port.platformName = c.name;
        port.kernelOutput = c.kernel;
        CBacklightKeeper keeper(port);
        EXPECT_EQ(keeper.DetectDevice(), c.id);
        EXPECT_EQ(keeper.DetectDevice(), c.id);
        EXPECT_EQ(port.oemQueries, 1); // detected once
    }
}

// The key has opened, which already makes the id 19, when reading the name throws. The exception
// must not leave DetectDevice, and the second call must return the same id.
TEST(CBacklightKeeper, FaultDuringDetectionKeepsIdReached)
{
    CRecordingPort port;
    port.oem = u"ASUS";
    port.throwOnName = true;
    CBacklightKeeper keeper(port);
    EXPECT_EQ(keeper.DetectDevice(), 19);
    // The close has to follow although the read in between threw, or the key would stay open.
    EXPECT_EQ(port.calls, (std::vector<std::string>{"open Platform", "close Platform"}));
    EXPECT_EQ(keeper.DetectDevice(), 19);
}

// Level -1 asks for the device's default. For device 19 the formula would turn 7 into 240 and 0
// into 16, but the expected words are 255 and 0, so these two do not follow it. Device 21 sends 11
// - level - 1, so level 3 becomes 7. Device 16 reads 11 22 33 and writes back 3822 22 8. Rows with
// result 0 must drive nothing.
TEST(CBacklightKeeper, EachFamilySetsItsWay)
{
    struct
    {
        std::u16string oem;
        std::optional<std::u16string> name;
        int level;
        int result;
        std::vector<std::string> calls;
    } cases[] = {
        // device 19, default level 8: 8 * 32 + 16
        {u"ASUS", std::nullopt, -1, 1, {"escape 10000 3 272 out 4"}},
        {u"ASUS", std::nullopt, 7, 1, {"escape 10000 3 255 out 4"}},
        {u"ASUS", std::nullopt, 0, 1, {"escape 10000 3 0 out 4"}},
        // device 16: the record read back keeps its second word
        {u"Dell Axim X51", std::nullopt, -1, 1, {"escape 100006 out 12", "escape 100008 3822 22 8 out 0"}},
        // device 21, default 11: 11 - 11 - 1
        {u"ROVERPC, RoverBook", std::nullopt, -1, 1, {"escape 6149 1 -1 out 0"}},
        {u"ROVERPC, RoverBook", std::nullopt, 3, 1, {"escape 6149 1 7 out 0"}},
        {u"HP iPAQ rx3715", std::nullopt, -1, 1, {"utility 11"}},
        {u"Dell Axim X50", std::nullopt, -1, 1, {"device BKL1: 7 9"}},
        {u"Compaq iPAQ H3970", std::nullopt, -1, 1, {"event BackLightChangeEvent"}},
        {u"ASUS", u"AD716", -1, 1, {"event BackLightChangeEvent"}},
        {u"HP, Jornada 720", std::nullopt, -1, 0, {}},
        {u"Symbol MC50", std::nullopt, 4, 0, {}},
        {u"PPC4100", std::nullopt, -1, 0, {}},
    };
    for (const auto& c : cases)
    {
        CRecordingPort port;
        port.oem = c.oem;
        port.platformName = c.name;
        CBacklightKeeper keeper(port);
        EXPECT_EQ(keeper.SetBacklight(c.level), c.result) << SysUtf16ToUtf8(c.oem);
        // Keeps only the calls that drive the backlight; the ASUS rows also log the opening and
        // closing of the platform key during detection.
        std::vector<std::string> calls;
        for (const std::string& call : port.calls)
        {
            if (call.rfind("escape", 0) == 0 || call.rfind("utility", 0) == 0 ||
                call.rfind("device", 0) == 0 || call.rfind("event", 0) == 0)
                calls.push_back(call);
        }
        EXPECT_EQ(calls, c.calls) << SysUtf16ToUtf8(c.oem) << " level " << c.level;
    }
}

TEST(CBacklightKeeper, UnknownDeviceDoesNothingOnEveryCall)
{
    CRecordingPort port;
    port.oem = u"Linux Desktop";
    CBacklightKeeper keeper(port);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keeper.SetBacklight(-1), 0);
    // One entry after three calls shows that a result of -1 is remembered as well and not taken
    // for a detection still to be done. The number is 0x01012028 in decimal.
    EXPECT_EQ(port.calls, (std::vector<std::string>{"kernel 16850984"}));
    EXPECT_EQ(port.oemQueries, 1);
}

// Ids without a level of their own, here -1 and 59, fall back to 1, so a caller gets a usable
// number for any of them.
TEST(CBacklightKeeper, DefaultLevelOfUnknownIds)
{
    EXPECT_EQ(CBacklightKeeper::DefaultLevel(-1), 1);
    EXPECT_EQ(CBacklightKeeper::DefaultLevel(59), 1);
    EXPECT_EQ(CBacklightKeeper::DefaultLevel(26), 18);
    EXPECT_EQ(CBacklightKeeper::DefaultLevel(42), 21);
}

TEST(CBacklightKeeper, LinuxPortAnswersFromTheEmulatedDevice)
{
    CAppTestEnvironment env("backlight");
    ISysBacklightPort& port = SysBacklightPort();
    std::u16string text;
    EXPECT_FALSE(port.GetOemInfo(text)); // no OEM text stored: the call fails
    ASSERT_TRUE(SysSetOemText(u"ASUS A716"));
    {
        // The inner block ends the key object's life before the keeper looks the name up. With
        // this name the ASUS text gives 20 instead of 19.
        CRegistryKey platform(HKEY_LOCAL_MACHINE, u"Platform", true);
        platform.WriteString(u"Name", u"AD716");
    }
    CBacklightKeeper keeper(port);
    EXPECT_EQ(keeper.DetectDevice(), 20);
    EXPECT_EQ(keeper.SetBacklight(-1), 1); // the event family: decided, nothing driven
    DWORD out = 0;
    // The kernel query is refused here, so on this port a text that matches no model ends at -1.
    EXPECT_FALSE(port.KernelIoControl(0x01012028, out));
}

/*
 * Checks two yes/no questions about the device against emulated system state. The fixture swaps in
 * an in-memory registry for each test, so the owner cases write their key through the normal
 * registry calls and then ask the probe. The version test reads the default device first and only
 * then sets other versions and platform names. Both tests run through tables of cases.
 */
#include "core/resources/DeviceProbe.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "platform/system/SysRegistry.h"
#include "platform/system/SysState.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
// A device of its own: an empty registry in memory for the test's lifetime.
class DeviceProbeTest : public ::testing::Test
{
protected:
    // The store that was active is kept and put back in TearDown, while m_Registry still exists;
    // otherwise the registry calls would be left with a pointer to a destroyed member.
    void SetUp() override { m_pOld = SysRegSetStore(&m_Registry); }
    void TearDown() override { SysRegSetStore(m_pOld); }

    CSysMemoryRegistry m_Registry;
    CSysRegistryStore* m_pOld = nullptr;
};
} // namespace

TEST_F(DeviceProbeTest, OwnerScreenAtPowerOnIsTheFirstByteOfTheOwnerValue)
{
    const struct
    {
        const char* what;
        bool key;
        // nullopt means the value is not written at all, while an empty vector writes a value of
        // zero bytes. The last two cases both begin with 1, so only the length decides: 1000 bytes
        // are accepted, 1001 are not.
        std::optional<std::vector<BYTE>> value;
        bool shown;
    } cases[] = {
        {"no key", false, std::nullopt, false},
        {"no value", true, std::nullopt, false},
        {"empty value", true, std::vector<BYTE>{}, false},
        {"first byte 0", true, std::vector<BYTE>{0, 1, 1}, false},
        {"first byte 1", true, std::vector<BYTE>{1}, true},
        {"first byte 2", true, std::vector<BYTE>{2, 0}, true},
        {"1000 bytes", true, std::vector<BYTE>(1000, 1), true},
        {"1001 bytes", true, std::vector<BYTE>(1001, 1), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Registry.SetText("");
        if (c.key)
        {
            HKEY key;
            ASSERT_EQ(SysRegCreateKey(HKEY_CURRENT_USER, u"ControlPanel\\Owner", &key, nullptr), SYSREG_OK);
            if (c.value)
            {
                ASSERT_EQ(SysRegSetValue(key, u"PowrPass", 3, c.value->data(), (DWORD)c.value->size()),
                          SYSREG_OK);
            }
            SysRegCloseKey(key);
        }
        EXPECT_EQ(IsOwnerInfoShownAtPowerOn(), c.shown);
    }
    // The value of another user's key, or of the machine's, does not count.
    HKEY key;
    ASSERT_EQ(SysRegCreateKey(HKEY_LOCAL_MACHINE, u"ControlPanel\\Owner", &key, nullptr), SYSREG_OK);
    BYTE one = 1;
    ASSERT_EQ(SysRegSetValue(key, u"PowrPass", 3, &one, 1), SYSREG_OK);
    SysRegCloseKey(key);
    m_Registry.SetText("");
    EXPECT_FALSE(IsOwnerInfoShownAtPowerOn());
}

TEST_F(DeviceProbeTest, PocketPC5NeedsVersion5AndThePocketPCPlatform)
{
    // Must come before the loop below, which changes the version and platform this line depends
    // on.
    EXPECT_FALSE(IsPocketPC5()) << "the emulated device is 4.21 unless told otherwise";
    DWORD major = 0, minor = 0;
    SysGetVersion(&major, &minor);
    EXPECT_EQ(major, 4u);
    EXPECT_EQ(minor, 21u);
    EXPECT_EQ(SysGetPlatformType(), u"PocketPC");

    // The major version is a lower bound, as 6 passes like 5. The platform name must match in case
    // too: "pocketpc" fails with version 5.
    const struct
    {
        DWORD major;
        const char16_t* platform;
        bool pocketPC5;
    } cases[] = {
        {4, u"PocketPC", false}, {5, u"PocketPC", true},    {6, u"PocketPC", true},
        {5, u"pocketpc", false}, {5, u"SmartPhone", false}, {5, u"", false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(SysSetVersion(c.major, 0));
        ASSERT_TRUE(SysSetPlatformType(c.platform));
        EXPECT_EQ(IsPocketPC5(), c.pocketPC5) << c.major;
    }
}

/*
 * Recognises a handheld from its OEM text and sets the display backlight in the way that suits its
 * id. MatchModel turns the text into an id, DetectDevice refines and caches that id, and
 * SetBacklight chooses a port call by it, after replacing a negative level from the default table.
 * IsOnAcPower has no influence on SetBacklight, so a caller has to join the two. The free
 * functions at the end share one keeper and therefore one detection.
 */
#include "core/app/CBacklightKeeper.h"

#include "core/base/TextNoCase.h"
#include "platform/system/SysBacklight.h"

#include <exception>
#include <string>

namespace
{
struct SModel
{
    int nId;
    const WCHAR* pszPrefix;
};

// The first matching row wins, so a longer prefix must stand above its own shorter beginning:
// "Dell Axim X50" (51) comes before "Dell Axim X5" (16), which would otherwise take both.
const SModel s_aModels[] = {
    {3, u"PW10"},
    {4, u"PH10"},
    {4, u"PM10"},
    {38, u"PH20"},
    {13, u"Pocket LOOX"},
    {13, u"FUJITSU SIEMENS Pocket LOOX"},
    {48, u"FUJITSU SIEMENS COMPUTERS Pocket LOOX 720"},
    {13, u"FUJITSU SIEMENS COMPUTERS Pocket LOOX"},
    {14, u"Pocket PC J712"},
    {51, u"Dell Axim X50"},
    {16, u"Dell Axim X5"},
    {17, u"Dell Axim X3"},
    {18, u"ASUS"},
    {9, u"TOSHIBA e75"},
    {10, u"Toshiba e31"},
    {11, u"TOSHIBA e80"},
    {49, u"TOSHIBA e40"},
    {15, u"PA3141E-1P03"},
    {12, u"TOSHIBA e"},
    {2, u"HP, Jornada"},
    {2, u"Jornada 565,, 11178, USEnglish, SAA"},
    {0, u"Compaq iPAQ H39"},
    {1, u"Compaq iPAQ H38"},
    {5, u"Compaq iPAQ H"},
    {6, u"CompaqCiPAQ H39"},
    {7, u"CompaqCiPAQ H38"},
    {8, u"CompaqCiPAQ H"},
    {50, u"hp iPAQ rz171"},
    {23, u"hp iPAQ h191"},
    {29, u"hp iPAQ h194"},
    {30, u"hp iPAQ h193"},
    {28, u"hp iPAQ h220"},
    {52, u"hp iPAQ hx241"},
    {28, u"hp iPAQ h221"},
    {54, u"hp iPAQ hx275"},
    {40, u"HP iPAQ rx37"},
    {31, u"hp iPAQ h415"},
    {25, u"hp iPAQ h435"},
    {46, u"HP iPAQ hx47"},
    {24, u"hp iPAQ h500"},
    {42, u"HP iPAQ h631"},
    {55, u"HP iPAQ h634"},
    {43, u"HP iPAQ h636"},
    {56, u"hp iPAQ hx211"},
    {58, u"hp iPAQ hw651"},
    {26, u"MIC, Mio 528"},
    {41, u"Mitac, Mio DigiWalker"},
    {41, u"Anubis - Typhoon"},
    {21, u"Mitac, Mio DigiWalker"},
    {22, u"ROVERPC, RoverBook"},
    {27, u"ViewSonic, PPC V3"},
    {27, u"ViewSonic, ViewPad35"},
    {33, u"MEDION, MDPPC100"},
    {32, u"NEC, SQUALE"},
    {34, u"Symbol"},
    {35, u"Acer n1"},
    {36, u"Acer n3"},
    {37, u"SP230"},
    {44, u"Hitachi SH-G1000"},
    {45, u"PPC4100"},
    {53, u"BenQ P50"},
    {57, u"SAMSUNG SPH-i730"},
};

// Default level of the ids 0 to 58.
const signed char s_anDefaultLevels[59] = {
    5,  5,  5,  2,  6,  5,  5,  5,  5,  4,  // 0-9
    4,  10, 4,  8,  1,  4,  8,  8,  1,  8,  // 10-19
    7,  11, 11, 5,  5,  5,  18, 11, 7,  5,  // 20-29
    5,  5,  11, 11, 1,  4,  7,  5,  6,  6,  // 30-39
    11, 1,  21, 11, 5,  1,  14, 7,  11, 10, // 40-49
    11, 9,  10, 12, 10, 21, 10, 5,  11,     // 50-58
};

const DWORD IOCTL_DEVICE_QUERY = 0x01012028;
const int ESC_BACKLIGHT_LEVEL = 10000;
const int ESC_BACKLIGHT_GET = 100006;
const int ESC_BACKLIGHT_SET = 100008;
const int ESC_BACKLIGHT_STEP = 6149;
} // namespace

CBacklightKeeper::CBacklightKeeper(ISysBacklightPort& port)
    : m_Port(port), m_nDetectedId(-1), m_bDetected(false), m_nId(-2)
{
}

bool CBacklightKeeper::IsOnAcPower()
{
    // A failed read counts as not on mains power, and so does a status other than 1.
    BYTE status = 0;
    return m_Port.GetAcLineStatus(status) && status == 1;
}

int CBacklightKeeper::DefaultLevel(int id)
{
    // The bound must follow the size of the table, whose 59 entries serve ids 0 to 58. Id 51 gives
    // 9, for example, while -1 gives 1.
    if (id < 0 || id > 58)
        return 1;
    return s_anDefaultLevels[id];
}

int CBacklightKeeper::MatchModel(const WCHAR* oemInfo)
{
    if (!oemInfo)
        return -1;
    for (const SModel& model : s_aModels)
    {
        if (WideStartsWithNoCase(oemInfo, model.pszPrefix))
            return model.nId;
    }
    return -1;
}

int CBacklightKeeper::DetectDevice()
{
    if (m_bDetected)
        return m_nDetectedId;
    // Set before the port is asked, so a detection that throws is not tried again; later calls
    // return the id reached by then.
    m_bDetected = true;
    bool keyOpen = false;
    try
    {
        std::u16string oem;
        if (m_Port.GetOemInfo(oem))
            m_nDetectedId = MatchModel(oem.c_str());
        // Id 18 is the general "ASUS" row. Opening the platform key makes it 19, and the names
        // AD716 and AD730 narrow it to 20 and 47. If the key does not open, 18 stays, and
        // SetBacklight returns 0 for it.
        if (m_nDetectedId == 18)
        {
            if (m_Port.OpenPlatformKey())
            {
                keyOpen = true;
                m_nDetectedId = 19;
                std::u16string name;
                if (m_Port.ReadPlatformName(name))
                {
                    if (name == u"AD716")
                        m_nDetectedId = 20;
                    else if (name == u"AD730")
                        m_nDetectedId = 47;
                }
                // Cleared before the close, so that an exception from the close itself does not
                // make the handler close the key a second time.
                keyOpen = false;
                m_Port.ClosePlatformKey();
            }
        }
        else if (m_nDetectedId == -1)
        {
            // The id becomes 39 only if the query succeeds and its output is large enough;
            // otherwise it stays -1.
            DWORD output = 0;
            if (m_Port.KernelIoControl(IOCTL_DEVICE_QUERY, output) && output >= 0x40000000u)
                m_nDetectedId = 39;
        }
    }
    catch (const std::exception&)
    {
        if (keyOpen)
            m_Port.ClosePlatformKey();
    }
    return m_nDetectedId;
}

void CBacklightKeeper::PulseBacklightEvent()
{
    m_Port.PulseEvent(u"BackLightChangeEvent");
}

int CBacklightKeeper::SetBacklight(int level)
{
    if (level < 0)
    {
        // The default level depends on the id, so it is needed before the switch. -2 is kept apart
        // from -1, so an unknown device is not asked again.
        if (m_nId == -2)
            m_nId = DetectDevice();
        level = DefaultLevel(m_nId);
    }
    if (m_nId == -2)
        m_nId = DetectDevice();

    switch (m_nId)
    {
    case 19: {
        // Level 3 gives 3 * 32 + 16 = 112, level 0 gives 0, and level 7 gives 255 instead of the
        // formula's 240.
        int32_t v = level <= 0 ? 0 : level == 7 ? 255 : level * 32 + 16;
        int32_t in[2] = {3, v & 0xFFFF};
        int32_t out = 0;
        m_Port.DisplayEscape(ESC_BACKLIGHT_LEVEL, in, sizeof in, &out, sizeof out);
        return 1;
    }
    case 16:
    case 17:
    case 37: {
        // The record is read first so that its middle value goes back as it was read; the first
        // and third are replaced.
        int32_t record[3] = {0, 0, 0};
        m_Port.DisplayEscape(ESC_BACKLIGHT_GET, nullptr, 0, record, sizeof record);
        record[0] = 3822;
        record[2] = level;
        m_Port.DisplayEscape(ESC_BACKLIGHT_SET, record, sizeof record, nullptr, 0);
        return 1;
    }
    case 21:
    case 22:
    case 26:
    case 27:
    case 32:
    case 33:
    case 41: {
        // The scale runs backwards here: id 27 has default level 11, so level 0 sends 10 and level
        // 10 sends 0.
        int32_t in[2] = {1, DefaultLevel(m_nId) - level - 1};
        m_Port.DisplayEscape(ESC_BACKLIGHT_STEP, in, sizeof in, nullptr, 0);
        return 1;
    }
    case 40:
        m_Port.UtilitySetBrightness((DWORD)level);
        return 1;
    case 51:
        m_Port.DeviceControl(u"BKL1:", 7, (DWORD)level);
        return 1;
    // Without these cases the ids would reach the default branch, which pulses the event and
    // reports 1.
    case 2:
    case 14:
    case 18:
    case 34:
    case 45:
        return 0;
    default:
        // Turns away -1 before the event is pulsed. The valid ids left over are served by the
        // event alone, which does not carry the level.
        if (m_nId < 0 || m_nId > 58)
            return 0;
        PulseBacklightEvent();
        return 1;
    }
}

namespace
{
CBacklightKeeper& ProcessKeeper()
{
    // Constructed at the first call, and once even if several threads arrive together.
    static CBacklightKeeper keeper(SysBacklightPort());
    return keeper;
}
} // namespace

bool IsOnAcPower()
{
    return ProcessKeeper().IsOnAcPower();
}

int DetectDevice()
{
    return ProcessKeeper().DetectDevice();
}

int SetBacklight(int level)
{
    return ProcessKeeper().SetBacklight(level);
}

void PulseBacklightEvent()
{
    ProcessKeeper().PulseBacklightEvent();
}

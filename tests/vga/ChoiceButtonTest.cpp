#include "controls/vga/CRadioButton.h"
#include "controls/vga/CToggleButton.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"

#include <functional>
#include <map>
#include <memory>

namespace
{
constexpr DWORD DIS_ID = 1100, REL_ID = 1102, PRES_ID = 1103;

// Buttons of 10 x 10: the released picture is transparent (magenta) on its left half, the pressed one
// has three frames.
class ChoiceButtonTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_Archive.AddSolidStrip(DIS_ID, 10, 10, {0x8410});
        m_Archive.AddStrip(REL_ID, {Picture(10, "KKKKKWWWWW")});
        m_Archive.AddSolidStrip(PRES_ID, 10, 10, {0xFFE0, 0x07FF, 0xFFFF});
        m_Archive.Install();
    }

    // A button of the root at (x, 30).
    template <class T>
    std::unique_ptr<T> Make(DWORD id, int x, DWORD style = 0)
    {
        RECT rc = {x, 30, x + 10, 40};
        return std::make_unique<T>(id, &rc, &m_Root, style, DIS_ID, 0, REL_ID, PRES_ID);
    }

    // The root's notifications as "pressed 5", "released 5", "clicked 5" (the sender's id).
    std::vector<std::string> Notes()
    {
        static const std::map<DWORD, std::string> names = {
            {MSG_PRESSED, "pressed"}, {MSG_RELEASED, "released"}, {MSG_CLICKED, "clicked"}};
        std::vector<std::string> out;
        for (const CRecordedMessage& m : m_Root.Take())
        {
            auto name = names.find(m.msg);
            CWindow* pSender = reinterpret_cast<CWindow*>(m.value);
            bool fromButton = name != names.end() && pSender != nullptr && pSender->m_nID == m.extra;
            out.push_back(fromButton ? name->second + " " + std::to_string(m.extra) : "other");
        }
        return out;
    }

    CTestArchive m_Archive;
};
} // namespace

TEST_F(ChoiceButtonTest, RadioGroupSharesOneVariable)
{
    int32_t group = 2;
    std::unique_ptr<CRadioButton> radios[3];
    for (int i = 0; i < 3; ++i)
    {
        radios[i] = Make<CRadioButton>(11 + i, 20 * i);
        radios[i]->m_nValue = i + 1;
        radios[i]->SetGroupVariable(&group);
    }
    auto states = [&] {
        return std::vector<int32_t>{radios[0]->GetState(), radios[1]->GetState(), radios[2]->GetState()};
    };
    m_Driver.Frame();
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 3, 2}));

    // A tap on the third: pressing changes nothing yet, the release selects it.
    m_Driver.PenDown(47, 35);
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 3, 2}));
    EXPECT_EQ(g_pCaptureWindow, radios[2].get());
    m_Driver.PenUp(47, 35);
    EXPECT_EQ(group, 3);
    EXPECT_EQ(g_pCaptureWindow, nullptr);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"pressed 13", "released 13", "clicked 13"}));
    // The others follow on the next tick.
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 3, 3}));
    m_Driver.Frame();
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 2, 3}));

    // A key selects silently; a double tap selects with a click alone.
    radios[0]->SetFocus();
    m_Driver.KeyDown(0x0D);
    m_Driver.KeyUp(0x0D);
    EXPECT_EQ(group, 1);
    m_Driver.PenDblClick(27, 35);
    EXPECT_EQ(group, 2);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"clicked 12"}));

    // Set from outside: every button shows it at the next tick, a disabled one too.
    radios[1]->SetButtonState(BST_DISABLED, TRUE);
    group = 3;
    m_Driver.Tick();
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 2, 3}));
    EXPECT_EQ(radios[0]->GetGroupValue(), 3);

    // Without a group variable a button keeps its own.
    CRadioButton alone;
    alone.m_nValue = 4;
    alone.Select(4);
    EXPECT_EQ(alone.GetGroupValue(), 4);
    EXPECT_EQ(alone.GetState(), BST_PRESSED);
    alone.SetGroupVariable(&group);
    alone.SetGroupVariable(nullptr);
    EXPECT_EQ(alone.GetGroupValue(), 4);
}

TEST_F(ChoiceButtonTest, ToggleBoundToAnOutsideValue)
{
    int32_t value = 0;
    auto toggle = Make<CToggleButton>(21, 50);
    toggle->BindCheck(&value);
    m_Driver.Frame();
    EXPECT_EQ(toggle->GetState(), BST_RELEASED);

    m_Driver.Tap(57, 35);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(toggle->GetState(), BST_PRESSED);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"pressed 21", "released 21", "clicked 21"}));
    // Dragged off and released far away: the button holds the capture and flips all the same.
    m_Driver.PenDown(57, 35);
    m_Driver.PenUp(200, 300);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(toggle->GetCheck(), 0);

    toggle->SetCheck(1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(toggle->GetState(), BST_PRESSED);
    // The button's look is its value: a change made behind its back is undone at the next tick.
    value = 0;
    m_Driver.Tick();
    EXPECT_EQ(value, 1);

    // Disabled: the value is stored but not shown, and the stylus goes past it.
    toggle->SetButtonState(BST_DISABLED, TRUE);
    toggle->SetCheck(0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(toggle->GetState(), BST_DISABLED);
    EXPECT_EQ(toggle->OnPenDown(7, 5, nullptr), ERR_FAILED);
    m_Driver.Tap(57, 35);
    EXPECT_EQ(value, 0);
    m_Driver.Tick();
    EXPECT_EQ(toggle->GetCheck(), 0) << "a disabled toggle keeps its value";

    toggle->BindCheck(nullptr);
    EXPECT_EQ(toggle->GetCheck(), 0);
    EXPECT_EQ(toggle->m_pCheck, &toggle->m_nCheck);
}

TEST_F(ChoiceButtonTest, PixelTestCaptureAndRestartedPictures)
{
    int32_t value = 0;
    auto toggle = Make<CToggleButton>(31, 0, BS_PIXEL_TEST);
    toggle->BindCheck(&value);
    m_Driver.Frame();
    // A press on the transparent half is taken and does nothing.
    EXPECT_EQ(toggle->OnPenDown(2, 5, nullptr), S_OK);
    EXPECT_EQ(g_pCaptureWindow, nullptr);
    EXPECT_TRUE(Notes().empty());

    // Hidden while pressed: the release still gives the stylus back.
    m_Driver.PenDown(7, 35);
    ASSERT_EQ(g_pCaptureWindow, toggle.get());
    toggle->m_bVisible = FALSE;
    EXPECT_EQ(toggle->OnPenUp(7, 5, nullptr), ERR_FAILED);
    EXPECT_EQ(g_pCaptureWindow, nullptr);
    EXPECT_EQ(value, 0);
    toggle->m_bVisible = TRUE;

    // Every tick sets the shown state again, so the pressed picture never leaves its first frame.
    toggle->SetCheck(1);
    CSprite* pPressed = toggle->GetStateSprite(BST_PRESSED);
    pPressed->SetAnimation(1, 0, 1, 0, 0);
    for (int i = 0; i < 5; ++i)
    {
        m_Driver.Frame();
        EXPECT_EQ(pPressed->m_nCurFrame, 0);
        EXPECT_TRUE(m_Pixels.Is(5, 35, 0x0000FFFF)) << "frame 0 is yellow";
    }
}

// The receiver of the end notice may delete the button from inside its tick: the button touches nothing
// of itself afterwards (checked by the sanitizer build) and sends nothing more.
TEST_F(ChoiceButtonTest, ReceiverMayDeleteTheButtonFromItsTick)
{
    int32_t value = 0;
    const struct
    {
        const char* name;
        std::function<CButton*()> make;
    } cases[] = {
        {"toggle",
         [&]() -> CButton* {
             RECT rc = {0, 30, 10, 40};
             auto* p = new CToggleButton(41, &rc, &m_Root, BS_NOTIFY_ANIM_END, DIS_ID, 0, REL_ID, PRES_ID);
             p->BindCheck(&value);
             return p;
         }},
        {"radio",
         [&]() -> CButton* {
             RECT rc = {0, 30, 10, 40};
             auto* p = new CRadioButton(42, &rc, &m_Root, BS_NOTIFY_ANIM_END, DIS_ID, 0, REL_ID, PRES_ID);
             p->SetGroupVariable(&value);
             return p;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CButton* pButton = c.make();
        // The released picture plays once, so the first tick ends it.
        pButton->GetStateSprite(BST_RELEASED)->SetAnimation(1, 0, 1, 1, 0);
        m_Root.Take();
        m_Root.m_onMessage = [&](const CRecordedMessage& m) {
            if (m.msg == MSG_ANIM_DONE && pButton != nullptr)
            {
                delete pButton;
                pButton = nullptr;
            }
        };
        for (int i = 0; i < 3 && pButton != nullptr; ++i)
            pButton->Tick(0);
        m_Root.m_onMessage = nullptr;
        EXPECT_EQ(pButton, nullptr);
        EXPECT_EQ(m_Root.Codes(), (std::vector<DWORD>{MSG_ANIM_DONE}));
        EXPECT_EQ(m_Root.m_Children.GetSize(), 0);
        delete pButton;
    }
}

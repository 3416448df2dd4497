// Pictures of the comcode selector for a reviewer: the picker with its
// byte-order toggle and its open list, in the light and the dark theme at
// 100 % and 150 %.
#include "app/telemetry/ComcodeSelector.h"

#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/BitmapToggleButton.h"
#include "gui/widgets/TransientWindow.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

using namespace korr;

namespace comcode_pictures_test {

void save(wxWindow* window, const std::string& name)
{
    wxBitmap bitmap;
    gui::wx::renderWindowToBitmap(window, bitmap, 24);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
}

TEST(ComcodePicturesTest, ThePickerAndItsList)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gui::wx::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    vdf.attachCalibration(&cal);
    const auto parameter = [&](const char* name, std::uint32_t address, std::uint32_t size) {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(size == 1 ? 11 : 7);
        p->setAddress(address, size);
    };
    parameter("Engine Speed", 0x120, 2);
    parameter("Engine Speed Low", 0x120, 1);
    parameter("RPM Word", 0x120, 2);
    parameter("Throttle", 0x130, 1);
    vellora::Option* slot = vdf.createOption();
    slot->setName("CTele1 M01W1");
    slot->setDataType(29);
    slot->setAddress(0x10, 4);
    slot->setCommCode(true);
    vellora::Option* order = vdf.createOption();
    order->setName("CTele1 M01.1 bigend");
    order->setDataType(11);
    order->setAddress(0x20, 1);
    vellora::EcuComCode code(0x120, 0);
    code.setSize(2);
    const std::uint32_t value = code.value();
    cal.poke(0x10, {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                    std::uint8_t(value >> 24)});
    cal.poke(0x20, {1});

    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "comcodes", wxPoint(0, 0), wxSize(100, 60));
        auto* selector = new ComcodeSelector(frame, &cal, wxBORDER_THEME);
        selector->setOption(slot);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(selector, 0, wxEXPAND | wxALL, frame->FromDIP(6));
        frame->SetSizer(sizer);
        frame->SetClientSize(frame->FromDIP(wxSize(260, 40)));
        frame->Show();
        korr::testing::settle();
        EXPECT_TRUE(selector->byteOrderButton()->IsShown());
        EXPECT_EQ(selector->byteOrderButton()->value(), 1);
        save(frame, std::string("comcode-selector-") + shot.name);
        selector->openPopup();
        korr::testing::settle();
        ASSERT_TRUE(selector->isPopupShown());
        save(selector->popup(), std::string("comcode-list-") + shot.name);
        selector->closePopup();
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace comcode_pictures_test

#pragma once
// What the number edit, option editor and combo box tests share: a session
// whose definition has an on/off option "Launch Control" (bit 0 of a byte),
// a byte option "Idle Step" with units, a byte option "Raw Byte" over the
// switch's byte, an option "Live Flag" outside the calibration region and a
// parameter "Boost" without units; a frame that hands
// a counting view host to the views inside it; the listeners of a view's
// script events.
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/AppView.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewScripting.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace editviewstest {

using korr::String;

// Records what a view's script event carries.
class EventRecorder : public txcore::IViewScriptFunction
{
public:
    void call(txcore::AppView&, const txcore::ViewScriptArgument* arguments, int count) override
    {
        events.emplace_back(arguments, arguments + count);
        if (onCall)
            onCall();
    }
    std::vector<std::vector<korr::Variant>> events;
    std::function<void()> onCall;
};

class EditViewsTest : public sessiontest::SessionTest
{
protected:
    static constexpr std::uint32_t kSwitchAddress = sessiontest::kCalStart + 0x30;

    void SetUp() override
    {
        launch = vdf->createOption();
        launch->setName(String("Launch Control"));
        launch->setAddress(kSwitchAddress, 1);
        launch->setMask(0x01);
        rawByte = vdf->createOption();
        rawByte->setName(String("Raw Byte"));
        rawByte->setAddress(kSwitchAddress, 1);
        idleStep = vdf->createOption();
        idleStep->setName(String("Idle Step"));
        idleStep->setAddress(sessiontest::kCalStart + 0x31, 1);
        idleStep->setUnits(vellora::UnitsRecord("rpm", ""));
        // Outside the calibration region: its memory is read live.
        liveFlag = vdf->createOption();
        liveFlag->setName(String("Live Flag"));
        liveFlag->setAddress(0x2000, 1);
        boost = vdf->createParameter();
        boost->setName(String("Boost"));
        boost->setAddress(sessiontest::kCalStart + 0x32, 1);
        SessionTest::SetUp();
        session = makeSession();
        frame = new txcore::testing::ServicesFrame(txcore::testing::hostServices(viewHost), "edit",
                                                   wxPoint(20, 20), wxSize(420, 200));
        frame->Show();
    }
    void TearDown() override
    {
        // The views go now, while their session lives: the frame itself
        // goes at the next idle time, which may come after the session.
        frame->DestroyChildren();
        frame->Destroy();
        korr::testing::pumpEvents();
        SessionTest::TearDown();
    }

    // The property of that key.
    static korr::Property* property(txcore::AppView& view, const char* id)
    {
        const auto find = [&](const auto& self, const korr::PropertyNode& node) -> korr::Property* {
            for (const auto& child : node.children) {
                korr::Property* p = child->property.get();
                if (p && !p->isCategory() && p->id() == String(id))
                    return p;
                if (korr::Property* found = self(self, *child))
                    return found;
            }
            return nullptr;
        };
        return find(find, *view.propertyModel()->root());
    }
    std::uint8_t switchByte()
    {
        return std::uint8_t(rawByte->readRaw(vellora::SiteIndex(), ecu).payload());
    }
    void setSwitchByte(std::uint8_t value)
    {
        ASSERT_TRUE(rawByte->writeRaw(vellora::Var(value, vellora::VarType::UInt8),
                                      vellora::SiteIndex(), 0, ecu));
    }

    // The program's images (the views' icons, the script editor's).
    const korr::gui::wx::ProgramGraphicsScope images;
    txcore::testing::FakeHost viewHost;
    vellora::Option* launch = nullptr;
    vellora::Option* rawByte = nullptr;
    vellora::Option* idleStep = nullptr;
    vellora::Option* liveFlag = nullptr;
    vellora::Parameter* boost = nullptr;
    txcore::testing::ServicesFrame* frame = nullptr;
};

} // namespace editviewstest

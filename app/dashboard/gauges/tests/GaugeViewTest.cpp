// The gauge view base over the real session: the object-selection caption
// button, the session's ECU and its comms-status connection, the focus
// making the input the current object and left presses passed on.
#include "app/dashboard/gauges/GaugeView.h"

#include "app/dashboard/gauges/GaugeInput.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/widgets/AnimTimer.h"

#include "app/docking/DockButton.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/ModalLoop.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace gauge_view_test {

using korr::TMetaObjectID;

// A minimal concrete view that records what the base class calls: the inputs it is given, the
// comms-status notices and the forwarded presses. The tests read these records instead of any
// drawing.
class TestGauge : public txcore::GaugeView
{
public:
    using GaugeView::GaugeView;
    void setInput(const TMetaObjectID<vellora::Parameter>& id) override
    {
        input_ = id;
        ++inputs;
    }
    TMetaObjectID<vellora::Parameter> input() override { return input_; }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void onCommsStatusChanged() override { ++statusCalls; }
    // Records the press and then runs the base version, so the real forwarding still takes place.
    void forwardMousePress(int button, const wxPoint& screen) override
    {
        presses.emplace_back(button, screen);
        GaugeView::forwardMousePress(button, screen);
    }

    TMetaObjectID<vellora::Parameter> input_;
    int inputs = 0;
    int statusCalls = 0;
    std::vector<std::pair<int, wxPoint>> presses;
};

// Puts a TestGauge in a shown frame over the session fixture. The session is made but not given to
// the gauge, so each test decides when, or whether, to connect it.
class GaugeViewTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the session is made from what it prepares.
        SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "gauge", wxPoint(40, 40), wxSize(200, 200));
        // A child of the frame, which owns it; it must not be deleted separately.
        gauge = new TestGauge(frame);
        frame->Show();
    }
    void TearDown() override
    {
        // The frame takes the gauge with it, so the view is gone before the base class tears down
        // the session and ECU it is connected to.
        delete frame;
        SessionTest::TearDown();
    }
    vellora::Parameter* trim() { return vdf->findParameter(korr::String("trim")); }

    // As a member it exists before SetUp makes any window and goes only after TearDown has deleted
    // them.
    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    TestGauge* gauge = nullptr;
};

TEST_F(GaugeViewTest, TheCaptionOffersTheObjectSelection)
{
    EXPECT_EQ(gauge->GetName(), "GaugeView");
    auto tab = korr::makeRC<txcore::DockedWindowInfo>();
    // Docking is what puts the view's button on the tab, so the tab starts without any.
    gauge->setDockedWindow(nullptr, tab.get());
    ASSERT_EQ(tab->buttons.size(), 1u);
    auto* button = dynamic_cast<txcore::DockButton*>(tab->buttons[0].get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->tooltip(), korr::String("Select new object to display in this view"));

    // Without a session the picker offers nothing; cancelling it changes
    // nothing either.
    button->setRect(wxRect(0, 0, 16, 16));
    // Press and release both fall to the button, and the release point (4, 4) lies inside its 16
    // by 16 rectangle, which makes a click.
    button->press();
    button->release(wxPoint(4, 4));
    EXPECT_EQ(gauge->inputs, 0);
    gauge->setSession(session.get());
    int dialogs = 0;
    // Counts each dialog and answers Cancel in place of a modal loop.
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog&) {
        ++dialogs;
        return int(wxID_CANCEL);
    });
    gauge->selectObject();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(gauge->inputs, 0);

    // The object is wrapped into an id and arrives through the virtual setInput, which is why the
    // counter moves.
    gauge->setInputObject(trim());
    EXPECT_EQ(gauge->inputs, 1);
    EXPECT_EQ(gauge->input_.object(), trim());
    EXPECT_TRUE(gauge->input_.isResolved());
}

TEST_F(GaugeViewTest, OneSessionGivenTwiceConnectsOnceAndNullKeepsIt)
{
    gauge->setSession(session.get());
    // A second connection would make the single signal below count twice.
    gauge->setSession(session.get());
    EXPECT_EQ(gauge->ecu(), ecu);
    ecu->commsStatusChanged(1u);
    EXPECT_EQ(gauge->statusCalls, 1);
    // A null session is ignored: the view keeps its ECU and its connection, so the next signal
    // raises the count to 2.
    gauge->setSession(nullptr);
    EXPECT_EQ(gauge->ecu(), ecu);
    ecu->commsStatusChanged(2u);
    EXPECT_EQ(gauge->statusCalls, 2);
    // Status signals alone do not make the view live.
    EXPECT_FALSE(gauge->isLive());
    // The session as the live link's holder.
    EXPECT_EQ(gauge->parameterLinkHolder()->linkEcu(), ecu);
    EXPECT_EQ(gauge->parameterLinkHolder()->linkDefinition(), vdf.get());
}

TEST_F(GaugeViewTest, FocusMakesTheInputTheCurrentObject)
{
    gauge->setSession(session.get());
    // A current object is set first, so that the null seen after the focus shows it was cleared
    // and not merely never set.
    session->setCurrentObject(trim());
    gauge->onViewFocused(); // unresolved input
    EXPECT_EQ(session->currentObject(), nullptr);
    gauge->setInputObject(trim());
    gauge->onViewFocused();
    EXPECT_EQ(session->currentObject(), trim());
}

TEST_F(GaugeViewTest, ALeftPressReachesTheHostAndGoesOn)
{
    // The position is in the gauge's client coordinates, while the recorded press is in screen
    // coordinates; the last expectation converts between them.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(5, 6));
    press.SetEventObject(gauge);
    const bool taken = gauge->GetEventHandler()->ProcessEvent(press);
    EXPECT_FALSE(taken) << "the event goes on to the other handlers";
    ASSERT_EQ(gauge->presses.size(), 1u);
    // Button 1 is the left button in wxWidgets' numbering.
    EXPECT_EQ(gauge->presses[0].first, 1);
    EXPECT_EQ(gauge->presses[0].second, gauge->ClientToScreen(wxPoint(5, 6)));
}

// A gauge's input through its handler over the view's session: the
// "Input Value" property by name, resolved and missing.
TEST_F(GaugeViewTest, TheInputPropertyFollowsTheHandler)
{
    gauge->setSession(session.get());
    // The handler is given a plain pointer, so the timer is held here and declared ahead of the
    // handler to outlive it.
    korr::RCPtr<korr::gui::wx::AnimTimer> timer(new korr::gui::wx::AnimTimer(1));
    txcore::ParameterHandler handler([](txcore::ParameterHandler&) { return true; }, timer.get());
    // The view supplies the link holder, so names are looked up in the definition of its session.
    handler.setSession(gauge->parameterLinkHolder());
    korr::PropertyModel model;
    txcore::addInputProperty(model, handler, korr::String("parameter"), korr::String("Input Value"),
                             korr::String());
    korr::Property* input = model.propertyAt(model.index(0, 0));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->name(), korr::String("Input Value"));
    EXPECT_EQ(input->valueText(), korr::String());
    // The lookup ignores case: "TRIM" finds the parameter, and the text read back is the
    // parameter's own spelling, "trim".
    input->setValueText(korr::String("TRIM"));
    EXPECT_EQ(handler.parameter(), trim());
    EXPECT_EQ(input->valueText(), korr::String("trim"));

    const korr::TMetaObjectID<vellora::Parameter> id = txcore::inputIdOf(handler);
    EXPECT_EQ(id.object(), trim());
    // A name the definition does not have. The id made from it counts as missing but keeps the
    // name, so the wanted input is not lost.
    handler.setInputName(korr::String("gone"));
    const korr::TMetaObjectID<vellora::Parameter> missing = txcore::inputIdOf(handler);
    EXPECT_TRUE(missing.isMissing());
    EXPECT_EQ(missing.name(), korr::String("gone"));
}

} // namespace gauge_view_test

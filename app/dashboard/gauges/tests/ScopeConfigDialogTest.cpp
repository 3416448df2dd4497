// The scope's configuration dialog over a scope view of the real session:
// what it shows and where its help ids are, the palette colours of added
// channels, the last channel removed, several parameters chosen for one row,
// the axis toggled in one row, the time base applied at once and followed,
// OK, and the dialog going with its view; pictures in both themes at 100 %
// and 150 %.
#include "app/dashboard/gauges/ScopeConfigDialog.h"

#include "app/dashboard/gauges/Scope.h"
#include "app/dashboard/gauges/ScopePanel.h"
#include "app/graphs/TxPanelPropertyEditor.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>
#include <vector>

namespace scope_config_dialog_test {

using korr::ColourRgba;
using korr::String;
using txcore::ScopeChannelInfo;
using txcore::ScopeConfigDialog;
using txcore::ScopePanel;
using vellora::Var;
namespace gw = korr::gui::wx;

constexpr ColourRgba rgb(unsigned v)
{
    return ColourRgba{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), 255};
}

class ScopeConfigDialogTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        for (const char* name : {"RPM", "Coolant", "Boost", "Lambda", "Throttle"})
            parameters.push_back(addParameter(name));
        SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "scope", wxPoint(40, 40), wxSize(420, 320));
        view = new ScopePanel(frame);
        frame->Show();
        view->setSession(session.get());
        view->setChannels({channelOf(parameters[0])});
        view->configure();
        dialog = view->configDialog();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        delete frame;
        wxTheApp->ProcessIdle();
        SessionTest::TearDown();
    }
    vellora::Parameter* addParameter(const char* name)
    {
        vellora::Parameter* p = vdf->createParameter();
        p->setName(String(name));
        p->setAddress(sessiontest::kCalStart + 0x20 + 4 * vdf->parameterCount(), 1);
        p->setViewRange({Var::ofDouble(0), true}, {Var::ofDouble(100), true});
        return p;
    }
    static ScopeChannelInfo channelOf(vellora::Parameter* p)
    {
        ScopeChannelInfo c;
        c.param = korr::TMetaObjectID<vellora::Parameter>::fromObject(p);
        ScopeChannelInfo::ownRange(p, c.min, c.max);
        return c;
    }
    static void click(gw::Button* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    static void enter(gw::TextEdit* edit, const char* text)
    {
        edit->ChangeValue(String(text));
        edit->MarkDirty();
        wxCommandEvent event(wxEVT_TEXT_ENTER, edit->GetId());
        event.SetEventObject(edit);
        edit->ProcessWindowEvent(event);
    }
    std::vector<ColourRgba> viewColours() const
    {
        std::vector<ColourRgba> colours;
        for (const ScopeChannelInfo& c : view->channels())
            colours.push_back(c.colour.value());
        return colours;
    }
    std::vector<vellora::MetaObject*> objects(std::initializer_list<int> which) const
    {
        std::vector<vellora::MetaObject*> out;
        for (int i : which)
            out.push_back(parameters[i]);
        return out;
    }
    gw::AbstractModelGrid& grid() { return *dialog->channelEditor().grid(); }

    korr::gui::wx::ProgramGraphicsScope graphics;
    std::vector<vellora::Parameter*> parameters;
    wxFrame* frame = nullptr;
    ScopePanel* view = nullptr;
    ScopeConfigDialog* dialog = nullptr;
};

TEST_F(ScopeConfigDialogTest, ItShowsTheViewsChannelsAndOptions)
{
    EXPECT_EQ(dialog->GetTitle(), "Scope Configuration");
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_EQ(dialog->GetSize(), gw::scaleByDpi(dialog, 500, 400));
    ASSERT_EQ(dialog->table().count(), 1);
    EXPECT_EQ(dialog->table().at(0).parameter(), parameters[0]);
    EXPECT_EQ(dialog->drawAxes()->GetValue(), view->drawAxes());
    EXPECT_EQ(dialog->drawLegend()->GetValue(), view->drawLegend());
    EXPECT_EQ(dialog->msPerDiv()->value(), view->timePerDivision());
    EXPECT_EQ(dialog->axisFontSize()->value(), int(view->axisFontSize()));
    EXPECT_EQ(dialog->scopeType()->currentValue(), view->scopeType());

    const std::pair<wxWindow*, const char*> ids[] = {
        {dialog->panelProperties(), "ScopeConfigDialog/properties"},
        {dialog->drawAxes(), "ScopeConfigDialog/drawAxes"},
        {dialog->drawLegend(), "ScopeConfigDialog/drawLegend"},
        {dialog->scopeType(), "ScopeConfigDialog/scopeType"},
        {dialog->axisFontSize(), "ScopeConfigDialog/axisFontSize"},
        {dialog->msPerDiv(), "ScopeConfigDialog/msPerDiv"}};
    for (const auto& [window, id] : ids)
        EXPECT_EQ(korr::helpIdOf(window), id);
    // One dialog per view.
    view->configure();
    EXPECT_EQ(view->configDialog(), dialog);
}

TEST(ScopeChannelPalette, TheLeastUsedColourComesFirst)
{
    std::vector<ColourRgba> all(txcore::scopeChannelPalette().begin(),
                                txcore::scopeChannelPalette().end());
    ColourRgba faded = rgb(0x1E90FF);
    faded.alpha = 128;
    const struct
    {
        const char* what;
        std::vector<ColourRgba> used;
        ColourRgba next;
    } cases[] = {
        {"none", {}, rgb(0x1E90FF)},
        {"DodgerBlue", {rgb(0x1E90FF)}, rgb(0xB22222)},
        {"the first two", {rgb(0x1E90FF), rgb(0xB22222)}, rgb(0x228B22)},
        {"a colour off the palette", {rgb(0x123456)}, rgb(0x1E90FF)},
        {"another alpha is another colour", {faded}, rgb(0x1E90FF)},
        {"all once", all, rgb(0x1E90FF)},
        {"the second twice", {rgb(0x1E90FF), rgb(0xB22222), rgb(0xB22222)}, rgb(0x228B22)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(txcore::leastUsedScopeColour(c.used), c.next) << c.what;
    EXPECT_EQ(all.size(), 26u);
    EXPECT_EQ(all.back(), rgb(0xBC8F8F));
}

TEST_F(ScopeConfigDialogTest, ThreeAddedBesideDodgerBlueTakeThePalettesNext)
{
    dialog->addChannels(objects({1, 2, 3}));
    EXPECT_EQ(viewColours(), (std::vector<ColourRgba>{rgb(0x1E90FF), rgb(0xB22222),
                                                      rgb(0x228B22), rgb(0xB8860B)}));
    ASSERT_EQ(view->channels().size(), 4u);
    EXPECT_EQ(view->channels()[3].parameter(), parameters[3]);
    // The parameter's range comes with it.
    EXPECT_EQ(view->channels()[3].max.toDouble(), 100);
}

TEST_F(ScopeConfigDialogTest, RemovingTheLastChannelLeavesOneEmptyChannel)
{
    grid().selectRow(0);
    click(dialog->channelEditor().removeButton());
    ASSERT_EQ(dialog->table().count(), 1);
    EXPECT_EQ(dialog->table().at(0).parameter(), nullptr);
    ASSERT_EQ(view->channels().size(), 1u);
    EXPECT_EQ(view->channels()[0].parameter(), nullptr);
}

TEST_F(ScopeConfigDialogTest, FourParametersChosenInRowTwoFillRowsTwoToFive)
{
    view->setChannels({channelOf(parameters[0]), channelOf(parameters[1]), ScopeChannelInfo()});
    dialog->loadChannels();
    dialog->table().setParameterMulti(2, objects({1, 2, 3, 4}));
    const std::vector<ScopeChannelInfo>& shown = view->channels();
    ASSERT_EQ(shown.size(), 6u);
    for (int row = 2; row <= 5; ++row)
        EXPECT_EQ(shown[row].parameter(), parameters[row - 1]) << row;
    EXPECT_EQ(shown[1].parameter(), parameters[1]);
}

TEST_F(ScopeConfigDialogTest, TheAxisCellTogglesItsRowOnly)
{
    view->setChannels({channelOf(parameters[0]), channelOf(parameters[1])});
    dialog->loadChannels();
    grid().toggleCheck(dialog->table().index(1, txcore::ScopeChannelTraits::AxisColumn));
    EXPECT_TRUE(view->channels()[0].drawAxis);
    EXPECT_FALSE(view->channels()[1].drawAxis);
}

TEST_F(ScopeConfigDialogTest, TheTimeBaseAppliesAtOnceAndFollowsTheView)
{
    enter(dialog->msPerDiv(), "250");
    EXPECT_EQ(view->timePerDivision(), 250);
    EXPECT_EQ(view->scope()->timePerDivision(), 250);
    view->setTimePerDivision(40);
    EXPECT_EQ(dialog->msPerDiv()->value(), 40);
    // The options too: a box unticked reaches the view at once.
    dialog->drawLegend()->SetValue(false);
    EXPECT_FALSE(view->drawLegend());
}

TEST_F(ScopeConfigDialogTest, OkAppliesAndClosesAndTheDialogGoesWithItsView)
{
    dialog->addChannels(objects({1}));
    click(dialog->okButton());
    wxTheApp->ProcessIdle();
    korr::testing::pumpEvents();
    EXPECT_EQ(view->configDialog(), nullptr);
    EXPECT_EQ(view->channels().size(), 2u);

    view->configure();
    korr::GuardedPtr<ScopeConfigDialog> open(view->configDialog());
    ASSERT_TRUE(open);
    view->Destroy();
    wxTheApp->ProcessIdle();
    korr::testing::pumpEvents();
    EXPECT_FALSE(open);
}

TEST_F(ScopeConfigDialogTest, Screenshots)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (int theme : {0, 1})
        for (int percent : {100, 150}) {
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(percent);
            auto* shown = new wxFrame(nullptr, wxID_ANY, "shots", wxPoint(20, 20), wxSize(420, 320));
            auto* scope = new ScopePanel(shown);
            scope->setSession(session.get());
            scope->setChannels({channelOf(parameters[0])});
            shown->Show();
            scope->configure();
            ScopeConfigDialog* config = scope->configDialog();
            ASSERT_NE(config, nullptr);
            config->addChannels(objects({1, 2}));
            korr::testing::settle();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(config, bitmap);
            const std::string name = std::string("scope-config-") +
                                     (theme ? "dark-" : "light-") + std::to_string(percent) +
                                     ".png";
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG))
                << name;
            shown->Destroy();
            wxTheApp->ProcessIdle();
        }
}

} // namespace scope_config_dialog_test

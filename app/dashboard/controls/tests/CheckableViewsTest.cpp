// The check box, radio button and toggle button views on real placed pages:
// exclusion groups within a page and across kinds, the order of scripts and
// events of a click, no event for the same state, the radio button's
// unchecking, the archive (state before script, the label entered twice),
// the toggle button's icons and stretching, and the registration.
#include "app/dashboard/controls/CheckableViews.h"
#include "app/dashboard/controls/DashboardControls.h"
#include "app/dashboard/controls/MediaView.h"
#include "app/docking/model/DockedWindow.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace checkable_views_test {

using korr::String;
using namespace txcore;
namespace gw = korr::gui::wx;

// The script engine is started once for the program by the label view's
// tests' environment.

// Writes every event it hears into a shared log as "<view>:<event>[(arg)]".
class Recorder : public IViewScriptFunction
{
public:
    Recorder(std::vector<std::string>& log, std::string name, std::function<std::string()> extra)
        : log_(log), name_(std::move(name)), extra_(std::move(extra))
    {}
    std::string event;
    void call(AppView&, const ViewScriptArgument* arguments, int count) override
    {
        std::string entry = name_ + ":" + event;
        if (count > 0)
            entry += arguments[0].toBool() ? "(1)" : "(0)";
        if (extra_)
            entry += extra_();
        log_.push_back(entry);
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    std::function<std::string()> extra_;
};

class CheckableViewsTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "checkable", wxPoint(20, 20), wxSize(700, 400));
        pages[0] = new PlacedViewPage(frame, txcore::testing::hostServices(host));
        pages[1] = new PlacedViewPage(frame, txcore::testing::hostServices(host));
        pages[0]->SetSize(0, 0, 700, 200);
        pages[1]->SetSize(0, 200, 700, 200);
        frame->Show();
    }
    void TearDown() override
    {
        recorders.clear();
        delete frame;
        korr::testing::pumpEvents();
        SessionTest::TearDown();
    }
    template <class V>
    V* add(int page, const char* group, const std::string& name = {})
    {
        auto* view = new V(pages[page]);
        korr::RefCountedGuardedPtr<DockedWindow> docked(
            new DockedWindow(view, String("View"), gw::Icon()));
        const int at = placed[page]++;
        EXPECT_TRUE(pages[page]->takeWindow(docked.get(), 10 + 130 * at, 10, 120, 60));
        view->setSession(session.get());
        view->setExclusionGroup(String(group));
        if (!name.empty())
            listen(*view, name);
        return view;
    }
    void listen(CheckableControlView& view, const std::string& name,
                std::function<std::string()> extra = {})
    {
        for (const char* event : {"change", "checked", "unchecked", "click"}) {
            auto recorder = std::make_unique<Recorder>(log, name, extra);
            recorder->event = event;
            view.addScriptListener(String(event), recorder.get());
            recorders.push_back(std::move(recorder));
        }
    }
    // A click as the toolkit reports it: the native box takes the new
    // state, then the click event comes.
    static void click(CheckBoxView& view)
    {
        ScriptCheckBox* box = view.control();
        box->wxCheckBox::SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(box->GetValue() ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }

    txcore::testing::FakeHost host;
    const gw::ProgramGraphicsScope images;
    wxFrame* frame = nullptr;
    PlacedViewPage* pages[2] = {};
    int placed[2] = {};
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Recorder>> recorders;
};

// Checking one member unchecks the others of its group on its page, check
// boxes and toggle buttons alike; "a" is another group, another page is not
// touched, and views without a group never exclude each other.
TEST_F(CheckableViewsTest, AnExclusionGroupHoldsOnePageAndOneLetterCase)
{
    auto* first = add<CheckBoxView>(0, "A", "first");
    auto* second = add<CheckBoxView>(0, "A", "second");
    auto* toggle = add<ToggleButtonView>(0, "A", "toggle");
    auto* lower = add<CheckBoxView>(0, "a");
    auto* elsewhere = add<CheckBoxView>(1, "A");
    auto* free1 = add<CheckBoxView>(0, "");
    auto* free2 = add<CheckBoxView>(0, "");
    for (CheckableControlView* v :
         std::initializer_list<CheckableControlView*>{second, lower, elsewhere, free1, free2})
        v->setChecked(true);
    log.clear();

    first->setChecked(true);
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_TRUE(lower->isChecked());
    EXPECT_TRUE(elsewhere->isChecked());
    EXPECT_TRUE(free1->isChecked());
    EXPECT_TRUE(free2->isChecked());
    EXPECT_EQ(log, (std::vector<std::string>{"second:change(0)", "second:unchecked",
                                             "first:change(1)", "first:checked"}));

    log.clear();
    toggle->setChecked(true);
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(log, (std::vector<std::string>{"first:change(0)", "first:unchecked",
                                             "toggle:change(1)", "toggle:checked"}));

    // The same state again: nothing at all.
    log.clear();
    toggle->setChecked(true);
    second->setChecked(false);
    EXPECT_TRUE(log.empty());
}

// A checked view that joins a group unchecks the group's checked member.
TEST_F(CheckableViewsTest, JoiningAGroupWhileCheckedUnchecksItsMember)
{
    auto* member = add<RadioButtonView>(0, "B");
    auto* joining = add<CheckBoxView>(0, "");
    member->setChecked(true);
    joining->setChecked(true);
    EXPECT_TRUE(member->isChecked());
    joining->setExclusionGroup(String("B"));
    EXPECT_FALSE(member->isChecked());
    EXPECT_TRUE(joining->isChecked());
}

// A click runs onSetValue, the group, "change", "checked", onClick, "click",
// in this order: each event notes what the script has seen so far.
TEST_F(CheckableViewsTest, AClickRunsTheScriptAndTheEventsInOrder)
{
    auto* clicked = add<CheckBoxView>(0, "A");
    auto* other = add<CheckBoxView>(0, "A", "other");
    other->setChecked(true);
    clicked->setScript(String("var seen = 0;\n"
                              "function onSetValue(v) { seen = seen * 10 + (v ? 1 : 2); }\n"
                              "function onClick(v) { seen = seen * 10 + (v ? 3 : 4); }\n"
                              "function onGetMin() { return seen; }\n"));
    korr::testing::pumpEvents();
    ValueScript* script = clicked->controlScript()->valueScript();
    ASSERT_NE(script, nullptr);
    const auto seen = [script] {
        bool ok = false;
        return "[" + std::to_string(int(script->callGetMin(&ok))) + "]";
    };
    listen(*clicked, "clicked", seen);
    log.clear();

    click(*clicked);
    EXPECT_TRUE(clicked->isChecked());
    EXPECT_FALSE(other->isChecked());
    EXPECT_EQ(
        log, (std::vector<std::string>{"other:change(0)", "other:unchecked", "clicked:change(1)[1]",
                                       "clicked:checked[1]", "clicked:click(1)[13]"}));

    // A script setting the state it already has changes nothing.
    log.clear();
    clicked->setChecked(true);
    EXPECT_EQ(seen(), "[13]");
    EXPECT_TRUE(log.empty());
}

// GTK unchecks a radio button only through another of its group: setChecked
// (false) does uncheck it and says so; a real click on a checked radio button
// changes nothing, one on an unchecked one checks it.
TEST_F(CheckableViewsTest, ARadioButtonIsUncheckedOnlyByCodeOrItsGroup)
{
    auto* radio = add<RadioButtonView>(0, "R", "radio");
    EXPECT_FALSE(radio->isChecked()) << "a new radio button starts unchecked";
    radio->setChecked(true);
    log.clear();
    radio->setChecked(false);
    EXPECT_FALSE(radio->isChecked());
    EXPECT_FALSE(radio->control()->GetValue());
    EXPECT_EQ(log, (std::vector<std::string>{"radio:change(0)", "radio:unchecked"}));

    korr::testing::settle();
    wxUIActionSimulator input;
    const wxRect box = radio->control()->GetScreenRect();
    const auto clickOnButton = [&] {
        input.MouseMove(box.GetLeft() + 8, box.GetTop() + box.GetHeight() / 2);
        korr::testing::settle();
        input.MouseClick();
        korr::testing::settle();
    };
    log.clear();
    clickOnButton();
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(log,
              (std::vector<std::string>{"radio:change(1)", "radio:checked", "radio:click(1)"}));
    log.clear();
    clickOnButton();
    EXPECT_TRUE(radio->isChecked());
    EXPECT_TRUE(log.empty());
}

// The state is applied before the script; both "label" entries are kept,
// and of two that differ the one under "appearance" (read last) wins.
TEST_F(CheckableViewsTest, TheArchiveKeepsStateScriptAndLabel)
{
    auto* view = add<CheckBoxView>(0, "G");
    view->setLabel(String("Launch"));
    view->setChecked(true);
    view->setScript(String("var got = -1;\n"
                           "function onSetValue(v) { if (got < 0) got = v ? 1 : 0; }\n"
                           "function onGetMin() { return got; }\n"));
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_TRUE(xml.Contains("<control>")) << xml;
    EXPECT_TRUE(xml.Contains("<checkbox1>")) << xml;
    EXPECT_TRUE(xml.Contains("<appearance>")) << xml;

    const auto read = [&](const String& text) {
        auto* copy = add<CheckBoxView>(1, "");
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        ViewSessionArchiveScope withSession(in, session.get());
        korr::ArchiveElement root(L"view", in);
        copy->serialize(in);
        return copy;
    };
    CheckBoxView* copy = read(xml);
    EXPECT_EQ(copy->label(), String("Launch"));
    EXPECT_EQ(copy->exclusionGroup(), String("G"));
    EXPECT_EQ(copy->script(), view->script());
    // The saved state reached the loaded script's onSetValue.
    korr::testing::runPendingCalls();
    ValueScript* script = copy->controlScript()->valueScript();
    ASSERT_NE(script, nullptr);
    bool ok = false;
    EXPECT_EQ(script->callGetMin(&ok), 1.0);
    EXPECT_TRUE(copy->isChecked());

    String differing = xml;
    const int own = differing.Find("<checkbox1>");
    ASSERT_NE(own, wxNOT_FOUND);
    const int at = differing.find("Launch", std::size_t(own));
    differing.replace(std::size_t(at), 6, "Ignition");
    EXPECT_EQ(read(differing)->label(), String("Launch"));
}

TEST_F(CheckableViewsTest, TheScriptTitleFollowsTheLabel)
{
    auto* view = add<ToggleButtonView>(0, "");
    EXPECT_TRUE(view->scriptTitle().empty());
    view->setLabel(String("Fan"));
    EXPECT_EQ(view->scriptTitle(), String("Fan : Script"));
    view->setTitle(String("Fan control"));
    EXPECT_EQ(String(view->control()->GetToolTipText()), String("Fan control"));
}

// "Clear Icon" clears the normal icon only; without stretch the button keeps
// its best size at (5, 5) when the view grows.
TEST_F(CheckableViewsTest, TheToggleButtonsIconsAndStretch)
{
    auto* view = add<ToggleButtonView>(0, "");
    view->setButtonIcon(gw::loadIcon("script.png"));
    view->setButtonIconToggled(gw::loadIcon("gauge-text.png"));
    gw::MenuPopup menu;
    view->addContextMenuItems(menu, MenuStyle::View, nullptr);
    const int id = menu.FindItem("Clear Icon");
    ASSERT_NE(id, wxNOT_FOUND);
    auto* item = dynamic_cast<gw::MenuItem*>(menu.FindItem(id));
    ASSERT_NE(item, nullptr);
    item->handler();
    EXPECT_TRUE(view->buttonIcon().isEmpty());
    EXPECT_FALSE(view->buttonIconToggled().isEmpty());
    EXPECT_NE(menu.FindItem("Pick Icon..."), wxNOT_FOUND);
    EXPECT_NE(menu.FindItem("Edit Script..."), wxNOT_FOUND);

    EXPECT_EQ(view->control()->GetRect(), wxRect(wxPoint(0, 0), view->GetClientSize()));
    view->setStretch(false);
    const wxSize best = view->control()->GetBestSize();
    view->SetSize(wxSize(300, 150));
    korr::testing::pumpEvents();
    EXPECT_EQ(view->control()->GetRect(), wxRect(wxPoint(5, 5), best));
    view->setStretch(true);
    EXPECT_EQ(view->control()->GetRect(), wxRect(wxPoint(0, 0), view->GetClientSize()));
}

// The platform's look draws its own pale pressed face: there the pressed
// and hover texts stay the normal text colour; the program's own looks take
// the highlight texts meant for their highlight faces.
TEST_F(CheckableViewsTest, TheToggleButtonsTextsStayReadableOnEachLook)
{
    struct Case
    {
        int mode;
        bool highlightTexts;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.mode);
        korr::testing::ThemeScope theme(c.mode);
        auto* view = new ToggleButtonView(frame);
        ScriptToggleButton* button = view->control();
        const String normal = view->colour(1).qualifiedName();
        const String highlight = view->colour(5).qualifiedName();
        ASSERT_NE(normal, highlight);
        EXPECT_EQ(button->foregroundPushed().qualifiedName(),
                  c.highlightTexts ? highlight : normal);
        EXPECT_EQ(button->foregroundNormal().qualifiedName(), normal);
        EXPECT_EQ(button->backgroundPushed().qualifiedName(), view->colour(4).qualifiedName());
        view->Destroy();
    }
}

TEST_F(CheckableViewsTest, TheThreeKindsAreRegisteredByName)
{
    registerDashboardControls();
    registerDashboardControls();
    struct Case
    {
        const char* kind;
        const char* script;
    };
    for (const Case& c : {Case{"CheckBoxView", "checkbox1"}, Case{"RadioButtonView", "button"},
                          Case{"ToggleButtonView", "button"}}) {
        SCOPED_TRACE(c.kind);
        wxWindow* made = korr::ViewRegistry::instance().makeView(String(c.kind), frame);
        auto* view = dynamic_cast<CheckableControlView*>(made);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(made->GetName(), c.kind);
        EXPECT_EQ(view->label(), String("Label"));
        auto model = view->propertyModel();
        std::vector<String> categories;
        for (const auto& child : model->root()->children)
            if (child->property && child->property->isCategory())
                categories.push_back(child->property->id());
        ASSERT_GE(categories.size(), 3u);
        EXPECT_EQ(categories[0], String(c.script)) << "the view's own category first";
        EXPECT_EQ(categories[1], String("checkable"));
        made->Destroy();
    }
    EXPECT_TRUE(korr::ViewRegistry::instance().isRegistered(String("MediaView")));
}

// Pictures of the three kinds, each at the size it asks for (checked,
// unchecked, pressed with an icon, a stretched toggle button) and of a media
// view, in the light and the dark theme at 100 and 150 %.
TEST_F(CheckableViewsTest, Pictures)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            frame->SetClientSize(gw::scaleByDpi(frame, 520, 200));
            auto* panel =
                new wxPanel(frame, wxID_ANY, wxPoint(0, 0), gw::scaleByDpi(frame, 510, 190));
            // As wide as each asks, one line high.
            const auto place = [&](CheckableControlView* view, int x, int y) {
                view->SetSize(
                    wxRect(wxPoint(gw::scaleByDpiValue(frame, x), gw::scaleByDpiValue(frame, y)),
                           wxSize(view->GetBestSize().x, gw::scaleByDpiValue(frame, 30))));
            };
            auto* box = new CheckBoxView(panel);
            box->setLabel(String("Launch Control"));
            box->setChecked(true);
            place(box, 5, 5);
            auto* unchecked = new CheckBoxView(panel);
            unchecked->setLabel(String("Second"));
            place(unchecked, 5, 40);
            auto* radio = new RadioButtonView(panel);
            radio->setLabel(String("Map 1"));
            radio->setChecked(true);
            place(radio, 5, 75);
            auto* other = new RadioButtonView(panel);
            other->setLabel(String("Map 2"));
            place(other, 5, 110);
            auto* toggle = new ToggleButtonView(panel);
            toggle->setLabel(String("Fan"));
            toggle->setButtonIcon(gw::loadIcon("script.png"));
            toggle->setChecked(true);
            toggle->SetSize(
                wxRect(wxPoint(gw::scaleByDpiValue(frame, 160), gw::scaleByDpiValue(frame, 5)),
                       gw::scaleByDpi(frame, 120, 40)));
            auto* off = new ToggleButtonView(panel);
            off->setLabel(String("Pump"));
            off->SetSize(
                wxRect(wxPoint(gw::scaleByDpiValue(frame, 160), gw::scaleByDpiValue(frame, 55)),
                       gw::scaleByDpi(frame, 120, 40)));
            auto* media = new MediaView(panel);
            media->SetSize(
                wxRect(wxPoint(gw::scaleByDpiValue(frame, 300), gw::scaleByDpiValue(frame, 5)),
                       gw::scaleByDpi(frame, 200, 150)));
            korr::testing::settle();
            for (wxWindow* control : std::initializer_list<wxWindow*>{
                     box->control(), unchecked->control(), radio->control(), other->control()}) {
                SCOPED_TRACE(control->GetLabel().ToStdString());
                EXPECT_GE(control->GetSize().x, control->GetBestSize().x) << "the label has room";
            }
            wxBitmap shot;
            gw::renderWindowToBitmap(panel, shot, 24);
            const std::string name = std::string("checkable_views_") + (mode ? "dark_" : "light_") +
                                     std::to_string(scale) + ".png";
            EXPECT_TRUE(shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                       wxBITMAP_TYPE_PNG));
            panel->Destroy();
            korr::testing::settle();
        }
}

} // namespace checkable_views_test

// The dial on a real session: its ranges (custom, the object's, the
// script's), the writes a turn makes and the moves of its own that write
// nothing, the program button and programming, labels and the archive.
#include "app/dashboard/controls/PotView.h"
#include "app/dashboard/controls/tests/EditViewsFixture.h"
#include "app/object_select/MetaObjectSelector.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/ui/ExceptionReporter.h"
#include "ecu/objects/Parameter.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"

namespace editviewstest {
namespace {

using txcore::PotView;

// Two objects serve the dial tests: the channel boost, shown over 0..100, and trim, a parameter
// with a modifier map that can be programmed. Every dial from makeDial() reports to the same two
// recorders.
class PotViewTest : public EditViewsTest
{
protected:
    void SetUp() override
    {
        EditViewsTest::SetUp();
        // A channel shown over 0..100 whose byte may hold more.
        boost->setViewRange({vellora::Var::ofDouble(0), true}, {vellora::Var::ofDouble(100), true});
        trim = vdf->createParameter();
        trim->setName(String("Fuel Trim"));
        trim->setAddress(sessiontest::kCalStart + 0x33, 1);
        trim->setModifierMap(1);
        // Made after trim and the display range of boost are set up, so the session starts with
        // both in place.
        session = makeSession();
    }

    // A test that makes several dials finds their events mixed in one recorder. Tests clear it
    // before the step they count.
    PotView* makeDial()
    {
        auto* view = new PotView(frame);
        view->SetSize(120, 170);
        view->setSession(session.get());
        view->addScriptListener(String("change"), &changes);
        view->addScriptListener(String("program"), &programs);
        return view;
    }
    // Reads the calibration and not the dial, so it shows whether a write took place even where
    // the dial displays something else.
    double boostValue() { return boost->readScaled(vellora::SiteIndex(), ecu).toDouble(); }
    // The knob holds a start and a span, not two ends: -1..1 is offset -1 and scale 2.
    static std::pair<double, double> range(const PotView& view)
    {
        return {view.knob()->offset(), view.knob()->offset() + view.knob()->scale()};
    }

    vellora::Parameter* trim = nullptr;
    EventRecorder changes;
    EventRecorder programs;
};

TEST_F(PotViewTest, CustomLimitsWithoutAnObject)
{
    PotView* view = makeDial();
    // The custom limits of 0 and 1 do not apply until updateRange() runs. Until then the knob has
    // its own -1..1.
    EXPECT_EQ(range(*view), (std::pair{-1.0, 1.0})) << "a new dial";
    EXPECT_DOUBLE_EQ(view->knobValue(), 0.0);
    view->updateRange();
    EXPECT_EQ(range(*view), (std::pair{0.0, 1.0})) << "the custom range";

    // Changing the limits keeps the position: the value moves, silently.
    view->setKnobValue(0.5);
    changes.events.clear();
    // 0.5 is halfway along 0..1, and halfway along 0..3 is 1.5. The recorder was cleared after the
    // turn to 0.5, so an event here could come only from the new limit.
    view->setCustomMaximum(3.0);
    EXPECT_EQ(range(*view), (std::pair{0.0, 3.0}));
    EXPECT_DOUBLE_EQ(view->knobValue(), 1.5);
    EXPECT_TRUE(changes.events.empty());

    // The minimum is now 5 and the maximum still 3, and the knob gets them in order as 3..5.
    view->setCustomMinimum(5.0);
    EXPECT_EQ(range(*view), (std::pair{3.0, 5.0})) << "swapped limits are swapped back";
    // The offset of 5 expected below shows that the swap was for the knob alone: the minimum is
    // still stored as 5. Had it been rewritten as 3, the range would stay 3..5. With both limits
    // at 5 the span of 2 from the range before is kept, so the scale never becomes zero.
    view->setCustomMaximum(5.0);
    EXPECT_DOUBLE_EQ(view->knob()->offset(), 5.0);
    EXPECT_DOUBLE_EQ(view->knob()->scale(), 2.0) << "equal limits keep the span";
    EXPECT_EQ(view->nameLabel()->GetLabel(), wxString("-"));
}

TEST_F(PotViewTest, ATurnWritesTheObjectButTheDialsOwnMovesNeverDo)
{
    // Outside the display range: the dial shows the nearer end, and that
    // clamped value must not be written back.
    ASSERT_TRUE(boost->writeScaled(vellora::Var::ofDouble(180), vellora::SiteIndex(), 0, ecu));
    PotView* view = makeDial();
    view->selectObject(boost);
    EXPECT_EQ(range(*view), (std::pair{0.0, 100.0}));
    EXPECT_DOUBLE_EQ(view->knobValue(), 100.0);
    EXPECT_DOUBLE_EQ(boostValue(), 180.0) << "showing the value wrote nothing";
    // A refresh and two changes of range each move the knob without the user. If one of them
    // wrote, the 180 in the calibration would be lost to the clamped 100 or to a value from the
    // custom range.
    view->updateFromObject();
    view->setUseCustomLimits(true);
    view->setUseCustomLimits(false);
    EXPECT_DOUBLE_EQ(boostValue(), 180.0) << "range changes wrote nothing";
    EXPECT_EQ(view->nameLabel()->GetLabel(), wxString("Boost"));

    changes.events.clear();
    // Counts as a turn, unlike the moves above, so it writes the object and raises "change" once.
    view->setKnobValue(42);
    EXPECT_DOUBLE_EQ(boostValue(), 42.0);
    ASSERT_EQ(changes.events.size(), 1u);
    EXPECT_DOUBLE_EQ(changes.events[0][0].toDouble(), 42.0);
    // The "value" property turns it the same way; a value past the end is
    // clamped.
    property(*view, "value")->setValueText(String("250"));
    EXPECT_DOUBLE_EQ(boostValue(), 100.0);

    // A change made elsewhere reaches the knob and the value label.
    ASSERT_TRUE(boost->writeScaled(vellora::Var::ofDouble(25), vellora::SiteIndex(), 0, ecu));
    // The dial takes over a value written elsewhere when it is refreshed, so the test asks for
    // that itself.
    view->updateFromObject();
    EXPECT_DOUBLE_EQ(view->knobValue(), 25.0);
    EXPECT_EQ(view->valueLabel()->GetLabel(), wxString("25"));

    view->setUserLabel(String("Push"));
    EXPECT_EQ(view->nameLabel()->GetLabel(), wxString("Push"));
    view->setUserLabel(String());
    EXPECT_EQ(view->nameLabel()->GetLabel(), wxString("Boost")) << "back to the object's name";
}

TEST_F(PotViewTest, ExtendedLimitsMarkTheNormalRangeOnlyWhenShown)
{
    boost->setExtendedRawRange(0, 200);
    PotView* view = makeDial();
    view->selectObject(boost);
    EXPECT_EQ(view->knob()->highlightPositions(), (std::pair{0.0, 0.0}));
    // Showing is turned off before the extended limits are used, to prove that the two settings
    // are separate: the range widens to 0..200 with nothing marked.
    view->setShowExtendedLimits(false);
    view->setUseExtendedLimits(true);
    EXPECT_EQ(range(*view), (std::pair{0.0, 200.0}));
    EXPECT_EQ(view->knob()->highlightPositions(), (std::pair{0.0, 0.0})) << "nothing marked";
    view->setShowExtendedLimits(true);
    // The marks are fractions of the knob's range, not values. The normal 0..100 within 0..200 is
    // 0 to 0.5, and a pair of zeros means no mark.
    EXPECT_EQ(view->knob()->highlightPositions(), (std::pair{0.0, 0.5})) << "the normal range";
}

TEST_F(PotViewTest, TheScriptGivesTheRange)
{
    struct Case
    {
        const char* script;
        std::pair<double, double> range;
    };
    // A missing end is placed 1 away from the one given: a maximum of 10 gives 9..10, a minimum of
    // -4 gives -4..-3. With neither, the range of a new dial stays. A function that throws counts
    // as missing, so the last case gives 5..6.
    const Case cases[] = {
        {"function onGetMin() { return 2; }\nfunction onGetMax() { return 8; }\n", {2, 8}},
        {"function onGetMax() { return 10; }\n", {9, 10}},
        {"function onGetMin() { return -4; }\n", {-4, -3}},
        {"function onGetValue() { return 0; }\n", {-1, 1}},
        {"function onGetMin() { throw 'no'; }\nfunction onGetMax() { return 6; }\n", {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case needs a new dial, because a script without either function leaves the range as
        // it was. A dial used again would show the range of the case before.
        PotView* view = makeDial();
        view->setScript(String(c.script));
        EXPECT_TRUE(view->scriptEnabled()) << "a script set outside loading enables itself";
        EXPECT_FALSE(view->objectSelector()->IsEnabled());
        // The script must be prepared before its range functions can be asked.
        view->valueScript()->prepare();
        view->updateScriptRange();
        EXPECT_EQ(range(*view), c.range);
        view->Destroy();
    }
}

TEST_F(PotViewTest, TheProgramButtonShowsForModifiersOrTheScriptsHandler)
{
    PotView* view = makeDial();
    view->selectObject(trim);
    EXPECT_TRUE(view->programButtonWanted()) << "a modifier, no script";
    view->selectObject(boost);
    EXPECT_FALSE(view->programButtonWanted()) << "a plain channel";
    // The channel boost is still selected and did not want the button a moment ago, so it is the
    // script's handler that brings it.
    view->setScript(String("function onProgramButton() {}\n"));
    view->updateProgramButton();
    EXPECT_TRUE(view->programButtonWanted()) << "script mode with onProgramButton";
    view->setShowProgramButton(false);
    EXPECT_FALSE(view->programButtonWanted());
    // Goes back to the case that wanted the button at the start, a modifier with the script off,
    // to show that the setting overrides it.
    view->setEnableScript(false);
    view->selectObject(trim);
    EXPECT_FALSE(view->programButtonWanted()) << "off in every case";
}

TEST_F(PotViewTest, ADoubleClickProgramsTheModifierOnce)
{
    std::vector<vellora::Parameter*> programmed;
    // Stands in for the map programmer while the scope lives. It notes each modifier and reports
    // success, so no map is really programmed.
    const vellora::MapProgrammerHook::Scope programmer([&](vellora::Parameter& modifier) {
        programmed.push_back(&modifier);
        return true;
    });
    PotView* view = makeDial();
    view->selectObject(trim);
    for (wxEventType type : {wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DCLICK}) {
        wxMouseEvent click(type);
        click.SetEventObject(view->knob());
        // The event is handed straight to the knob and handled before the call returns, so no
        // events need pumping.
        view->knob()->GetEventHandler()->ProcessEvent(click);
    }
    ASSERT_EQ(programmed.size(), 2u) << "once per double click, any button";
    EXPECT_EQ(programmed[0], trim);
    EXPECT_EQ(programs.events.size(), 2u);

    // The script's handler takes over in script mode.
    view->setScript(String("var n = 0;\nfunction onProgramButton() { n = n + 1; }\n"));
    view->valueScript()->prepare();
    // In script mode onProgramButton runs in place of the programmer, although trim is still
    // selected. The list stays at two while "program" is raised a third time.
    view->program();
    EXPECT_EQ(programmed.size(), 2u);
    // Nothing to program: only the event.
    view->setEnableScript(false);
    view->selectObject(nullptr);
    view->program();
    EXPECT_EQ(programmed.size(), 2u);
    // Two double clicks, the script's handler and the call with nothing to program: "program" is
    // raised each time, whatever was done.
    EXPECT_EQ(programs.events.size(), 4u);
}

// A host that has the external controllers' link dialog.
class LinkingHost : public txcore::testing::FakeHost
{
public:
    // Offers the dialog to the dial's menu. The other override notes the objects it is given and
    // opens no window.
    bool canLinkController() override { return true; }
    void linkController(wxWindow*, vellora::MetaObject* object) override { linked.push_back(object); }
    std::vector<vellora::MetaObject*> linked;
};

TEST_F(PotViewTest, TheControllerLinkWaitsForAnObjectAndTheDialog)
{
    // A new menu is filled on each call, so the answer reflects the dial's present object and
    // host. The id is tested before IsEnabled(), which must not be asked about an item that was
    // not found.
    const auto linkEnabled = [](PotView& view) {
        korr::gui::wx::MenuPopup menu;
        view.addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        const int id = menu.FindItem("&Link to controller...");
        EXPECT_NE(id, wxNOT_FOUND);
        EXPECT_NE(menu.FindItem("Edit Script..."), wxNOT_FOUND);
        EXPECT_NE(menu.FindItem("Enable Script"), wxNOT_FOUND);
        return id != wxNOT_FOUND && menu.IsEnabled(id);
    };
    PotView* view = makeDial();
    view->selectObject(boost);
    EXPECT_FALSE(linkEnabled(*view)) << "no link dialog yet";

    LinkingHost linking;
    // The dial gets its host from the frame it sits in, so a second frame is needed for a host
    // with the dialog. The first dial has an object but no dialog, and the second starts with the
    // dialog but no object, so each condition is tested alone.
    auto* other = new txcore::testing::ServicesFrame(txcore::testing::hostServices(linking),
                                                     "link", wxPoint(20, 240), wxSize(200, 200));
    auto* linked = new PotView(other);
    linked->setSession(session.get());
    EXPECT_FALSE(linkEnabled(*linked)) << "no object";
    linked->selectObject(boost);
    EXPECT_TRUE(linkEnabled(*linked));
    linked->linkController();
    EXPECT_EQ(linking.linked, std::vector<vellora::MetaObject*>{boost});
    other->Destroy();
}

TEST_F(PotViewTest, ProgrammingWithoutAUnitSaysSo)
{
    std::vector<String> reported;
    // Catches the text reported while the scope lives. No programmer is hooked in here, so
    // program() takes its ordinary path up to the error.
    const korr::ui::ExceptionReporterHook::Scope reporter(
        [&](const String& text) { reported.push_back(text); });
    PotView* view = makeDial();
    view->selectObject(trim);
    view->program();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], String("Invalid ECU."));
}

TEST_F(PotViewTest, OnLoadingTheSavedSwitchDecidesTheMode)
{
    PotView* view = makeDial();
    view->selectObject(boost);
    view->setCustomMinimum(-2);
    view->setScript(String("function onGetValue() { return 0; }\n"));
    // Must come after setScript(), which turns the script on. The archive then holds a script
    // together with a switch that is off.
    view->setEnableScript(false);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_TRUE(xml.Contains("<pot>")) << xml;

    auto* copy = makeDial();
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    // Gives the archive the session before reading, and has to last until serialize() is done, so
    // that the saved object can be found as boost.
    const txcore::ViewSessionArchiveScope reading(in, session.get());
    korr::ArchiveElement root(L"view", in);
    copy->serialize(in);
    EXPECT_EQ(copy->script(), view->script());
    // During loading the script's text must not enable it as it would elsewhere. Otherwise a dial
    // saved on its object would come back in script mode.
    EXPECT_FALSE(copy->scriptEnabled()) << "a script alone does not enable it";
    EXPECT_EQ(copy->selectedObject(), boost);
    EXPECT_DOUBLE_EQ(copy->customMinimum(), -2.0);
    // Saving the same text in the editor turns it on.
    copy->setScript(copy->script());
    EXPECT_TRUE(copy->scriptEnabled());
}

} // namespace
} // namespace editviewstest

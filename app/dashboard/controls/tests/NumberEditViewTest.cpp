// The number edit on a real session: "change" only for a new number, the
// user's number through onSetValue before "change", the value script's
// number shown, the archive with the script, and the layout hints.
#include "app/dashboard/controls/NumberEditView.h"
#include "app/dashboard/controls/tests/EditViewsFixture.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/widgets/DoubleEdit.h"

namespace editviewstest {
namespace {

using txcore::NumberEditView;

// The frame, the session and the option idleStep come from the shared base fixture. This class
// adds the recorder for "change", which every edit made by makeEdit() reports to.
class NumberEditViewTest : public EditViewsTest
{
protected:
    // The listener is attached before a test sets any number, so the recorder sees the first
    // change too. The frame is the parent and, by wxWidgets' rules, owns the view, so no test
    // deletes it.
    NumberEditView* makeEdit()
    {
        auto* view = new NumberEditView(frame);
        view->setSession(session.get());
        view->addScriptListener(String("change"), &changes);
        return view;
    }
    EventRecorder changes;
};

TEST_F(NumberEditViewTest, OnlyANewNumberRaisesChangeAndMarksTheLayout)
{
    NumberEditView* view = makeEdit();
    // The steps build on each other. A new edit already holds 0, so 0.0 raises nothing. The first
    // 2.5 is new, the second repeats it, and -1.0 is new again.
    const struct
    {
        double value;
        int events;
    } steps[] = {{0.0, 0}, {2.5, 1}, {2.5, 0}, {-1.0, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.value);
        changes.events.clear();
        viewHost.layoutModifiedCount = 0;
        view->setValue(step.value);
        // Stops the test here on a wrong count, since events[0] is read next.
        ASSERT_EQ(int(changes.events.size()), step.events);
        EXPECT_EQ(viewHost.layoutModifiedCount, step.events);
        if (step.events) {
            ASSERT_EQ(changes.events[0].size(), 1u);
            EXPECT_DOUBLE_EQ(changes.events[0][0].toDouble(), step.value);
        }
        EXPECT_DOUBLE_EQ(view->value(), step.value);
    }
    // The "value" property writes the same way.
    changes.events.clear();
    // The loop left -1 in the view, so the text "-1" is no change, while "4" is one.
    property(*view, "value")->setValueText(String("-1"));
    EXPECT_TRUE(changes.events.empty());
    property(*view, "value")->setValueText(String("4"));
    EXPECT_EQ(changes.events.size(), 1u);
}

// The user's number reaches the script's onSetValue (which writes it to an
// option) before "change" is raised.
TEST_F(NumberEditViewTest, ATypedNumberGoesToOnSetValueBeforeChange)
{
    NumberEditView* view = makeEdit();
    view->setScript(String("var opt = vdf.options.find('Idle Step');\n"
                           "function onGetValue() { return opt.getReal(); }\n"
                           "function onSetValue(v) { opt.setReal(v); }\n"));
    ASSERT_NE(view->valueScript(), nullptr);
    // Runs the script's top level, which sets opt. Without it onSetValue would have no option to
    // write to.
    view->valueScript()->prepare();
    double seenByListener = -1;
    // Reads the option at the moment "change" arrives. Were the event raised before onSetValue,
    // the option's old number would be caught here instead of 42.
    changes.onCall = [&] {
        seenByListener = idleStep->readScaled(vellora::SiteIndex(), ecu).toDouble();
    };
    // Typing is played in two steps, the text and then the end of editing. The pair must give
    // exactly one "change".
    view->edit()->SetValue("42");
    view->edit()->editingFinished(String("42"));
    ASSERT_EQ(changes.events.size(), 1u);
    EXPECT_DOUBLE_EQ(changes.events[0][0].toDouble(), 42.0);
    EXPECT_DOUBLE_EQ(seenByListener, 42.0) << "onSetValue ran first";
}

TEST_F(NumberEditViewTest, TheValueScriptsNumberIsShown)
{
    ASSERT_TRUE(idleStep->writeScaled(vellora::Var::ofDouble(17), vellora::SiteIndex(), 0, ecu));
    NumberEditView* view = makeEdit();
    view->setScript(String("var opt = vdf.options.find('Idle Step');\n"
                           "function onGetValue() { return opt.getReal(); }\n"));
    view->valueScript()->prepare();
    // prepare() has already fetched 17 once, so this second run brings the same number. That is
    // why one event is expected below and not two.
    view->valueScript()->evaluate();
    EXPECT_DOUBLE_EQ(view->value(), 17.0);
    EXPECT_EQ(changes.events.size(), 1u);
    view->editScript();
    EXPECT_EQ(view->script().rfind(String("var opt"), 0), 0u) << "an existing script is kept";
    // An empty script drops the value script, so a pointer taken from valueScript() earlier must
    // not be kept across this call.
    view->setScript(String());
    EXPECT_EQ(view->valueScript(), nullptr);
    view->editScript();
    EXPECT_EQ(view->script(), String(NumberEditView::kDefaultScript));
}

// The value script sees its own view as "view": the number edit is a panel
// and a scriptable object at once, and its script object still reaches it.
TEST_F(NumberEditViewTest, TheValueScriptReadsItsView)
{
    NumberEditView* view = makeEdit();
    // The number is set before the script because onGetValue works on it: 6.5 * 2 = 13. A further
    // evaluate() would double the result again to 26, so the test leaves it at the one run.
    view->setValue(6.5);
    view->setScript(String("var seen = typeof view;\n"
                           "function onGetValue() {\n"
                           "    return seen == 'object' ? view.value * 2 : -1;\n"
                           "}\n"));
    view->valueScript()->prepare(); // runs the top level, then onGetValue once
    EXPECT_DOUBLE_EQ(view->value(), 13.0);
}

TEST_F(NumberEditViewTest, TheArchiveKeepsTheValueAndTheScript)
{
    NumberEditView* view = makeEdit();
    view->setValue(12.25);
    // The script is not prepared in either view, so its 3 never replaces 12.25. The number read
    // back must come from the archive itself.
    view->setScript(String("function onGetValue() { return 3; }\n"));
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The inner scope closes the root element before the text is written.
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_TRUE(xml.Contains("<edit>")) << xml;

    auto* copy = new NumberEditView(frame);
    copy->setSession(session.get());
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    korr::ArchiveElement root(L"view", in);
    copy->serialize(in);
    EXPECT_DOUBLE_EQ(copy->value(), 12.25);
    EXPECT_EQ(copy->script(), view->script());
}

TEST_F(NumberEditViewTest, ANewEditAsksForItsSizeAndStaysOneLineHigh)
{
    NumberEditView* view = makeEdit();
    // The expected sizes are scaled for the view's own display, so the test does not depend on the
    // screen it runs on.
    EXPECT_EQ(view->bestWidth(), korr::gui::wx::scaleByDpiValue(view, 120));
    EXPECT_EQ(view->bestHeight(), korr::gui::wx::scaleByDpiValue(view, 30));
    const auto style = [&](const char* key) {
        const auto* value = view->defaultStyleSheet().findLocal(korr::gui::wx::findStyleKey(key));
        return value ? value->text : std::string("(none)");
    };
    EXPECT_EQ(style("layout_grow_y"), "0");
    EXPECT_EQ(style("layout_shrink_y"), "0");
    EXPECT_EQ(style("min_width"), "20px");
}

} // namespace
} // namespace editviewstest

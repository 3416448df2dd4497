// The Window and View script objects over a page of test views: lookups and
// named properties, view properties, enabling, the listener registry and the
// refresh callback; the view kinds' own members, the scope, the wizard and
// the sequencer objects over fakes of their interfaces.
#include "app/scripting/ViewScript.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/SequencerScript.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/scripting/WindowScript.h"
#include "app/scripting/WizardScript.h"
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/views/IWorkPage.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "gui/widgets/AnimTimer.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <map>

namespace {

using korr::String;
using txcore::AppView;
using txcore::testing::TestView;

// A work page that holds the views it is given.
class FakePage : public wxPanel, public txcore::IWorkPage
{
public:
    explicit FakePage(wxWindow* parent) : wxPanel(parent) {}

    wxWindow* pageWindow() override { return this; }
    bool isLayoutLocked() override { return false; }
    korr::Signal<>& modified() override { return modifiedSignal; }
    void addContextItems(korr::gui::wx::MenuPopup&, txcore::MenuStyle, wxContextMenuEvent*) override
    {}
    txcore::DockArea* pageArea() override { return nullptr; }
    void serializePage(korr::Archive&, bool) override {}
    bool isLayoutLoaded() override { return true; }
    void loadLayout() override {}
    void setLayoutLocked(bool) override {}
    void applyLock() override {}
    void setLabel(const String&) override {}
    void setShowBorders(bool) override {}
    void setShowTitles(bool) override {}
    void setStretchable(bool) override {}
    bool takeWindow(txcore::DockComponent*, int, int, int, int) override { return false; }
    void setPageBackground(const wxColour&) override {}
    void setToolTip(const String&) override {}
    void paste() override {}
    // Visits the views in the order of the vector, calling window() on each one. That order
    // matters when two views share a script id: a lookup that stops at the first match gives the
    // view nearer the front.
    void forEachView(const std::function<void(wxWindow*)>& visit) override
    {
        for (AppView* view : views)
            visit(view->window());
    }

    // Plain pointers that the page does not delete. A test that destroys a view has to take it out
    // of here first, because the next lookup calls window() on whatever is listed.
    std::vector<AppView*> views;
    korr::Signal<> modifiedSignal;
};

// A test view that asks the script context for the template of one fixed kind. The fakes below
// derive from it and add that kind's scripting interface, whereas a plain TestView such as "Boost"
// has no such interface and serves as the wrong object in the type checks.
template <txcore::ViewScriptKind Kind>
class KindView : public TestView
{
public:
    using TestView::TestView;
    txcore::IViewScriptTemplate* scriptTemplate(txcore::IViewScriptContext& context) override
    {
        return context.kindTemplate(Kind);
    }
};

class FakeComboBox : public KindView<txcore::ViewScriptKind::ComboBox>,
                     public txcore::IComboBoxScriptView
{
public:
    using KindView::KindView;
    int currentRow() override { return row; }
    // Stores the row and raises "change" without comparing it with the old row or with the number
    // of items. A test that sees no event after setting the same index therefore shows that the
    // scripting side held the call back.
    void setCurrentRow(int r) override
    {
        row = r;
        // As the combo box view raises it: the scripting side puts in the
        // row's element.
        const korr::Variant values[2] = {korr::Variant(r), korr::Variant()};
        fireScriptEvent("change", values, 2);
    }
    void setItems(const std::vector<String>& texts) override { items = texts; }
    String itemText(int r) override
    {
        // The sign is tested before the cast, since -1 as a size_t would be a huge index. Rows
        // outside the list give an empty text.
        return r >= 0 && r < int(items.size()) ? items[std::size_t(r)] : String();
    }
    int row = 0;
    std::vector<String> items;
};

class FakeWizardList : public KindView<txcore::ViewScriptKind::WizardListView>,
                       public txcore::IWizardListScriptView
{
public:
    using KindView::KindView;
    int currentRow() override { return row; }
    void setCurrentRow(int r) override { row = r; }
    std::vector<String> wizardIds() override { return ids; }
    void setWizardIds(const std::vector<String>& list) override { ids = list; }
    int row = 0;
    std::vector<String> ids;
};

class FakeOptionEditor : public KindView<txcore::ViewScriptKind::OptionEditor>,
                         public txcore::IOptionEditorScriptView
{
public:
    using KindView::KindView;
    // Writes the value out even when no option is shown, so the caller has to go by the return
    // value and not by what it finds in out.
    bool optionValue(vellora::Var& out) override
    {
        out = value;
        return shows;
    }
    // Takes the value whether or not an option is shown. If value is still 3 after a script
    // assigned 9, the scripting side must have asked optionValue() first.
    void setOptionValue(const vellora::Var& v) override { value = v; }
    bool shows = false;
    vellora::Var value = vellora::Var::ofUInt32(3);
};

class FakeCheckBox : public KindView<txcore::ViewScriptKind::CheckBox>,
                     public txcore::ICheckBoxScriptView
{
public:
    using KindView::KindView;
    String scriptText() override { return text; }
    void setScriptText(const String& t) override { text = t; }
    bool isChecked() override { return checked; }
    void setChecked(bool on) override { checked = on; }
    String text;
    bool checked = false;
};

class FakeNumberEdit : public KindView<txcore::ViewScriptKind::NumberEdit>,
                       public txcore::INumberEditScriptView
{
public:
    using KindView::KindView;
    double number() override { return value; }
    // Counts each write, equal ones included, so that a test can tell a suppressed write from one
    // that stored the same number again.
    void setNumber(double v) override
    {
        value = v;
        ++sets;
    }
    double value = 0;
    int sets = 0;
};

class FakeDial : public KindView<txcore::ViewScriptKind::Dial>, public txcore::IDialScriptView
{
public:
    using KindView::KindView;
    double dialValue() override { return value; }
    void setDialValue(double v) override
    {
        value = v;
        ++sets;
    }
    void program() override { ++programs; }
    double value = 0;
    int sets = 0;
    int programs = 0;
};

class FakeScope : public KindView<txcore::ViewScriptKind::Scope>, public txcore::IScopeScriptView
{
public:
    using KindView::KindView;
    void clearScope() override { ++clears; }
    // Keeps the value as a double, so a null from the script is recorded as 0.0 and can be
    // compared directly.
    void putData(std::int32_t channel, std::uint64_t timestamp, const vellora::Var& v) override
    {
        samples.push_back({channel, timestamp, v.toDouble()});
    }
    struct Sample
    {
        int channel;
        std::uint64_t timestamp;
        double value;
    };
    int clears = 0;
    std::vector<Sample> samples;
};

// Page and wizard panel in one object, so the same pointer can stand behind both the "window" and
// the "wizard" global. It records requests instead of carrying them out: postClose() closes
// nothing, which lets one test try many close codes in a row.
class FakeWizard : public FakePage, public txcore::IWizardScriptPanel
{
public:
    using FakePage::FakePage;
    void postClose(int result) override { closes.push_back(result); }
    String currentStep() override { return step; }
    bool gotoStep(const String& id) override
    {
        // Refuses the current step as well as unknown ids. With step still empty, gotoStep('')
        // matches the current step and gives false; 'one' then gives true, and a second 'one'
        // gives false.
        if (id == step || (id != String("one") && id != String("two")))
            return false;
        step = id;
        return true;
    }
    bool nextStep() override { return false; }
    bool previousStep() override { return false; }
    void setVeto(bool on) override { veto = on; }
    // The setting has three states, not two: the tests expect 0 for false, 1 for true and 2 when
    // the script passes no argument.
    void setButtonEnable(txcore::WizardButton button, int setting) override
    {
        enables[int(button)] = setting;
    }
    void showHelpHtml(const String& html) override { help.push_back(html); }
    void showHelpUrl(const String& url) override { help.push_back(url); }
    bool isRunMode() override { return run; }
    txcore::WizardScriptEvents& scriptEvents() override { return events; }

    std::vector<int> closes;
    String step;
    bool veto = false;
    bool run = true;
    std::map<int, int> enables;
    std::vector<String> help;
    txcore::WizardScriptEvents events;
};

// Keeps the variables, the traces and the goto target in memory, so a test can read back what the
// sequencer object passed on. An empty target means that no goto got through.
class FakeSequencer : public korr::GuardedObject, public txcore::ISequencerScriptEnv
{
public:
    void trace(const String& message) override { traces.push_back(message); }
    void clearTrace() override { traces.clear(); }
    bool hasVariable(const String& name) override { return variables.count(name) != 0; }
    // Reading an unknown name with operator[] would add it with an empty Variant. hasVariable()
    // has to be asked first, both to avoid that and to tell a variable that was never set from one
    // set to null.
    korr::Variant variable(const String& name) override { return variables[name]; }
    void setVariable(const String& name, const korr::Variant& value) override
    {
        variables[name] = value;
    }
    void unsetVariable(const String& name) override { variables.erase(name); }
    int countItemsNamed(const String& name) override
    {
        // One name for each outcome of a goto: "twice" is ambiguous, "once" is the valid target,
        // and any other name is not found.
        return name == String("twice") ? 2 : name == String("once") ? 1 : 0;
    }
    void setGotoTarget(const String& name) override { target = name; }

    std::vector<String> traces;
    std::map<String, korr::Variant> variables;
    String target;
};

class FakeSeqItem : public korr::GuardedObject, public txcore::ISequencerScriptItem
{
public:
    void defineProperties(korr::PropertyModel& model) override
    {
        // The member keeps a reference to the property, as the model is handed just the raw
        // pointer. Both lambdas capture this, so the property must not be used after the item is
        // gone. A second call replaces the property made by the first.
        property = korr::makeProperty(
            korr::StringPropertyPolicy(),
            korr::describeProperty(String("message"), String("Message")),
            [this] { return message; }, [this](const String& text) { message = text; });
        model.add(property.get());
    }
    void trace(const String& m) override { traces.push_back(m); }
    String message = String("hello");
    std::vector<String> traces;
    korr::RCPtr<korr::Property> property;
};

// Gives each test a page with one view titled "Boost", which has no script id yet, and an entered
// script context whose "window" global stands for that page. Tests drive it through run() and then
// look at the fakes, or fire events on the fakes and read the result back with run().
class ViewScriptTest : public ::testing::Test
{
protected:
    ViewScriptTest()
    {
        // Made with new and never deleted directly: wxWidgets frees a top-level window after
        // Destroy(), and its child windows go with it.
        frame = new wxFrame(nullptr, wxID_ANY, "views");
        page = new FakeWizard(frame);
        boost = add<TestView>();
        boost->setTitle(String("Boost"));
        context = std::make_unique<JScriptContext>(mainJavaScriptIsolate(), nullptr);
        scope = std::make_unique<JScriptContextScope>(*context);
        // An optional, so that the handle scope can be opened after the context is entered and
        // closed by hand before the context is left.
        handles.emplace(scripttest::isolate());
        txcore::installWindowGlobal(*context, "window", page);
        // The error queue is shared by the whole program, so whatever was queued before this point
        // is dropped and the test starts with none.
        txcore::takeQueuedScriptErrors();
    }
    ~ViewScriptTest() override
    {
        // Undoes the constructor in reverse: the handles go first, then the context is left and
        // deleted, and the page its "window" global was installed for is destroyed last. The
        // resets do no harm when a test has already done them itself.
        handles.reset();
        scope.reset();
        context.reset();
        frame->Destroy();
        txcore::takeQueuedScriptErrors();
    }

    template <class View>
    View* add()
    {
        // The new view has to be added to the page's list as well as being created on it, because
        // lookups walk the list and not the child windows. New views go to the end, behind
        // "Boost".
        auto* view = new View(page);
        page->views.push_back(view);
        return view;
    }

    // The completion value as text, or "threw: <message>".
    std::string run(const std::string& source)
    {
        // Runs in the fixture's one context, so a var or function declared in one call is still
        // there in the next. Many tests depend on this, declaring v and calls once and using them
        // in later calls.
        jscript::Script script(*context, String::fromUtf8(source));
        v8::Local<v8::Value> result;
        // Emptied before the run so that front() below is an error of this script. Errors a test
        // wants to inspect must therefore be taken before its next run().
        txcore::takeQueuedScriptErrors();
        if (!script.run(result)) {
            const auto errors = txcore::takeQueuedScriptErrors();
            std::string text = errors.empty() ? "" : errors.front().message().toUtf8();
            // Trailing newlines are cut so that tests can compare the whole message exactly.
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            return "threw: " + text;
        }
        korr::String text;
        scriptToString(scripttest::isolate(), context->localContext(), result, text);
        return text.toUtf8();
    }

    wxFrame* frame;
    FakeWizard* page;
    TestView* boost;
    // The order of these three matters: members are destroyed from the last to the first, so the
    // handles go before the scope and the scope before the context, as in the destructor.
    std::unique_ptr<JScriptContext> context;
    std::unique_ptr<JScriptContextScope> scope;
    std::optional<v8::HandleScope> handles;
};

TEST_F(ViewScriptTest, TheWindowFindsViewsByTitleAndIdAsNewObjects)
{
    boost->setScriptId("boost");
    EXPECT_EQ(run("window.findViewByTitle('Boost').getViewProperty('id')"), "boost");
    // Titles are matched with regard to case. A failed lookup by title or id gives null, while an
    // unknown name read from the window, as below, gives undefined.
    EXPECT_EQ(run("window.findViewByTitle('boost')"), "null");
    EXPECT_EQ(run("window.findViewByID('nothing')"), "null");
    // Two lookups give two distinct script objects for one view, so scripts cannot compare views
    // with ===, although both objects show the same title.
    EXPECT_EQ(run("var a = window.findViewByID('boost'), b = window.findViewByID('boost');"
                  "[a === b, a.title, b.title].join()"),
              "false,Boost,Boost");
    EXPECT_EQ(run("window.boost.title"), "Boost");
    EXPECT_EQ(run("typeof window.nothing"), "undefined");
    EXPECT_EQ(run("window.findViewByTitle()"), "threw: Invalid number of arguments");
}

TEST_F(ViewScriptTest, AssigningAViewToAnUnusedWindowNameGivesItThatScriptId)
{
    EXPECT_EQ(run("window.myView = window.findViewByTitle('Boost');"
                  "Object.getOwnPropertyNames(window).includes('myView')"),
              "false");
    EXPECT_EQ(boost->scriptId(), "myView");
    EXPECT_EQ(run("window.myView.title"), "Boost");
    // Any other value is an ordinary property.
    EXPECT_EQ(run("window.plain = 5;"
                  "Object.getOwnPropertyNames(window).includes('plain') && window.plain"),
              "5");
    // The object of another type is refused with the cast failure.
    FakeSeqItem item;
    txcore::installSequencerGlobals(*context, nullptr, &item);
    // Just the start of the message is looked for, since the rest of it names a type.
    EXPECT_NE(run("window.other = item").find("threw: JSPrivateCast<"), std::string::npos);
}

TEST_F(ViewScriptTest, ViewPropertiesByIdAndAsNamedProperties)
{
    run("var v = window.findViewByTitle('Boost')");
    EXPECT_EQ(run("v.setViewProperty('title', 'Fuel'); v.getViewProperty('title')"), "Fuel");
    EXPECT_EQ(boost->title(), String("Fuel"));
    run("v.title = 'Spark'");
    EXPECT_EQ(boost->title(), String("Spark"));
    // No ordinary property was made (hasOwnProperty asks the getter).
    EXPECT_EQ(run("[Object.getOwnPropertyNames(v).includes('title'), v.title].join()"),
              "false,Spark");
    // The two functions are strict about unknown ids and throw, whereas access by name falls back
    // to an ordinary property of the object.
    EXPECT_EQ(run("v.getViewProperty('nothing')"), "threw: Unknown Property");
    EXPECT_EQ(run("v.setViewProperty('nothing', 1)"), "threw: Unknown Property");
    // An unknown name is an ordinary property of the object.
    EXPECT_EQ(run("v.nothing = 3; Object.getOwnPropertyNames(v).includes('nothing') && v.nothing"),
              "3");
    // Categories with their properties; a leaf has no "properties".
    EXPECT_EQ(run("var p = v.getViewProperties();"
                  "[Array.isArray(p), p[0].id, Array.isArray(p[0].properties),"
                  " p[0].properties[0].id, 'properties' in p[0].properties[0]].join()"),
              "true,appearance,true,title,false");
}

TEST_F(ViewScriptTest, EnabledCountsTheParents)
{
    run("var v = window.findViewByTitle('Boost')");
    EXPECT_EQ(run("v.enabled"), "true");
    EXPECT_EQ(run("v.enabled = 0; v.enabled"), "false");
    // IsThisEnabled() gives the view's own flag and ignores its parents, so this shows that the
    // script's 0 reached the view itself.
    EXPECT_FALSE(boost->window()->IsThisEnabled());
    run("v.enabled = true");
    // Only the page is disabled here; the view's own flag stays true. The script reads false while
    // the page is off and true again afterwards, without v.enabled being set.
    page->Enable(false);
    EXPECT_EQ(run("v.enabled"), "false");
    page->Enable(true);
    EXPECT_EQ(run("v.enabled"), "true");
}

TEST_F(ViewScriptTest, ListenersAreFiledByScriptIdOncePerFunction)
{
    run("var v = window.findViewByTitle('Boost'), calls = [];"
        "function f(x) { calls.push('f' + x); }"
        "function g() { calls.push('g'); }");
    // Listeners are filed under the script id, so a view without one is refused, and the failed
    // call leaves no entry behind.
    EXPECT_EQ(run("v.on('change', f)"), "threw: Error: Object has no script ID");
    EXPECT_TRUE(context->viewListeners().empty());
    boost->setScriptId("boost");
    EXPECT_EQ(run("v.on('', f)"), "threw: Error: Event name is empty");
    run("v.on('change', f); v.on('change', f); v.on('change', g)");
    const korr::Variant one(1);
    boost->fireScriptEvent("change", &one, 1);
    // splice(0) returns the recorded calls and empties the array, so each check sees what happened
    // since the previous one. Here f was registered twice but ran once: "f1,g".
    EXPECT_EQ(run("calls.splice(0).join()"), "f1,g");
    EXPECT_EQ(boost->scriptListeners().entryCount("change"), 2u);
    run("v.removeListener('change', f)");
    // The view forgets the removed listener at once.
    EXPECT_EQ(boost->scriptListeners().entryCount("change"), 1u);
    boost->fireScriptEvent("change", &one, 1);
    EXPECT_EQ(run("calls.splice(0).join()"), "g");
    // Undefined names the event "undefined", not every event.
    run("v.on('undefined', g); v.removeAllListeners(undefined)");
    boost->fireScriptEvent("change", &one, 1);
    boost->fireScriptEvent("undefined", &one, 1);
    EXPECT_EQ(run("calls.splice(0).join()"), "g");
    EXPECT_FALSE(boost->scriptListeners().hasName("undefined"));
    // Without an argument the listeners of all events go, unlike the call above that passed
    // undefined.
    run("v.removeAllListeners()");
    EXPECT_EQ(boost->scriptListeners().nameCount(), 0u);
    boost->fireScriptEvent("change", &one, 1);
    EXPECT_EQ(run("calls.splice(0).join()"), "");
}

// A page rebuilt by its script: the new view of a script id hears what the
// script registers on it, whether the old view still lives or died.
TEST_F(ViewScriptTest, AnotherViewOfTheSameScriptIdHearsItsOwnListeners)
{
    boost->setScriptId("gauge");
    run("var calls = []; window.gauge.on('click', function () { calls.push('first'); })");
    auto* second = add<TestView>();
    second->setScriptId("gauge");
    // The second view is put ahead of "Boost" so that window.gauge now finds it, although both
    // have the id "gauge".
    page->views = {second, boost};
    run("window.gauge.on('click', function () { calls.push('second'); })");
    second->fireScriptEvent("click", nullptr, 0);
    EXPECT_EQ(run("calls.splice(0).join()"), "second");
    // Taken off the list before it is destroyed, so that no later lookup reaches the deleted view.
    page->views = {second};
    boost->window()->Destroy();
    auto* third = add<TestView>();
    third->setScriptId("gauge");
    // add() placed the third view behind the second, which has the same id and would be found
    // first; hence the list is replaced.
    page->views = {third};
    run("window.gauge.on('click', function () { calls.push('third'); })");
    third->fireScriptEvent("click", nullptr, 0);
    EXPECT_EQ(run("calls.splice(0).join()"), "third");
}

TEST_F(ViewScriptTest, ASelfRemovingListenerFinishesThatRaise)
{
    boost->setScriptId("boost");
    run("var v = window.boost, calls = [];"
        "function once() { v.removeListener('click', once); calls.push('once'); }"
        "function other() { calls.push('other'); }"
        "v.on('click', once); v.on('click', other)");
    run("v.callListener('click')");
    // The listener removed itself while the event was being raised, yet the one after it must not
    // be skipped. The second raise then reaches only "other".
    EXPECT_EQ(run("calls.splice(0).join()"), "once,other");
    run("v.callListener('click')");
    EXPECT_EQ(run("calls.splice(0).join()"), "other");
}

TEST_F(ViewScriptTest, CallListenerPassesItsArgumentsThroughVariants)
{
    boost->setScriptId("boost");
    run("var v = window.boost, got;"
        "v.on('e', function () { got = Array.from(arguments); })");
    // Numbers keep their type and plain objects their contents, but a function does not survive
    // the trip through a variant and arrives as an empty object.
    EXPECT_EQ(run("v.callListener('e', 5, {a: 1}, function () {});"
                  "[typeof got[0], got[0], got[1].a, JSON.stringify(got[2])].join()"),
              "number,5,1,{}");
    // The limit is 32 arguments after the event name: 33 are refused, and 32 all arrive.
    EXPECT_EQ(run("v.callListener.apply(v, ['e'].concat(new Array(33).fill(1)))"),
              "threw: Too many arguments");
    EXPECT_EQ(run("v.callListener.apply(v, ['e'].concat(new Array(32).fill(1))); got.length"),
              "32");
}

TEST_F(ViewScriptTest, TheRefreshCallbackFollowsTheAnimationTick)
{
    // The timer is shared and is ticked by hand here, so the test does not wait for real time to
    // pass.
    korr::gui::wx::AnimTimer* timer = korr::gui::wx::AnimTimer::shared();
    run("var ticks = []; window.setRefreshTimer(function () { ticks.push(1); })");
    ASSERT_TRUE(context->animationCallback());
    timer->tick();
    run("window.setRefreshTimer(function () { ticks.push(2); })");
    timer->tick();
    // The second callback replaced the first; had both stayed registered, the second tick would
    // have given "1,1,2".
    EXPECT_EQ(run("ticks.join()"), "1,2");
    run("window.setRefreshTimer(null)");
    EXPECT_FALSE(context->animationCallback());
    timer->tick();
    // A throwing callback is reported, and the tick goes on.
    run("window.setRefreshTimer(function () { ticks.push(3); throw new Error('tick'); })");
    txcore::takeQueuedScriptErrors();
    timer->tick();
    const auto errors = txcore::takeQueuedScriptErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message().toUtf8().find("tick"), std::string::npos);
    EXPECT_EQ(run("ticks.join()"), "1,2,3");
    // A context that goes takes its callback off the timer.
    handles.reset();
    scope.reset();
    context.reset();
    // The context is gone by now, so a callback still registered on the timer would be called into
    // a deleted object.
    timer->tick();
}

TEST_F(ViewScriptTest, ComboBoxItemsIndexAndGetItem)
{
    auto* combo = add<FakeComboBox>();
    combo->setScriptId("combo");
    run("var c = window.combo, changes = 0; c.on('change', function () { ++changes; })");
    EXPECT_EQ(run("typeof c.items"), "undefined");
    // Only objects with a string "text" become rows; getItem gives the
    // element itself.
    EXPECT_EQ(run("var last = {text: 'c', more: 1};"
                  "var list = [{text: 'a'}, 'b', {text: 3}, last]; c.items = list;"
                  "[c.items === list, c.getItem(0).text, c.getItem(1) === last,"
                  " c.getItem(2) === undefined, c.getItem(-1) === undefined].join()"),
              "true,a,true,true,true");
    // Of the four elements, 'b' is no object and {text: 3} has no string text, so two rows remain.
    // Rows count accepted elements, not array positions: last is element 3 of the array but row 1.
    ASSERT_EQ(combo->items.size(), 2u);
    EXPECT_EQ(combo->items[1], String("c"));
    EXPECT_EQ(run("c.items = 3"), "threw: Expected an Array");
    // The refused assignment left the earlier rows in place.
    EXPECT_EQ(combo->items.size(), 2u);
    // A new object of the same view sees the same array.
    EXPECT_EQ(run("window.findViewByID('combo').items === list"), "true");
    // The row is 0 already, so no event is raised.
    EXPECT_EQ(run("c.index = 0; changes"), "0");
    EXPECT_EQ(run("var seen; c.on('change', function (row, item) { seen = [row, item]; });"
                  "c.index = 1; [changes, c.index, seen[0], seen[1] === last].join()"),
              "1,1,1,true");
    // A row past the list carries no element.
    EXPECT_EQ(run("c.index = 5; seen[1] === undefined"), "true");
    // The View members come first; a kind's member on another kind fails.
    EXPECT_EQ(run("c.getViewProperty('id')"), "combo");
    EXPECT_NE(run("c.getItem.call(window.findViewByTitle('Boost'), 0)")
                  .find("threw: Invalid object type, expected"),
              std::string::npos);
}

// A sparse array may claim 2^32 - 1 elements: only the first 10000 are
// read, and the bound is reported once; long texts are cut.
TEST_F(ViewScriptTest, ComboBoxItemsStopAtTheBoundOverASparseArray)
{
    auto* combo = add<FakeComboBox>();
    combo->setScriptId("combo");
    txcore::takeQueuedScriptErrors();
    run("var c = window.combo; var sparse = []; sparse[4294967294] = {text: 'far'};"
        "sparse[3] = {text: 'near'}; sparse[9999] = {text: 'last read'};"
        "sparse[10000] = {text: 'not read'}; c.items = sparse; 0");
    // The array's length is 4294967295, but reading ends after index 9999. That takes in elements
    // 3 and 9999 and leaves out 10000 and the far one.
    ASSERT_EQ(combo->items.size(), 2u);
    EXPECT_EQ(combo->items[0], String("near"));
    EXPECT_EQ(combo->items[1], String("last read"));
    const auto reported = txcore::takeQueuedScriptErrors();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported.front().message().Contains("10000"));
    // Assigning again, even through a new script object of the same view, does not repeat the
    // report.
    run("c.items = sparse; window.findViewByID('combo').items = sparse; 0");
    EXPECT_TRUE(txcore::takeQueuedScriptErrors().empty()) << "once per view";

    // Joining 5000 empty elements gives 4999 letters, which are cut to 4096.
    run("c.items = [{text: new Array(5000).join('x')}]; 0");
    ASSERT_EQ(combo->items.size(), 1u);
    EXPECT_EQ(combo->items[0].size(), 4096u);
}

TEST_F(ViewScriptTest, CheckablesNumberEditsAndDials)
{
    add<FakeCheckBox>()->setScriptId("check");
    auto* number = add<FakeNumberEdit>();
    number->setScriptId("number");
    auto* dial = add<FakeDial>();
    dial->setScriptId("dial");
    EXPECT_EQ(run("var k = window.check; k.value = 1; [k.checked, k.value].join()"), "true,true");
    EXPECT_EQ(run("k.checked = false; [k.checked, k.value].join()"), "false,false");
    run("window.number.value = 0; window.dial.value = 0");
    // Both views held 0 already, and an equal value is not passed on to them.
    EXPECT_EQ(number->sets, 0);
    EXPECT_EQ(dial->sets, 0);
    EXPECT_EQ(run("window.number.value = '2.5'; window.number.value"), "2.5");
    EXPECT_EQ(number->sets, 1);
    run("window.dial.program()");
    EXPECT_EQ(dial->programs, 1);
    EXPECT_EQ(run("window.dial.program.call(window.findViewByTitle('Boost'))"),
              "threw: Invalid view object");
}

TEST_F(ViewScriptTest, WizardListItemsAndOptionEditors)
{
    auto* list = add<FakeWizardList>();
    list->setScriptId("wizards");
    EXPECT_EQ(run("window.wizards.items = ['a', 7, 'b']; window.wizards.items.join()"), "a,7,b");
    // Anything but an array empties the list here, where the combo box throws and keeps its rows.
    EXPECT_EQ(run("window.wizards.items = 5; window.wizards.items.length"), "0");
    auto* option = add<FakeOptionEditor>();
    option->setScriptId("option");
    EXPECT_EQ(run("window.option.value = 9; typeof window.option.value"), "undefined");
    EXPECT_EQ(option->value.toDouble(), 3.0) << "an editor without option takes nothing";
    option->shows = true;
    EXPECT_EQ(run("window.option.value = 9; window.option.value"), "9");
}

TEST_F(ViewScriptTest, TheScopeTakesSamples)
{
    auto* scopeView = add<FakeScope>();
    scopeView->setScriptId("scope");
    EXPECT_EQ(run("window.scope.putData(0, 1)"), "threw: Invalid number of arguments");
    // Timestamps are converted to whole numbers: 12.9 becomes 12 and the text '40' becomes 40.
    run("window.scope.putData(2, 12.9, null); window.scope.putData(1, '40', 3.5)");
    ASSERT_EQ(scopeView->samples.size(), 2u);
    EXPECT_EQ(scopeView->samples[0].channel, 2);
    EXPECT_EQ(scopeView->samples[0].timestamp, 12u);
    EXPECT_EQ(scopeView->samples[0].value, 0.0);
    EXPECT_EQ(scopeView->samples[1].timestamp, 40u);
    EXPECT_EQ(scopeView->samples[1].value, 3.5);
    run("window.scope.clear()");
    EXPECT_EQ(scopeView->clears, 1);
    EXPECT_EQ(run("window.scope.clear.call(window.findViewByTitle('Boost'))"),
              "threw: Invalid view object");
}

TEST_F(ViewScriptTest, WizardCloseCodesEnablesAndSteps)
{
    txcore::installWizardGlobal(*context, "wizard", page);
    // A number is passed through as the code, known words are matched whatever their case, and a
    // missing argument or an unknown word gives 5100, the same as finish().
    const struct
    {
        const char* call;
        int code;
    } closes[] = {{"wizard.close()", 5100},      {"wizard.close('Cancel')", 5101},
                  {"wizard.close(5102)", 5102},  {"wizard.close('whatever')", 5100},
                  {"wizard.close('YES')", 5103}, {"wizard.close('help')", 5009},
                  {"wizard.cancel()", 5101},     {"wizard.finish()", 5100}};
    for (const auto& c : closes) {
        page->closes.clear();
        run(c.call);
        EXPECT_EQ(page->closes, std::vector<int>{c.code}) << c.call;
    }
    run("wizard.setEnableNext(false)");
    EXPECT_EQ(page->enables[int(txcore::WizardButton::Next)], 0);
    run("wizard.setEnableNext()");
    EXPECT_EQ(page->enables[int(txcore::WizardButton::Next)], 2);
    run("wizard.setEnableCancel(true)");
    EXPECT_EQ(page->enables[int(txcore::WizardButton::Cancel)], 1);
    EXPECT_EQ(run("wizard.getStep()"), "");
    EXPECT_EQ(run("[wizard.gotoStep(''), wizard.gotoStep('one'), wizard.gotoStep('one'),"
                  " wizard.getStep()].join()"),
              "false,true,false,one");
    EXPECT_EQ(run("[wizard.isRunMode, wizard.isEditMode].join()"), "true,false");
    // The Window members are there too.
    EXPECT_EQ(run("wizard.findViewByTitle('Boost').title"), "Boost");
    run("wizard.showHelpHtml(''); wizard.showHelpHtml('<p>x</p>')");
    // The empty text was not passed on to the page; just the second call arrived.
    EXPECT_EQ(page->help.size(), 1u);
}

TEST_F(ViewScriptTest, WizardListenersAndTheVeto)
{
    txcore::installWizardGlobal(*context, "wizard", page);
    run("var calls = [];"
        "wizard.on('Next', function () { calls.push('Next'); });"
        "wizard.on('next', function () { calls.push('next'); wizard.vetoEvent(); });"
        "wizard.on('step', function (id) { calls.push('step ' + id); });"
        "wizard.on('close', function (code) { calls.push('close ' + code);"
        "                                      wizard.vetoEvent(false); })");
    page->events.next();
    EXPECT_TRUE(page->veto);
    page->events.close(5101);
    EXPECT_FALSE(page->veto);
    page->events.step(std::string("two"));
    // Event names are matched with regard to case: the panel raises "next", so the listener filed
    // under "Next" stays silent. vetoEvent() without an argument sets the veto, and
    // vetoEvent(false) takes it back.
    EXPECT_EQ(run("calls.join()"), "next,close 5101,step two");
    run("wizard.removeAllListeners('next'); calls = []");
    page->events.next();
    EXPECT_EQ(run("calls.join()"), "");
}

TEST_F(ViewScriptTest, SequencerVariablesGotoAndItemProperties)
{
    FakeSequencer env;
    FakeSeqItem item;
    txcore::installSequencerGlobals(*context, &env, &item);
    EXPECT_EQ(run("typeof sequencer.get('x')"), "undefined");
    // A variable set to null exists, which sets it apart from one never set. join() writes null as
    // nothing, hence the text "true,".
    EXPECT_EQ(run("sequencer.set('x', null); [sequencer.has('x'), sequencer.get('x')].join()"),
              "true,");
    EXPECT_EQ(run("sequencer.get('x') === null"), "true");
    EXPECT_EQ(run("sequencer.set('u', undefined); [sequencer.has('u'), sequencer.get('u') === null]"
                  ".join()"),
              "true,true");
    EXPECT_EQ(run("sequencer.set('y', 4); sequencer.unset('y'); sequencer.has('y')"), "false");
    EXPECT_EQ(run("sequencer.gotoItem('twice')"), "threw: There are multiple items named 'twice'.");
    EXPECT_EQ(run("sequencer.gotoItem('none')"), "threw: Goto: Item 'none' not found.");
    // Neither failed goto touched the target: the count of matching items is checked before it is
    // set.
    EXPECT_TRUE(env.target.empty());
    run("sequencer.gotoItem('once')");
    EXPECT_EQ(env.target, String("once"));
    run("sequencer.trace('a'); item.trace('b')");
    EXPECT_EQ(env.traces, std::vector<String>{String("a")});
    EXPECT_EQ(item.traces, std::vector<String>{String("b")});
    EXPECT_EQ(run("item.setProperty('message', 'bye'); item.getProperty('message')"), "bye");
    // Unknown item properties are ignored when set and read as undefined, whereas
    // getViewProperty() and setViewProperty() throw for them.
    EXPECT_EQ(run("item.setProperty('nothing', 1); typeof item.getProperty('nothing')"),
              "undefined");
    EXPECT_NE(run("sequencer.getViewProperty('x')").find("threw: "), std::string::npos);
}

} // namespace

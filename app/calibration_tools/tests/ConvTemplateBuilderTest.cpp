// The conversion template builder over two small definitions: the title,
// the lists and their flags, the current-item texts, the assignment buttons,
// the question before a modified template goes (and the automation's
// answers), saving with its description, and refused definitions.
#include "app/calibration_tools/ConvTemplateBuilder.h"
#include "app/calibration_tools/ConvTemplateGridDialog.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/conversion/ConversionTemplate.h"
#include "app/grids/CommonGridPanel.h"
#include "app/grids/MapOrTableEditor.h"
#include "app/grids/MetaGrid2.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/views/CommandIds.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

namespace conv_template_builder_test {

namespace gw = korr::gui::wx;
using korr::String;
using txcore::ConvTemplateBuilderPanel;
using vellora::EcuIdentity;
using vellora::Var;
using vellora::Vdf;

// Objects are placed by their position in the two lists: option i goes to 0x4000 + 2 * i and table
// t to 0x4100 + 0x20 * t, inside the region of 0x400 addresses that starts at 0x4000. Two
// definitions built here therefore put their second options, such as "Old Limit" and "Rev Limit",
// at the same address 0x4002. Up to 128 options fit below the first table. The name DEMO is fixed,
// so the version is what tells two results apart in a lookup by identity.
std::shared_ptr<Vdf> makeVdf(const char* version, std::vector<const char*> options,
                             std::vector<const char*> tables)
{
    auto vdf = std::make_shared<Vdf>();
    vdf->setName("DEMO");
    vdf->setIdentity(EcuIdentity::legacy("DEMO", version));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setKind(0);
    region->setPresent(true);
    region->setRange(0x4000, 0x400);
    for (std::size_t i = 0; i < options.size(); ++i) {
        vellora::Option* o = vdf->createOption();
        o->setName(options[i]);
        o->setAddress(0x4000 + 2 * i, 2);
        o->setDataType(7);
        // The scale of 0.5 keeps real and raw values apart, so a test can see which one was
        // stored: the real value 1.5 becomes raw 3, since 1.5 / 0.5 = 3.
        o->setScale(Var::ofDouble(0.5));
    }
    for (std::size_t t = 0; t < tables.size(); ++t) {
        vellora::Table* table = vdf->createTable();
        table->setName(tables[t]);
        table->setAddress(0x4100 + 0x20 * t, 1);
        table->setDataType(11);
        // Four sites per table; the grid editor tests loop over sites 0 to 3 and expect four
        // values back, so a change here has to be made there too.
        table->xAxis().setCount(4);
    }
    // Comes after the last object has its name, address and type, so that the definition is
    // complete when loading is declared finished.
    vdf->finishLoading();
    return vdf;
}

// Puts a builder frame over two definitions that differ in version and options but share the table
// "Ignition". A test steers the builder through suppressed and flags, drives its panel directly,
// and finds in messages what the boxes run under a boxes() scope would have told the user.
class ConvTemplateBuilderTest : public ::testing::Test
{
protected:
    ConvTemplateBuilderTest()
        : oldVdf(makeVdf("1.00", {"Idle Speed", "Old Limit"}, {"Ignition"})),
          newVdf(makeVdf("2.00", {"Idle Speed", "Rev Limit", "Spare"}, {"Ignition"}))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "builder", wxPoint(40, 40), wxSize(300, 200));
        frame->Show();
        txcore::ConvTemplateBuilderContext context;
        // Compares just the first identity of the list, so the list must hold at least one. An
        // identity that fits neither definition gives null.
        context.lookup = [this](const vellora::EcuIdentityList& ids) -> std::shared_ptr<Vdf> {
            for (const auto& vdf : {oldVdf, newVdf})
                if (EcuIdentity::matches(ids.front(), vdf->identity()))
                    return vdf;
            return nullptr;
        };
        // Both answers are read from the fixture when the builder asks, not when it is built, so a
        // test can change them between two calls on the same panel.
        context.boxesSuppressed = [this] { return suppressed; };
        context.answerFlags = [this] { return flags; };
        // The builder is a child window of frame, so it is not kept in a smart pointer: wxWidgets
        // deletes child windows along with their parent.
        builder = new txcore::ConvTemplateBuilderFrame(frame, std::move(context));
        panel = builder->panel();
    }
    ~ConvTemplateBuilderTest() override
    {
        // Both are set before Destroy(), since many tests end with a modified template. By now the
        // boxes() scope of the test body is gone, so nothing would answer a question raised while
        // the window closes.
        suppressed = true;
        flags = 2; // drop what is left
        builder->Destroy();
        delete frame;
    }
    // Replaces the modal run of dialogs while the returned scope lives: a message box adds its
    // text to messages, another dialog adds "window " and its title, and both return the given
    // answer at once. Callers must keep the result in a local, or the hook ends with the
    // statement.
    gw::ModalRunnerHook::Scope boxes(int answer = wxID_OK)
    {
        return gw::ModalRunnerHook::Scope([this, answer](wxDialog& shown) -> int {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&shown))
                messages.emplace_back(box->GetMessage());
            else
                messages.emplace_back(String("window ") + String(shown.GetTitle()));
            return answer;
        });
    }
    // Picks the old definition as side 0 and the new one as side 1. The ASSERT leaves just this
    // helper when it fails, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test
    // as well.
    void create()
    {
        panel->chooseDefinition(0, oldVdf);
        panel->chooseDefinition(1, newVdf);
        ASSERT_TRUE(panel->document().isLoaded());
    }
    String current() const { return String(panel->currentLabel()->GetLabel()); }

    korr::testing::TempDir dir;
    // As a member it is built before the constructor body makes the windows and is destroyed after
    // the destructor body has deleted them, so the program graphics cover their whole life.
    const gw::ProgramGraphicsScope graphics;
    std::shared_ptr<Vdf> oldVdf, newVdf;
    wxFrame* frame = nullptr;
    txcore::ConvTemplateBuilderFrame* builder = nullptr;
    ConvTemplateBuilderPanel* panel = nullptr;
    std::vector<String> messages;
    bool suppressed = false;
    // Looked at together with suppressed. In the tests below 2 and 4 let a modified template go
    // without a question, 8 has the question shown in spite of the suppression, and 0 leaves an
    // automatic yes.
    unsigned flags = 0;
};

TEST_F(ConvTemplateBuilderTest, BothPickOrdersCreateOneTemplate)
{
    EXPECT_EQ(panel->title(), String("Conversion Template Builder"));
    // The new side is picked first here, while create() picks the old side first. One definition
    // alone makes no template; it appears with the second pick, whichever side that is.
    panel->chooseDefinition(1, newVdf);
    EXPECT_FALSE(panel->document().isLoaded());
    panel->chooseDefinition(0, oldVdf);
    ASSERT_TRUE(panel->document().isLoaded());
    EXPECT_EQ(panel->title(), String("Conversion Template Builder - Untitled"));
    EXPECT_EQ(String(builder->GetTitle()), panel->title());
    // Name pairing: "Idle Speed" to "Idle Speed", rows flagged on both sides.
    ASSERT_EQ(panel->toModel().count(), 3);
    EXPECT_TRUE(panel->toModel().at(0).flag);
    EXPECT_FALSE(panel->toModel().at(1).flag);
    ASSERT_EQ(panel->fromModel().count(), 2);
    EXPECT_TRUE(panel->fromModel().at(0).flag);
    EXPECT_FALSE(panel->fromModel().at(1).flag);
    EXPECT_EQ(panel->toModel().at(1).name, String("Rev Limit"));

    // Another kind: its lists, nothing chosen.
    panel->toGrid()->selectRow(1);
    panel->selectionChanged();
    // No refresh is called after this: setting the button has to be enough to change the kind,
    // fill both lists anew and clear the current text.
    panel->kindButton(1)->SetValue(true);
    EXPECT_EQ(panel->currentKind(), txcore::cvt::kTableRecord);
    ASSERT_EQ(panel->toModel().count(), 1);
    EXPECT_EQ(panel->toModel().at(0).name, String("Ignition"));
    EXPECT_EQ(panel->selectedDestination(), -1);
    EXPECT_EQ(current(), String());
}

TEST_F(ConvTemplateBuilderTest, TheCurrentTextFollowsTheAssignment)
{
    const auto shown = boxes();
    ASSERT_NO_FATAL_FAILURE(create());
    panel->toGrid()->selectRow(1); // "Rev Limit"
    panel->selectionChanged();
    EXPECT_EQ(current(), String("Rev Limit is unassigned"));
    EXPECT_TRUE(panel->currentDimmed());
    EXPECT_FALSE(panel->button("assignGridButton")->IsEnabled()); // options
    EXPECT_FALSE(panel->button("assignRawButton")->IsEnabled());

    // A copy needs a source as well as a destination, so the raw button stays disabled until a row
    // is chosen on the old side too.
    panel->fromGrid()->selectRow(1); // "Old Limit"
    panel->updateButtons();
    EXPECT_TRUE(panel->button("assignRawButton")->IsEnabled());
    struct Step
    {
        std::function<void()> act;
        const char* text;
    };
    // The steps run in order on one template and build on each other. The unreadable function "x
    // x" expects the text left by "x*2" before it, and the last step clears what the real value
    // assigned.
    const Step steps[] = {
        {[&] { panel->assignRawCopy(); }, "Rev Limit is assigned the raw value from Old Limit"},
        {[&] { panel->assignScaled(); }, "Rev Limit is assigned the scaled value from Old Limit"},
        {[&] {
             panel->functionEdit()->setText(String("x*2"));
             panel->assignFunction();
         },
         "Rev Limit is assigned a function upon Old Limit"},
        {[&] {
             panel->functionEdit()->setText(String("x x")); // ignored, silently
             panel->assignFunction();
         },
         "Rev Limit is assigned a function upon Old Limit"},
        {[&] {
             panel->valueEdit()->setText(String("300"));
             panel->assignRaw();
         },
         "Rev Limit is assigned the raw value 300"},
        {[&] {
             // The typed real value goes through the scale of "Rev Limit" before it is stored: 1.5
             // / 0.5 = 3, which is why the text speaks of a raw value 3.
             panel->valueEdit()->setText(String("1.5"));
             panel->assignReal();
         },
         "Rev Limit is assigned the raw value 3"},
        {[&] { panel->clearAssignment(); }, "Rev Limit is unassigned"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        step.act();
        EXPECT_EQ(current(), String(step.text));
        // An assignment must leave the destination selected, because the next step acts on the
        // selection without choosing a row again.
        EXPECT_EQ(panel->selectedDestination(), 1);
    }
    // Up to here no box was shown, not even for the function that could not be read. A value that
    // is no number is treated differently: it is reported.
    EXPECT_TRUE(messages.empty());
    panel->valueEdit()->setText(String("lots"));
    panel->assignRaw();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], String("Cannot convert value field to a number"));

    // A function item without its text.
    panel->assignRawCopy();
    // The session calls below name no object, so the document has to be moved to option 1, "Rev
    // Limit", first. The raw copy made just before gives the record an item that can be exchanged
    // for a function item with a source but no expression.
    ASSERT_TRUE(panel->document().goToObject(txcore::cvt::kOptionRecord, 1));
    const std::int32_t source = 1;
    panel->document().session()->deleteValue(txcore::cvt::kCopyRaw);
    panel->document().session()->setValue(txcore::cvt::kCopyThroughExpression, &source, 4);
    // The session was changed behind the panel's back, so the text has to be built again from the
    // document.
    panel->selectionChanged();
    EXPECT_EQ(current(), String("Rev Limit is assigned a bad function upon Old Limit"));
}

TEST_F(ConvTemplateBuilderTest, UnassignedOnlyHidesAssignedRowsAndUsedSources)
{
    ASSERT_NO_FATAL_FAILURE(create());
    // The name pairing has already assigned "Idle Speed", so it drops out on both sides: three
    // destinations become two and two sources become one.
    panel->unassignedOnlyBox()->SetValue(true);
    panel->refreshItems();
    ASSERT_EQ(panel->toModel().count(), 2);
    ASSERT_EQ(panel->fromModel().count(), 1);
    // Rows no longer equal object numbers while the filter is on: row 0 of either list is object 1
    // of its definition. The copy has to go through the list item to reach the right pair.
    panel->toGrid()->selectRow(0);   // "Rev Limit"
    panel->fromGrid()->selectRow(0); // "Old Limit"
    panel->assignRawCopy();
    // No refresh is called after the assignment, so assigning must itself filter both lists again.
    // The source leaves as well, since it is now used.
    EXPECT_EQ(panel->toModel().count(), 1);
    EXPECT_EQ(panel->fromModel().count(), 0);
    EXPECT_EQ(panel->toModel().at(0).name, String("Spare"));
}

TEST_F(ConvTemplateBuilderTest, SavingNeedsADescription)
{
    ASSERT_NO_FATAL_FAILURE(create());
    {
        const auto shown = boxes();
        EXPECT_FALSE(panel->saveTemplateAs());
        // Exactly one box means that the missing description stops the save before another window
        // is run through the hook.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], String("A description must be provided for the template.\nThis is "
                                      "used to identify the conversion process"));
    }
    panel->descriptionEdit()->setText(String("Engine V2"));
    EXPECT_EQ(panel->proposedFileName(), String("Engine V2.cvt"));
    const String path((dir / "Engine V2.cvt").wstring());
    // Takes the path directly and so passes by the window that would ask for one. The description,
    // not the file name, is what readEntry() gives back as the entry's name.
    ASSERT_TRUE(panel->saveTemplateFile(path));
    EXPECT_FALSE(panel->document().isModified());
    EXPECT_EQ(panel->title(), String("Conversion Template Builder - Engine V2.cvt"));
    txcore::ConversionTemplateList list;
    ASSERT_TRUE(txcore::ConversionTemplate::readEntry(path, list));
    EXPECT_EQ(list[0].name, String("Engine V2"));

    // Unmodified: New closes without a question; the file opens again.
    messages.clear();
    const auto shown = boxes();
    EXPECT_TRUE(panel->closeTemplate());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(panel->title(), String("Conversion Template Builder"));
    ASSERT_TRUE(panel->openTemplateFile(path));
    EXPECT_EQ(panel->descriptionEdit()->text(), String("Engine V2"));
    EXPECT_EQ(panel->toModel().count(), 3);
    // A file that cannot be opened is reported by the return value alone. The template opened
    // before it does not stay: the list is empty afterwards.
    EXPECT_FALSE(panel->openTemplateFile(String((dir / "none.cvt").wstring())));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(panel->toModel().count(), 0);
}

TEST_F(ConvTemplateBuilderTest, AModifiedTemplateAsksBeforeItGoes)
{
    // One row per way of closing. The answer is what a box would get if one came up; asked and
    // closed are the outcome expected from closeTemplate().
    struct Case
    {
        bool suppressed;
        unsigned flags;
        int answer;
        bool asked;
        bool closed;
    };
    const Case cases[] = {
        {false, 0, wxID_NO, true, true},
        {false, 0, wxID_CANCEL, true, false},
        {true, 8, wxID_NO, true, true},
        {true, 2, wxID_CANCEL, false, true},
        {true, 4, wxID_CANCEL, false, true},
        // Yes without a description saves nothing: the template stays.
        {true, 0, wxID_CANCEL, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.suppressed << " " << c.flags);
        // Both sides stay chosen after a close: picking one again makes a new
        // template and drops the one before, here without a question.
        suppressed = true;
        flags = 2;
        // No assignment is made before closing, so a template fresh from create() already counts
        // as modified.
        ASSERT_NO_FATAL_FAILURE(create());
        // The values of the case are set after create(), which would otherwise meet them when it
        // replaces the template of the round before.
        suppressed = c.suppressed;
        flags = c.flags;
        messages.clear();
        {
            const auto shown = boxes(c.answer);
            EXPECT_EQ(panel->closeTemplate(), c.closed);
        }
        // The text is compared rather than the number of boxes, because saving without a
        // description may put up a box of its own that is not the question.
        const bool asked =
            !messages.empty() && messages[0] == String("Template has changed. Save Changes?");
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(panel->document().isLoaded(), !c.closed);
        // Rows that expect the template to stay leave it loaded, so it is dropped quietly before
        // the fixture's starting values return.
        suppressed = true;
        flags = 2;
        panel->closeTemplate();
        suppressed = false;
        flags = 0;
    }
}

TEST_F(ConvTemplateBuilderTest, RefusedDefinitions)
{
    // No is the answer that matters for the partial definition: declining its warning leaves the
    // side unchosen. The texts pile up in messages, so the second refusal is found at index 1.
    const auto shown = boxes(wxID_NO);
    auto isp = makeVdf("3.00", {}, {});
    isp->restrictedToIsp = true;
    panel->chooseDefinition(0, isp);
    EXPECT_EQ(panel->chosen(0), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              String("The selected ECU definition file may only be used for ISP purposes."));
    auto partial = makeVdf("4.00", {}, {});
    partial->addSystemConstant({"CUSTOMER_VDF"});
    panel->chooseDefinition(0, partial);
    EXPECT_EQ(panel->chosen(0), nullptr);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].startsWith(String("Partial ECU Definition File Selected")));
}

} // namespace conv_template_builder_test

namespace conv_template_builder_test {

// The grid editor: a single raw value shows at every site; OK turns it into
// values per site (surplus items kept) and marks the template modified;
// options and unknown objects are refused.
TEST_F(ConvTemplateBuilderTest, TheGridEditorTurnsAValueIntoValuesPerSite)
{
    ASSERT_NO_FATAL_FAILURE(create());
    txcore::ConvTemplate& document = panel->document();
    document.assignRawValue(txcore::cvt::kTableRecord, 0, Var(9, vellora::VarType::UInt8));
    // Saving clears the modified mark, so the check after the dialog shows that accept() set it
    // and not the assignment above.
    ASSERT_TRUE(document.saveAs(String((dir / "grid.cvt").wstring())));
    {
        txcore::ConvTemplateGridDialog dialog(frame, document, txcore::cvt::kTableRecord, 0);
        for (int site = 0; site < 4; ++site)
            EXPECT_EQ(dialog.object()->getRaw(site, nullptr, &dialog.calibration()).toDouble(), 9)
                << site;
        // The value comes first and the site second here, the other way round from getRaw(). Site
        // 2 becomes 5 and the rest keep 9, so the template should receive 9, 9, 5, 9.
        dialog.object()->setRaw(Var::ofUInt32(5), 2, &dialog.calibration());
        dialog.accept();
    }
    EXPECT_TRUE(document.isModified());
    const txcore::ConvAssignment a = document.assignment(txcore::cvt::kTableRecord, 0);
    ASSERT_EQ(a.kind, txcore::ConvAssignment::Kind::SiteValues);
    ASSERT_EQ(a.sites.size(), 4u);
    EXPECT_EQ(a.sites[2]->payload(), 5u);
    EXPECT_EQ(a.sites[0]->payload(), 9u);

    // Six per-site items on a four-site table: the two beyond stay.
    document.assignSiteValues(txcore::cvt::kTableRecord, 0,
                              std::vector<Var>(6, Var(4, vellora::VarType::UInt8)));
    {
        txcore::ConvTemplateGridDialog dialog(frame, document, txcore::cvt::kTableRecord, 0);
        EXPECT_EQ(dialog.object()->getRaw(3, nullptr, &dialog.calibration()).toDouble(), 4);
        // Accepted without an edit: the four sites that the grid shows are written back, and the
        // count must still be six, not cut down to the size of the table.
        dialog.accept();
    }
    EXPECT_EQ(document.assignment(txcore::cvt::kTableRecord, 0).sites.size(), 6u);

    // The constructor itself has to throw, so the ADD_FAILURE line is reached only when a kind is
    // wrongly accepted. The cast gives both list items the same type, which the loop over a braced
    // list requires.
    for (std::uint16_t kind : {txcore::cvt::kOptionRecord, std::uint16_t(7)}) {
        try {
            txcore::ConvTemplateGridDialog dialog(frame, document, kind, 0);
            ADD_FAILURE() << "no exception for kind " << kind;
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), String("Invalid Object Type"));
        }
    }
}

// The frame's grid keys reach the editor: a grid command runs the frame's
// command; undo and redo take the frame's keys but step the editor's own
// edits, never the frame's history; a command the frame lacks, or one that
// is not a grid command, gets no key.
TEST_F(ConvTemplateBuilderTest, TheGridEditorMirrorsTheFramesGridKeys)
{
    // In place before the dialog is made, so that its grid can create the model from which
    // displayModel() is read further down.
    const korr::ModelCreatorHook::Scope models{korr::makeMetaObjectModel};
    ASSERT_NO_FATAL_FAILURE(create());
    // The connected lambdas and the lookup refer to the array elements themselves, so the array
    // must not move and must outlive the dialog, which is declared after it.
    struct Command
    {
        const char* id;
        const char* label;
        int runs = 0;
        gw::Action action;
    };
    Command commands[] = {{"actions/undo", "&Undo\tCtrl+Z"},
                          {"actions/context/interpolate", "&Interpolate\tI"},
                          {"actions/exit", "E&xit\tAlt+F4"}};
    for (Command& c : commands) {
        c.action.set(frame, String(c.label), String(), gw::Icon());
        c.action.triggered.connect([&c](bool, gw::ActionEventArgs&) { ++c.runs; });
    }
    const auto lookup = [&](txcore::CommandId id) -> gw::Action* {
        for (Command& c : commands)
            if (id.id() == c.id)
                return &c.action;
        return nullptr;
    };
    txcore::ConvTemplateGridDialog dialog(frame, panel->document(), txcore::cvt::kTableRecord, 0,
                                          nullptr, lookup);
    ASSERT_EQ(dialog.proxies().size(), 2u) << "undo and interpolate: redo and exit have none";
    // Sends the menu event that a pressed shortcut would produce, straight to the dialog, so the
    // test needs no keyboard focus.
    const auto press = [&](int actionId) {
        wxCommandEvent key(wxEVT_MENU, actionId);
        dialog.GetEventHandler()->ProcessEvent(key);
    };
    press(commands[1].action.id());
    EXPECT_EQ(commands[1].runs, 1) << "interpolate runs the frame's command";

    // The undo key is the frame's, the step the editor's own.
    const int undoId = dialog.proxies()[0]->actionId();
    // A separate id keeps the two undo commands apart: with the frame's own id the key would run
    // the frame's undo instead of the editor's.
    EXPECT_NE(undoId, commands[0].action.id());
    gw::Action* undo = gw::ActionHandler::instance().findAction(undoId);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->shortcut().GetKeyCode(), int('Z'));
    EXPECT_EQ(undo->shortcut().GetFlags(), wxACCEL_CTRL);
    const auto values = [&] {
        std::vector<double> raw;
        for (int site = 0; site < 4; ++site)
            raw.push_back(dialog.object()->getRaw(site, nullptr, &dialog.calibration()).toDouble());
        return raw;
    };
    const std::vector<double> before = values();
    korr::IMetaObjectModel* model = dialog.grid()->displayModel();
    ASSERT_NE(model, nullptr);
    // The second site lies one step from the origin, either along the rows or along the columns,
    // depending on how the grid lays the table out. Whichever index the model contains is used.
    korr::ModelIndex cell = model->makeIndex(1, 0);
    if (!model->containsIndex(cell))
        cell = model->makeIndex(0, 1);
    ASSERT_TRUE(model->setScaled(Var::ofDouble(before[1] + 7), cell, 2));
    // Without a real change the comparison after undo would hold even if undo did nothing.
    ASSERT_NE(values(), before);
    press(undoId);
    EXPECT_EQ(values(), before) << "the editor's edit is undone";
    EXPECT_EQ(commands[0].runs, 0) << "the frame's history is left alone";
}

} // namespace conv_template_builder_test

// The aspect selector: its entries' archive form, the validation against the
// requirements, the view's matching, choosing and debounced rebuild, and its
// dialogs.
#include "app/dashboard/controls/AspectPreviewDialog.h"
#include "app/dashboard/controls/AspectSelectorItem.h"
#include "app/dashboard/controls/AspectSelectorItemDialog.h"
#include "app/dashboard/controls/AspectSelectorRequirementsDialog.h"
#include "app/dashboard/controls/AspectSelectorView.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/calibration/DataMatcher.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/VdfObjectId.h"
#include "gui/controls/CodeEditor.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

namespace aspecttest {

using korr::String;
using txcore::AspectRequirement;
using txcore::AspectSelectorItem;
using txcore::AspectSelectorView;
namespace gw = korr::gui::wx;

// Three neighbouring single-byte cells. kModes carries two options at once, told apart by their
// masks 0x0F and 0xF0, so tests can check bit fields that share an address.
constexpr std::uint32_t kIdle = sessiontest::kCalStart + 0x40;
constexpr std::uint32_t kRev = sessiontest::kCalStart + 0x41;
constexpr std::uint32_t kModes = sessiontest::kCalStart + 0x42;
constexpr std::int32_t kOption = std::int32_t(vellora::VdfObjectId::Option);

// Shared ground for the view and dialog tests: a session whose definition has four options, a view
// in a frame, a clock moved by hand, and a hook that answers modal dialogs so that no test waits
// for a user.
class AspectSelectorTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The options go into the definition before the base SetUp runs and before the session and
        // the view are made from it.
        idle = addOption("Idle Target", kIdle, 0);
        rev = addOption("Rev Limit", kRev, 0);
        low = addOption("Mode Low", kModes, 0x0F);
        high = addOption("Mode High", kModes, 0xF0);
        SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "aspects", wxPoint(20, 20), wxSize(300, 120));
        view = new AspectSelectorView(frame);
        // The view reads its time from `now`, so a test decides exactly how much time passes
        // between a change and the rebuild.
        view->setClock([this] { return now; });
        view->setSession(session.get());
        frame->Show();
        // Message boxes are recorded and answered with OK. Other dialogs go to `answer` when a
        // test has set it, and are cancelled otherwise.
        runner.emplace([this](wxDialog& dialog) -> int {
            if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog)) {
                boxes.push_back(String(box->GetMessage()));
                return wxID_OK;
            }
            if (answer)
                return answer(dialog);
            return int(wxID_CANCEL);
        });
    }
    void TearDown() override
    {
        // The hook's callback captures this fixture, so it is taken out first, before the windows
        // and the session go.
        runner.reset();
        // The views go with the session, not when the frame's turn comes.
        frame->DestroyChildren();
        frame->Destroy();
        // Destroying a top-level window only queues its deletion; pumping gives that a turn before
        // the base class tears down what is left.
        korr::testing::pumpEvents();
        SessionTest::TearDown();
    }

    // Every option here is one byte long. A mask of 0 means the option takes the whole byte, and
    // setMask is then not called.
    vellora::Option* addOption(const char* name, std::uint32_t address, std::uint64_t mask)
    {
        vellora::Option* option = vdf->createOption();
        option->setName(String(name));
        option->setAddress(address, 1);
        if (mask)
            option->setMask(mask);
        return option;
    }
    vellora::Calibration& image() { return *vellora::fileCalibration(*ecu->calibration()); }
    std::uint8_t byteAt(std::uint32_t address)
    {
        std::uint8_t value = 0;
        ecu->calibration()->readBytes({address, 1}, &value);
        return value;
    }
    // Changes one byte the way an edit would: write, announce the range, then pump events so the
    // view has reacted when this returns. A failed ASSERT leaves only this helper, not the calling
    // test.
    void poke(std::uint32_t address, std::uint8_t value)
    {
        ASSERT_TRUE(session->calibration()->writeBytes({address, 1}, &value, 0, 0));
        session->calibration()->noteChange({address, 1});
        korr::testing::pumpEvents();
    }
    // An aspect with the objects' raw values.
    std::shared_ptr<vellora::CalibrationAspect>
    aspectOf(std::vector<std::pair<vellora::Option*, double>> values)
    {
        // The values are set in a calibration of its own and the aspect takes them from there, so
        // building an entry leaves the session's bytes as they are.
        vellora::Calibration scratch(*vdf);
        auto aspect = std::make_shared<vellora::CalibrationAspect>();
        for (auto& [option, value] : values) {
            option->setReal(vellora::Var::ofDouble(value), 0, &scratch);
            aspect->addObject(*option, scratch);
        }
        return aspect;
    }
    // `aspect` may be null, which gives an entry that has a name but no values.
    AspectSelectorItem entry(const char* name, std::shared_ptr<vellora::CalibrationAspect> aspect)
    {
        AspectSelectorItem item;
        item.name = String(name);
        item.aspect = std::move(aspect);
        return item;
    }
    // The two entries differ in both options, so a mixture such as idle 9 with rev 60 matches
    // neither of them.
    void addEntries()
    {
        view->items().append(entry("Road", aspectOf({{idle, 8}, {rev, 60}})));
        view->items().append(entry("Track", aspectOf({{idle, 9}, {rev, 70}})));
    }
    String shown() const { return String(view->comboBox()->GetValue()); }

    vellora::Option* idle = nullptr;
    vellora::Option* rev = nullptr;
    vellora::Option* low = nullptr;
    vellora::Option* high = nullptr;
    wxFrame* frame = nullptr;
    AspectSelectorView* view = nullptr;
    // In microseconds. It stands still unless a test adds to it.
    std::uint64_t now = 1000000;
    // Texts of the message boxes in the order they came up. Tests clear it before the step whose
    // boxes they compare, since opening the entries dialog can already add one.
    std::vector<String> boxes;
    std::function<int(wxDialog&)> answer;
    std::optional<gw::ModalRunnerHook::Scope> runner;
};

// Searches depth first, starting with the window itself, and returns the first text control found
// or null when there is none.
wxTextCtrl* findEdit(wxWindow* window)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window))
        return edit;
    for (wxWindow* child : window->GetChildren())
        if (wxTextCtrl* edit = findEdit(child))
            return edit;
    return nullptr;
}

// ---- the archive form ----

template <class T>
String writeXml(std::vector<T>& list)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The inner scope closes the root element before the text is taken from the archive.
        korr::ArchiveElement root(L"model", out);
        korr::transferSequence(out, list);
    }
    String text;
    out.writeToString(text, false);
    return text;
}

template <class T>
std::vector<T> readXml(const String& text)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    std::vector<T> list;
    // The root must carry the same name that writeXml gave it, because the sequence is read from
    // inside that element.
    korr::ArchiveElement root(L"model", in);
    korr::transferSequence(in, list);
    return list;
}

TEST_F(AspectSelectorTest, EntriesAndRequirementsTravelThroughTextAndBinaryArchives)
{
    // One entry with an aspect and one without, so that both forms pass through the same list.
    std::vector<AspectSelectorItem> items{entry("Road", aspectOf({{idle, 8}, {rev, 60}})),
                                          entry("Bare", nullptr)};
    const String text = writeXml(items);
    EXPECT_NE(std::wstring(text.wc_str()).find(L"length=\"2\""), std::wstring::npos) << text;
    const auto read = readXml<AspectSelectorItem>(text);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(String("Road"), read[0].name);
    ASSERT_TRUE(read[0].aspect);
    // Aspects are compared by their XML text, which covers the objects and values they hold rather
    // than the pointer, as reading makes a new aspect.
    EXPECT_EQ(items[0].aspect->xmlText(), read[0].aspect->xmlText());
    EXPECT_FALSE(read[1].aspect) << "an entry written without an aspect has none";

    std::vector<AspectRequirement> requirements(1);
    requirements[0].setType(kOption);
    requirements[0].setName(String("Idle Target"));
    requirements[0].alternativeNames = {String("Idle RPM")};
    const auto back = readXml<AspectRequirement>(writeXml(requirements));
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(kOption, back[0].type);
    EXPECT_EQ(String("Option: Idle Target"), back[0].label());
    EXPECT_EQ(requirements[0].alternativeNames, back[0].alternativeNames);

    std::stringstream bytes;
    {
        // A string stream is both an input and an output stream, so the cast says which side the
        // archive is to use. The scope ends the writer before the reader starts on the same bytes.
        korr::Archive out(static_cast<std::ostream&>(bytes), korr::ArchiveWrite);
        korr::transferSequence(out, items);
    }
    korr::Archive in(static_cast<std::istream&>(bytes), korr::ArchiveRead);
    std::vector<AspectSelectorItem> binary;
    korr::transferSequence(in, binary);
    ASSERT_EQ(2u, binary.size());
    ASSERT_TRUE(binary[0].aspect);
    EXPECT_EQ(items[0].aspect->xmlText(), binary[0].aspect->xmlText());
}

// A list with entries writes their number as a length, as the test above sees with 2. An empty one
// leaves the attribute out, and reading must take its absence as zero entries.
TEST_F(AspectSelectorTest, AnEmptyListHasNoLengthAndReadsBackEmpty)
{
    std::vector<AspectSelectorItem> none;
    const String text = writeXml(none);
    EXPECT_EQ(std::wstring(text.wc_str()).find(L"length"), std::wstring::npos) << text;
    EXPECT_TRUE(readXml<AspectSelectorItem>(text).empty());
}

TEST(AspectEntryName, DropsTheFolderAndTheExtensions)
{
    // An xml ending, in either case, takes the extension before it along: "a.b.XML" gives "a". The
    // aspectx ending goes alone, so "v1.2.aspectx" keeps "v1.2". Both slash styles end a folder.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/x.aspect.xml", "x"}, {"x.aspectx", "x"}, {"C:\\cals\\Road.aspect", "Road"},
        {"plain", "plain"},          {"a.b.XML", "a"},   {"v1.2.aspectx", "v1.2"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(String(name), txcore::aspectEntryName(String(path))) << path;
}

// ---- validation ----

TEST_F(AspectSelectorTest, ValidationReportsMissingAndExtraObjects)
{
    const auto requirement = [](const char* name, std::vector<String> alternatives = {}) {
        AspectRequirement r;
        r.setType(kOption);
        r.setName(String(name));
        r.alternativeNames = std::move(alternatives);
        return r;
    };
    struct Case
    {
        // Printed by SCOPED_TRACE, so a failure in the loop below tells which case it came from.
        const char* what;
        std::vector<AspectRequirement> requirements;
        std::vector<AspectSelectorItem> items;
        std::vector<const char*> expected;
    };
    std::vector<Case> cases;
    cases.push_back({"no requirements: every object is extra",
                     {},
                     {entry("Road", aspectOf({{idle, 8}}))},
                     {"Aspect 'Road' contains item 'Idle Target' which is not in the specified "
                      "requirements"}});
    // The definition has no Launch, which is reported once for the definition. The entry is not
    // also blamed for lacking it.
    cases.push_back({"a requirement the definition lacks",
                     {requirement("Launch"), requirement("Idle Target")},
                     {entry("Road", aspectOf({{idle, 8}}))},
                     {"ECU Definition File is missing required item: Option: Launch"}});
    // The definition has no object called "Old Idle", but the alternative "Idle Target" exists and
    // the entry holds it, so neither message appears.
    cases.push_back({"found by an alternative name",
                     {requirement("Old Idle", {String("Idle Target")})},
                     {entry("Road", aspectOf({{idle, 8}}))},
                     {}});
    // Both modes live at kModes, so comparing addresses alone would accept Mode High for Mode Low.
    // The entry is therefore wrong twice, and the extra object is reported before the missing one.
    cases.push_back({"another bit field of the same byte",
                     {requirement("Mode Low")},
                     {entry("Road", aspectOf({{high, 1}}))},
                     {"Aspect 'Road' contains item 'Mode High' which is not in the specified "
                      "requirements",
                      "Aspect 'Road' is missing required item 'Option: Mode Low'"}});
    cases.push_back({"one message per entry",
                     {requirement("Idle Target"), requirement("Rev Limit")},
                     {entry("Road", aspectOf({{idle, 8}})), entry("Track", aspectOf({{idle, 9}}))},
                     {"Aspect 'Road' is missing required item 'Option: Rev Limit'",
                      "Aspect 'Track' is missing required item 'Option: Rev Limit'"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new validator for each case, because its errors gather over the entries it is given.
        txcore::AspectValidator validator(c.requirements, vdf.get(), ecu->calibration());
        for (const AspectSelectorItem& item : c.items)
            validator.validateItem(*item.aspect, item);
        std::vector<String> expected;
        for (const char* text : c.expected)
            expected.emplace_back(text);
        // The whole lists are compared, so the order and the number of the messages count as well
        // as their words.
        EXPECT_EQ(expected, validator.errors());
    }
}

// ---- the view ----

TEST_F(AspectSelectorTest, ShowsTheEntryTheCalibrationHolds)
{
    // The bytes are set before the entries exist, so the match has to come from adding them and
    // not from a later change of the calibration.
    poke(kIdle, 8);
    poke(kRev, 60);
    addEntries();
    EXPECT_EQ(0, view->selectedRow());
    EXPECT_EQ(String("Road"), shown());

    // An edit that leaves every entry: no selection.
    poke(kRev, 61);
    // Idle is still 8 but rev is now 61, so Road holds in one object only, and a partial match
    // selects nothing.
    EXPECT_EQ(-1, view->selectedRow());
    EXPECT_TRUE(view->currentKey().empty());

    // Completing another entry's values selects it.
    poke(kIdle, 9);
    // Idle 9 with rev 61 is half of Track. The selection must wait for the second value, 70.
    EXPECT_EQ(-1, view->selectedRow());
    poke(kRev, 70);
    EXPECT_EQ(1, view->selectedRow());
    EXPECT_EQ(String("Track"), shown());
}

TEST_F(AspectSelectorTest, ChoosingAnEntryWritesItsValues)
{
    addEntries();
    // The fixture's starting bytes match neither entry, so the selection seen later can only come
    // from the choice.
    EXPECT_EQ(-1, view->selectedRow());
    view->onItemChosen(1);
    korr::testing::pumpEvents();
    EXPECT_EQ(9, byteAt(kIdle));
    EXPECT_EQ(70, byteAt(kRev));
    EXPECT_EQ(1, view->selectedRow());
    EXPECT_EQ("Track", view->currentKey());

    // The entry in force again: nothing changes.
    const std::uint32_t changes = ecu->calibration()->changeCount();
    view->onItemChosen(1);
    korr::testing::pumpEvents();
    EXPECT_EQ(changes, ecu->calibration()->changeCount());
    EXPECT_EQ(1, view->selectedRow());
}

TEST_F(AspectSelectorTest, TheDropDownsChoiceAppliesTheEntry)
{
    addEntries();
    // Goes through the combo box instead of calling onItemChosen, which checks the connection
    // between the control and the view.
    view->comboBox()->setCurrentIndex(view->items().index(0, 0));
    korr::testing::pumpEvents();
    EXPECT_EQ(8, byteAt(kIdle));
    EXPECT_EQ(60, byteAt(kRev));
    EXPECT_EQ(0, view->selectedRow());
}

TEST_F(AspectSelectorTest, ComparesBitFieldsOnTheirOwnBits)
{
    // The option has the mask 0x0F, so the entry asks for 3 in the low four bits. 0x53 and 0xA3
    // both have it, while 0xA4 has 4 there.
    view->items().append(entry("Low 3", aspectOf({{low, 3}})));
    poke(kModes, 0x53);
    EXPECT_EQ(0, view->selectedRow());
    poke(kModes, 0xA3);
    EXPECT_EQ(0, view->selectedRow()) << "the other field's bits do not count";
    poke(kModes, 0xA4);
    EXPECT_EQ(-1, view->selectedRow());
}

TEST_F(AspectSelectorTest, ABurstOfWatchedChangesRebuildsOnceAfterItsLastChange)
{
    addEntries();
    // Taken after the entries were added, so rebuilds caused by adding them do not count.
    const int before = view->rebuildCount();
    poke(sessiontest::kCalStart + 0x80, 1);
    EXPECT_FALSE(view->rebuildPending()) << "a change outside the watched ranges";

    // Five changes 6,000 us apart span far more than the 10,000 us wait, yet none may trigger a
    // rebuild because each change starts the wait again. After the loop 6,000 us have passed since
    // the last one.
    for (int i = 0; i < 5; ++i) {
        poke(kIdle, std::uint8_t(i));
        now += 6000;
        view->onAnimTimer();
    }
    EXPECT_TRUE(view->rebuildPending());
    EXPECT_EQ(before, view->rebuildCount());
    // 6,000 + 4,000 makes exactly 10,000 us, and the wait must be exceeded, not just reached. The
    // next microsecond makes it 10,001 and the rebuild falls due.
    now += 4000;
    view->onAnimTimer();
    EXPECT_EQ(before, view->rebuildCount()) << "10,000 us after the last change, not yet past";
    now += 1;
    view->onAnimTimer();
    // A second tick at the same time must find nothing pending, which is why the count below rises
    // by one and not two.
    view->onAnimTimer();
    EXPECT_EQ(before + 1, view->rebuildCount());
    EXPECT_FALSE(view->rebuildPending());
}

// A second entry of one name with other values cannot be matched: it is
// told once, and the first entry still works.
TEST_F(AspectSelectorTest, AnEntryWhosePatternIsRefusedIsToldOnce)
{
    view->items().append(entry("Road", aspectOf({{idle, 8}})));
    view->items().append(entry("Road", aspectOf({{idle, 9}})));
    view->items().append(entry("Spare", aspectOf({{rev, 1}})));
    // The message is looked for after the event loop has had its turn.
    korr::testing::pumpEvents();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::wstring(boxes[0].wc_str()).find(L"Pattern Road already exists"),
              std::wstring::npos)
        << boxes[0];
    // An empty pattern key marks the entry the matcher refused. The entry after it still gets a
    // key, so one refusal does not stop the rest of the list.
    EXPECT_TRUE(view->items().at(1).patternKey.empty());
    EXPECT_FALSE(view->items().at(2).patternKey.empty());

    // A reset makes the view go through its entries again, with the same clash of names, and must
    // not bring up a second box.
    view->items().emitReset();
    korr::testing::pumpEvents();
    EXPECT_EQ(1u, boxes.size());
    poke(kIdle, 8);
    EXPECT_EQ(0, view->selectedRow());
}

TEST_F(AspectSelectorTest, ALayoutKeepsEntriesAndRequirements)
{
    addEntries();
    view->requirements().append([&] {
        AspectRequirement r;
        r.setType(kOption);
        r.setName(String("Idle Target"));
        return r;
    }());
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String text;
    out.writeToString(text, false);

    // The calibration now holds Track's values, which it did not when the layout was written. The
    // row selected in the copy therefore has to come from matching after loading, not from the
    // archive.
    poke(kIdle, 9);
    poke(kRev, 70);
    auto* copy = new AspectSelectorView(frame);
    // The copy gets its session before it is loaded, so there is a calibration to match the
    // restored entries against.
    copy->setSession(session.get());
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    {
        txcore::ViewSessionArchiveScope scope(in, session.get());
        korr::ArchiveElement root(L"view", in);
        copy->serialize(in);
    }
    ASSERT_EQ(2, copy->items().count());

    EXPECT_EQ(String("Track"), copy->items().at(1).name);
    ASSERT_EQ(1, copy->requirements().count());
    EXPECT_EQ(String("Option: Idle Target"), copy->requirements().at(0).label());
    EXPECT_EQ(1, copy->selectedRow());
}

// ---- the dialogs ----

TEST_F(AspectSelectorTest, RenamingRefusesTakenNamesAndKeepsTheOldOneForEmpty)
{
    addEntries();
    auto* dialog = view->editItems();
    korr::testing::pumpEvents();
    // Without requirements, opening the dialog already reports both entries' objects as extra.
    // That box is dropped here so that the comparisons below see the renaming alone.
    boxes.clear();
    dialog->editor().grid()->selectRow(0);
    dialog->onSelectionChanged();
    ASSERT_TRUE(dialog->nameEdit()->IsEnabled());

    // "Track" belongs to the other entry and "Road" is the selected entry's own present name. Both
    // count as taken.
    for (const char* taken : {"Track", "Road"}) {
        // ChangeValue sends no text event, so nothing is renamed until renameSelected is called.
        dialog->nameEdit()->ChangeValue(taken);
        dialog->renameSelected();
        EXPECT_EQ(std::vector<String>{String("Duplicate Name")}, boxes) << taken;
        boxes.clear();
    }
    // An empty name is not an error and shows no box: the edit goes back to the name the entry
    // still has.
    dialog->nameEdit()->ChangeValue("");
    dialog->renameSelected();
    EXPECT_EQ(String("Road"), String(dialog->nameEdit()->GetValue()));

    dialog->nameEdit()->ChangeValue("Street");
    dialog->renameSelected();
    EXPECT_EQ(String("Street"), view->items().at(0).name);
    EXPECT_EQ("Street", view->items().at(0).patternKey) << "registered under its new name";
    // The pattern under the old name must be gone too, or the matcher could still report a key
    // that no entry has.
    EXPECT_EQ(nullptr, view->matcher().findPattern("Road"));
}

TEST_F(AspectSelectorTest, ValidationWithoutProblemsShowsNothing)
{
    view->items().append(entry("Road", aspectOf({{idle, 8}})));
    // Opening the dialog validates the entries by itself, which is where this box comes from.
    auto* dialog = view->editItems();
    korr::testing::pumpEvents();
    EXPECT_EQ(std::vector<String>{String("The following errors were found:\n\nAspect 'Road' "
                                         "contains item 'Idle Target' which is not in the "
                                         "specified requirements\n")},
              boxes)
        << "without requirements every object is extra";
    boxes.clear();
    // With the one object now required and present in the entry, neither message applies, and
    // validate must stay silent instead of showing an empty list.
    AspectRequirement r;
    r.setType(kOption);
    r.setName(String("Idle Target"));
    view->requirements().append(r);
    dialog->validate();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AspectSelectorTest, AddMakesAnEntryFromTheCurrentValuesAfterThePreview)
{
    auto* dialog = view->editItems();
    korr::testing::pumpEvents();
    boxes.clear();
    // With no requirements there is no list of objects to take values for, so this stops with a
    // message before asking for a name.
    dialog->addFromCalibration();
    EXPECT_EQ(std::vector<String>{String("No requirements have been defined - so an aspect can't "
                                         "be created from the current calibration values.")},
              boxes);
    boxes.clear();

    for (const char* name : {"Idle Target", "Rev Limit"}) {
        AspectRequirement r;
        r.setType(kOption);
        r.setName(String(name));
        view->requirements().append(r);
    }
    poke(kIdle, 7);
    poke(kRev, 50);
    String previewed;
    // Captured by reference, so the same handler cancels the first preview and accepts the second.
    int previewAnswer = wxID_CANCEL;
    // Two dialogs pass through here for each entry added: the preview, known by its type, and the
    // name prompt, whose text control is found by searching its children.
    answer = [&](wxDialog& shown) -> int {
        if (auto* preview = dynamic_cast<txcore::AspectPreviewDialog*>(&shown)) {
            previewed = String(preview->viewer()->GetText());
            return previewAnswer;
        }
        // The name prompt.
        if (wxTextCtrl* edit = findEdit(&shown))
            edit->ChangeValue("Current");
        return int(wxID_OK);
    };
    // The name prompt is accepted and the preview refused, which must leave the list as it was and
    // raise no message.
    dialog->addFromCalibration();
    EXPECT_EQ(0, view->items().count()) << "cancelled in the preview";
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(std::wstring(previewed.wc_str()).find(L"<name>Current</name>"), std::wstring::npos)
        << previewed;
    previewAnswer = wxID_OK;
    // The name "Current" is free again because the cancelled attempt left nothing behind.
    dialog->addFromCalibration();
    ASSERT_EQ(1, view->items().count());
    EXPECT_EQ(0, view->selectedRow()) << "the calibration holds its values";
}

TEST_F(AspectSelectorTest, ThePreviewOfAnEmptyAspectIsItsRootAndName)
{
    AspectSelectorItem item;
    item.name = String("Empty");
    // The item has a null aspect, and the XML must still be made from its name.
    const String xml = txcore::aspectItemXml(item);
    const std::wstring text(xml.wc_str());
    // A missing <aspect> gives npos, the greatest value, and fails this check. A missing <name>
    // would pass it, so the next line looks for that element by itself.
    EXPECT_LT(text.find(L"<aspect>"), text.find(L"<name>")) << text;
    EXPECT_NE(text.find(L"<name>Empty</name>"), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"<objects><option"), std::wstring::npos) << text;
}

TEST_F(AspectSelectorTest, TheRequirementsDialogAddsEachObjectOnce)
{
    txcore::AspectSelectorRequirementsDialog dialog(frame, *view);
    // The first object is given twice, and three pointers must yield two requirements.
    dialog.addObjects({idle, rev, idle});
    EXPECT_EQ(2, dialog.requirements().count());
    EXPECT_EQ(0, view->requirements().count()) << "a copy until OK";
    // Accepting carries the dialog's own list over to the view. Until then the view's list stays
    // empty, so cancelling has nothing to undo.
    dialog.accept();
    EXPECT_EQ(2, view->requirements().count());
    EXPECT_EQ(String("Option: Rev Limit"), view->requirements().at(1).label());
}

// Pictures of the selector and its three dialogs, light and dark, at 100
// and 150 %.
TEST_F(AspectSelectorTest, Pictures)
{
    // Saving as PNG needs its handler, which another test in the process may have added already.
    // wxImage owns the handler once it is added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // These are Road's values, so the pictures show the selector with an entry selected.
    poke(kIdle, 8);
    poke(kRev, 60);
    addEntries();
    for (const char* name : {"Idle Target", "Rev Limit"}) {
        AspectRequirement r;
        r.setType(kOption);
        r.setName(String(name));
        view->requirements().append(r);
    }
    // Lets layout and painting come to rest before the window is rendered; otherwise a picture
    // could catch a half-built state.
    const auto save = [](wxWindow* window, const std::string& name) {
        korr::testing::settle();
        wxBitmap shot;
        gw::renderWindowToBitmap(window, shot, 24);
        EXPECT_TRUE(shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                   wxBITMAP_TYPE_PNG))
            << name;
    };
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            // Theme and scale are set before the windows of this pass are made or sized, and both
            // are put back when the pass ends.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            const std::string suffix =
                std::string(mode ? "dark_" : "light_") + std::to_string(scale) + ".png";
            // Scaled anew in each pass, since the pixels these sizes come to depend on the display
            // scale now in force.
            frame->SetClientSize(gw::scaleByDpi(frame, 220, 40));
            view->SetSize(gw::scaleByDpi(frame, 220, 40));
            view->Layout();
            save(view, "aspect_selector_" + suffix);

            auto* items = view->editItems();
            // An entry is selected so that the picture shows the dialog with its name field filled
            // and enabled.
            items->editor().grid()->selectRow(0);
            items->onSelectionChanged();
            boxes.clear();
            save(items, "aspect_items_dialog_" + suffix);
            // Each dialog goes before the next is made, so none is carried into a pass with
            // another theme or scale.
            items->Destroy();

            auto* requirements = new txcore::AspectSelectorRequirementsDialog(frame, *view);
            requirements->Show();
            save(requirements, "aspect_requirements_dialog_" + suffix);
            requirements->Destroy();

            auto* preview = new txcore::AspectPreviewDialog(frame);
            preview->setContents(view->items().at(0));
            preview->Show();
            save(preview, "aspect_preview_dialog_" + suffix);
            preview->Destroy();
            // Gives the destroyed dialogs their turn to go while this pass's theme and scale still
            // hold.
            korr::testing::settle();
        }
}

} // namespace aspecttest

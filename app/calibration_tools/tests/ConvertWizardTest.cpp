// The Convert wizard over a fake program: the first page's choice of the
// source, the manual and the template conversions and the pages they lead
// to, the restricted-definition warning, conversion by address, saving
// (default names, refusals), the automatic conversion, and the unassigned
// page's copy and user value.
#include "app/calibration_tools/ConvertWizard.h"

#include "app/calibration_tools/CalibrationBrowse.h"
#include "app/calibration_tools/ConvertPageUnassigned.h"
#include "app/conversion/ConvTemplate.h"
#include "app/conversion/ConversionTemplate.h"
#include "app/conversion/ConversionTemplateModel.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/ObjectKindNames.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>

#include <filesystem>

namespace convert_wizard_test {

namespace gw = korr::gui::wx;
using korr::String;
using txcore::ConvertWizard;
using vellora::Calibration;
using vellora::EcuIdentity;
using vellora::Var;
using vellora::Vdf;

// Describes a definition by its contents. Position matters as much as the name: objects at the
// same place in two shapes get the same address, which conversion by address relies on, while
// conversion by name pairs equal names wherever they stand.
struct Shape
{
    std::vector<std::pair<const char*, double>> options; // name, scale
    std::vector<std::pair<const char*, int>> tables;
};

// Option i lies at 0x4000 + 2 * i and table t at 0x4100 + 0x20 * t. The table step leaves 32
// addresses before the next table, more than the twelve sites used at most here. "Old Limit" in
// version 1.00 and "Rev Limit" in 2.00 are both second, so both lie at 0x4002.
std::shared_ptr<Vdf> makeVdf(const char* version, const Shape& shape)
{
    auto vdf = std::make_shared<Vdf>();
    vdf->setName("DEMO");
    vdf->setIdentity(EcuIdentity::legacy("DEMO", version));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setKind(0);
    region->setPresent(true);
    region->setRange(0x4000, 0x400);
    for (std::size_t i = 0; i < shape.options.size(); ++i) {
        vellora::Option* o = vdf->createOption();
        o->setName(shape.options[i].first);
        o->setAddress(0x4000 + 2 * i, 2);
        o->setDataType(7);
        o->setScale(Var::ofDouble(shape.options[i].second));
    }
    for (std::size_t t = 0; t < shape.tables.size(); ++t) {
        vellora::Table* table = vdf->createTable();
        table->setName(shape.tables[t].first);
        table->setAddress(0x4100 + 0x20 * t, 1);
        table->setDataType(11);
        table->xAxis().setCount(shape.tables[t].second);
    }
    vdf->finishLoading();
    return vdf;
}

// An object belongs to its definition and the values to a calibration, so both are needed: the
// same object read with another calibration gives that calibration's value.
double raw(Calibration& cal, vellora::MetaObject* object, int site = 0)
{
    return object->getRaw(site, nullptr, &cal).toDouble();
}

// Replaces the program around the wizard. Tests set what it hands out through the public members
// and read from loaded and opened what the wizard asked for.
class FakeHost : public txcore::IConvertWizardHost
{
public:
    vellora::Calibration* currentCalibration() override { return current; }
    std::shared_ptr<Calibration> loadCalibration(const String& path) override
    {
        loaded.push_back(path);
        // With no file set every path fails, and the exception's text is what the wizard is
        // expected to show. With one set the path is merely recorded, so it need not exist on
        // disk.
        if (!file)
            throw korr::Exception(String("cannot read ") + path);
        return file;
    }
    std::shared_ptr<Vdf> definition(const vellora::EcuIdentityList& ids) override
    {
        for (const auto& vdf : definitions)
            if (!ids.empty() && EcuIdentity::matches(ids.front(), vdf->identity()))
                return vdf;
        return nullptr;
    }
    txcore::ConversionTemplateList templates() override { return templateList; }
    void openCalibration(const String& path) override { opened.push_back(path); }
    String calibrationPath(const String& folder, const String& name,
                           const EcuIdentity& identity) override
    {
        // An empty folder falls back to base. The name "x" with the new definition gives
        // x.DEMO.2.00.cal.
        return korr::combinePath(folder.empty() ? base : folder,
                                 name + String(".") + String::fromUtf8(identity.name()) +
                                     String(".") + String::fromUtf8(identity.version()) +
                                     String(".cal"));
    }
    String defaultFolder(bool automatic) override
    {
        const String folder =
            korr::combinePath(base, String(automatic ? "AutoConversion" : "default"));
        // Only the automatic folder is created here. The plain one is left missing, so that a save
        // into it meets the question about a new folder.
        if (automatic)
            korr::createDirectories(folder);
        return folder;
    }

    Calibration* current = nullptr;
    std::shared_ptr<Calibration> file;
    // Searched in order for the first match. These are separate shared pointers: a test that
    // replaces newVdf has to fill this list again, or the wizard goes on using the former
    // definition.
    std::vector<std::shared_ptr<Vdf>> definitions;
    txcore::ConversionTemplateList templateList;
    std::vector<String> loaded, opened;
    String base;
};

class ConvertWizardTest : public ::testing::Test
{
protected:
    // The lists show texts such as "Option: Rev Limit", so the kind names are registered before
    // the first test of the suite runs.
    static void SetUpTestSuite() { vellora::registerObjectKindNames(); }
    ConvertWizardTest()
        : oldVdf(makeVdf("1.00", {{{"Idle Speed", 1.0}, {"Old Limit", 1.0}, {"Spare", 1.0}},
                                  {{"Ignition", 8}, {"Old Spark", 8}}})),
          newVdf(makeVdf("2.00", {{{"Idle Speed", 1.0}, {"Rev Limit", 0.5}, {"Spare", 1.0}},
                                  {{"Ignition", 12}, {"Spark", 12}}})),
          source(*oldVdf)
    {
        host.definitions = {oldVdf, newVdf};
        host.base = String(dir.path().wstring());
        // Distinct values show where a result came from: the options hold 10, 20 and 30,
        // "Ignition" counts from 1 to 8, and "Old Spark" holds 50 at its eight sites.
        for (int i = 0; i < 3; ++i)
            oldVdf->optionAt(i)->setRaw(Var::ofUInt32(10 * (i + 1)), 0, &source);
        for (int i = 0; i < 8; ++i) {
            oldVdf->tableAt(0)->setRaw(Var::ofUInt32(i + 1), i, &source);
            oldVdf->tableAt(1)->setRaw(Var::ofUInt32(50), i, &source);
        }
        source.setNotes("old notes");
        frame = new wxFrame(nullptr, wxID_ANY, "convert", wxPoint(40, 40), wxSize(300, 200));
        frame->Show();
    }
    ~ConvertWizardTest() override
    {
        // The wizard has frame as its parent but is owned by the pointer. It has to go first,
        // since deleting the parent would delete it too and the pointer would then delete it a
        // second time.
        wizard.reset();
        delete frame;
    }

    // Replaces an earlier wizard, so references to its pages end with this call. Host members that
    // the first page reads at its start, such as current, must be set beforehand.
    ConvertWizard& make()
    {
        wizard = std::make_unique<ConvertWizard>(frame, host);
        return *wizard;
    }
    // Every box shown is recorded and answered with `answer`.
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
    bool nextEnabled() { return wizard->currentPage()->isNextEnabled(); }
    // Past the first page with the open calibration, the target fixed.
    void toNewVersion(bool manual = true)
    {
        host.current = &source;
        make();
        wizard->setTargetIdentities({newVdf->identity()});
        ASSERT_TRUE(wizard->goNext());
        ASSERT_EQ(wizard->currentPage(), wizard->newVersionPage());
        if (manual)
            wizard->newVersionPage()->selectManual();
    }
    // A template from the old to the new definition, saved in the folder.
    String saveTemplate(const char* name)
    {
        txcore::ConvTemplate document(
            [](const vellora::EcuIdentityList&) { return std::shared_ptr<Vdf>(); });
        document.create(oldVdf, newVdf);
        document.assignRawCopy(txcore::cvt::kOptionRecord, 1, 1);
        const String path(korr::combinePath(host.base, String(name)));
        // An ASSERT cannot be used in a function that returns a value, so a failed save is noted
        // and the helper goes on.
        EXPECT_TRUE(document.saveAs(path));
        txcore::ConversionTemplate::readEntry(path, host.templateList);
        return path;
    }

    korr::testing::TempDir dir;
    const gw::ProgramGraphicsScope graphics;
    std::shared_ptr<Vdf> oldVdf, newVdf;
    Calibration source;
    FakeHost host;
    wxFrame* frame = nullptr;
    std::unique_ptr<ConvertWizard> wizard;
    std::vector<String> messages;
};

TEST(ConvertWizardNames, BaseNamesLoseUpToThreeExtensions)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/cals/x.abc.cal", "x"},
        {"/cals/a.b.c.d.cal", "a.b"},
        {"/cals/plain", "plain"},
        {"/cals/one.cal", "one"},
        {"", ""},
    };
    for (const auto& [path, base] : cases)
        EXPECT_EQ(txcore::convertedBaseName(String(path)), String(base)) << path;
}

TEST(ConvertWizardNames, RestrictedDefinitions)
{
    struct Case
    {
        std::vector<String> constant; // empty: none
        const char* file;
        bool restricted;
    };
    const Case cases[] = {
        {{}, "/defs/engine.vdf", false},
        {{"CUSTOMER_VDF"}, "/defs/engine.vdf", true},
        {{"CUSTOMER_VDF", "false"}, "/defs/engine.vdf", false},
        {{"CUSTOMER_VDF", "maybe"}, "/defs/engine.vdf", true},
        {{"CUSTOMER_VDF", "true"}, "/defs/engine.vdf", true},
        {{}, "/defs/Build_CUSTOMER.v2.vdf", true},
        {{}, "/customer/engine.vdf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Vdf vdf;
        if (!c.constant.empty())
            vdf.addSystemConstant(c.constant);
        vdf.setFilePath(String(c.file));
        EXPECT_EQ(txcore::isRestrictedDefinition(vdf), c.restricted);
    }
}

TEST_F(ConvertWizardTest, TheFirstPageTakesTheOpenCalibrationOrAFile)
{
    const auto shown = boxes();
    make();
    txcore::ConvertPageSelectCal& page = *wizard->selectCalPage();
    // Nothing open: the box is off and disabled, Next waits for a path.
    EXPECT_FALSE(page.useCurrentCheck()->GetValue());
    EXPECT_FALSE(page.useCurrentCheck()->IsEnabled());
    EXPECT_FALSE(nextEnabled());
    EXPECT_FALSE(page.isBackEnabled());
    page.fileEdit()->setFileName(String("/cals/old.cal"));
    EXPECT_TRUE(nextEnabled());
    // A file that does not load: its message, and the page stays.
    EXPECT_FALSE(wizard->goNext());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], String("cannot read /cals/old.cal"));
    host.file = std::make_shared<Calibration>(*oldVdf);
    ASSERT_TRUE(wizard->goNext());
    // The wizard works on the loaded calibration itself, not on a copy of it.
    EXPECT_EQ(wizard->source(), host.file.get());
    EXPECT_EQ(wizard->sourcePath(), String("/cals/old.cal"));

    // With a calibration open the box is offered, and closing it turns it off.
    host.current = &source;
    // The reference page belonged to the wizard that this replaces, so the lines below ask the new
    // wizard for its page.
    make();
    EXPECT_TRUE(wizard->selectCalPage()->useCurrentCheck()->GetValue());
    EXPECT_TRUE(nextEnabled());
    host.current = nullptr;
    // Nothing tells the page that the calibration was closed, so its states are brought up to date
    // by hand.
    wizard->selectCalPage()->updateStates();
    EXPECT_FALSE(wizard->selectCalPage()->useCurrentCheck()->GetValue());
    EXPECT_TRUE(wizard->selectCalPage()->fileEdit()->IsEnabled());
}

TEST_F(ConvertWizardTest, AManualConversionVisitsTheUnassignedPage)
{
    const auto shown = boxes();
    ASSERT_NO_FATAL_FAILURE(toNewVersion());
    EXPECT_TRUE(nextEnabled());
    ASSERT_TRUE(wizard->goNext());
    ASSERT_EQ(wizard->currentPage(), wizard->unassignedPage());
    const std::shared_ptr<Calibration> out = wizard->destination();
    ASSERT_NE(out, nullptr);
    // "Idle Speed" and "Spare" have the same name and scale on both sides, so their raw values 10
    // and 30 arrive unchanged.
    EXPECT_EQ(raw(*out, newVdf->optionAt(0)), 10);
    EXPECT_EQ(raw(*out, newVdf->optionAt(2)), 30);
    // The notes start with the source's, a line per message after them.
    EXPECT_TRUE(out->notes().startsWith(String("old notes"))) << out->notes();

    txcore::ConvertPageUnassigned& page = *wizard->unassignedPage();
    // Left without a partner are "Rev Limit" and "Spark" on the new side, "Old Limit" and "Old
    // Spark" on the old one.
    ASSERT_EQ(page.unassignedModel().count(), 2);
    EXPECT_EQ(page.unassignedModel().at(0).text(), String("Option: Rev Limit"));
    ASSERT_EQ(page.unusedModel().count(), 2);

    // Copy "Old Spark" (8 sites) into "Spark" (12): the pair conversion
    // notes the changed shape; both leave their lists.
    page.toGrid()->selectRow(1);   // sorted: "Option: Rev Limit", "Table: Spark"
    page.fromGrid()->selectRow(1); // sorted: "Option: Old Limit", "Table: Old Spark"
    page.updateStates();
    EXPECT_TRUE(page.assignButton()->IsEnabled());
    page.assign();
    // Site 11 lies beyond the eight sites of the source. As "Old Spark" holds 50 throughout, the
    // check does not depend on which of its sites fills the longer table.
    EXPECT_EQ(raw(*out, newVdf->tableAt(1), 11), 50);
    EXPECT_NE(out->notes().ToStdWstring().find(L"Dimensions changed"), std::wstring::npos)
        << out->notes();
    EXPECT_EQ(page.unassignedModel().count(), 1);
    EXPECT_EQ(page.unusedModel().count(), 1);
    EXPECT_EQ(page.toGrid()->currentRow(), 0); // the next row, here the last
    EXPECT_TRUE(messages.empty());

    // Something stays unassigned: on to the page of conversion by address.
    ASSERT_TRUE(wizard->goNext());
    EXPECT_EQ(wizard->currentPage(), wizard->convertAddrPage());
    ASSERT_TRUE(wizard->goNext());
    ASSERT_EQ(wizard->currentPage(), wizard->savePage());
    // The box for conversion by address was not ticked, so passing through that page must leave no
    // remark in the notes.
    EXPECT_EQ(out->notes().ToStdWstring().find(L"Remaining items converted"), std::wstring::npos);
    EXPECT_EQ(wizard->savePage()->notesEdit()->text(), out->notes());
}

TEST_F(ConvertWizardTest, TheUnassignedPagesUserValue)
{
    const auto shown = boxes();
    ASSERT_NO_FATAL_FAILURE(toNewVersion());
    ASSERT_TRUE(wizard->goNext());
    txcore::ConvertPageUnassigned& page = *wizard->unassignedPage();
    Calibration& out = *wizard->destination();
    // Both buttons are set by hand, so that exactly one of the two ways is on whatever the page
    // started with.
    page.assignRadio()->SetValue(true);
    page.copyRadio()->SetValue(false);
    page.toGrid()->selectRow(0); // "Option: Rev Limit", scaled by 0.5

    struct Case
    {
        const char* text;
        bool written;
        // The number of boxes so far, not of this case alone: "abc" brings it to 1 and the valid
        // "1.5" leaves it there.
        std::size_t warnings;
    };
    const Case cases[] = {{"", false, 0}, {"abc", false, 1}, {"1.5", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The validator keeps such texts from being typed; Assign runs anyway.
        page.valueEdit()->ChangeValue(String(c.text));
        page.updateStates();
        EXPECT_EQ(page.assignButton()->IsEnabled(), c.written);
        page.assign();
        EXPECT_EQ(messages.size(), c.warnings);
        EXPECT_EQ(page.unassignedModel().count(), c.written ? 1 : 2);
    }
    EXPECT_EQ(messages.back(), String("Unsuitable value provided"));
    EXPECT_EQ(raw(out, newVdf->optionAt(1)), 3); // 1.5 / 0.5
    EXPECT_TRUE(newVdf->userScalarsActive());
    EXPECT_TRUE(oldVdf->userScalarsActive());

    // A table takes the value at every site.
    page.valueEdit()->setText(String("7"));
    // "Option: Rev Limit" left the list when it got its value, so row 0 is now "Table: Spark".
    page.toGrid()->selectRow(0);
    page.assign();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(raw(out, newVdf->tableAt(1), i), 7) << i;
    EXPECT_EQ(page.unassignedModel().count(), 0);

    // Copy with nothing chosen on the old side.
    ASSERT_TRUE(wizard->goBack());
    ASSERT_TRUE(wizard->goNext()); // converted again, both back on the list
    page.copyRadio()->SetValue(true);
    page.assignRadio()->SetValue(false);
    page.toGrid()->selectRow(0);
    // No row on the old side. Assign must stop with its message before it tries to copy.
    page.fromGrid()->selectRow(-1);
    messages.clear();
    page.assign();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], String("No source object selected"));
}

TEST_F(ConvertWizardTest, FlaggedObjectsAreNeverListed)
{
    const auto shown = boxes();
    // Set before the conversion, while the lists are still to be filled. "Spark" has no partner
    // and would otherwise be listed beside "Rev Limit".
    newVdf->tableAt(1)->setFlag(vellora::EcuObject::kIgnoredInCompare, true);
    ASSERT_NO_FATAL_FAILURE(toNewVersion());
    ASSERT_TRUE(wizard->goNext());
    const txcore::ConvertItemModel& unassigned = wizard->unassignedPage()->unassignedModel();
    ASSERT_EQ(unassigned.count(), 1);
    EXPECT_EQ(unassigned.at(0).text(), String("Option: Rev Limit"));
}

TEST_F(ConvertWizardTest, ACompleteConversionGoesStraightToSaving)
{
    const auto shown = boxes();
    // Both objects have a partner of the same name and shape. The old side still has unused
    // objects, such as "Old Limit"; these alone must not lead to the unassigned page.
    newVdf = makeVdf("2.00", {{{"Idle Speed", 1.0}}, {{"Ignition", 8}}});
    host.definitions = {oldVdf, newVdf};
    ASSERT_NO_FATAL_FAILURE(toNewVersion());
    ASSERT_TRUE(wizard->goNext());
    EXPECT_EQ(wizard->currentPage(), wizard->savePage());
    // The default name: the open calibration gives no folder.
    const String path = wizard->convertedFilePath();
    EXPECT_EQ(korr::parentPath(path), host.base);
    EXPECT_TRUE(path.endsWith(String(".DEMO.2.00.cal"))) << path;
}

TEST_F(ConvertWizardTest, AMissingDefinitionEndsTheConversion)
{
    const auto shown = boxes();
    host.current = &source;
    make();
    wizard->setTargetIdentities({EcuIdentity::legacy("OTHER", "9")});
    ASSERT_TRUE(wizard->goNext());
    wizard->newVersionPage()->selectManual();
    // The step succeeds although the conversion does not: the wizard moves on to its last page
    // with no destination instead of staying.
    ASSERT_TRUE(wizard->goNext());
    EXPECT_EQ(wizard->currentPage(), wizard->completePage());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], String("Failed to open ECU definition file for OTHER 9"));
    EXPECT_EQ(wizard->destination(), nullptr);
}

TEST_F(ConvertWizardTest, ARestrictedTargetAsksFirst)
{
    const auto shown = boxes();
    // Changes the definition that the host already holds, since both share it, so the host's list
    // needs no update.
    newVdf->addSystemConstant({"CUSTOMER_VDF"});
    ASSERT_NO_FATAL_FAILURE(toNewVersion());
    ASSERT_TRUE(wizard->goNext());
    ASSERT_EQ(wizard->currentPage(), wizard->customerVdfPage());
    EXPECT_FALSE(nextEnabled());
    wizard->customerVdfPage()->continueAnywayCheck()->SetValue(true);
    EXPECT_TRUE(nextEnabled());
    ASSERT_TRUE(wizard->goNext());
    EXPECT_EQ(wizard->currentPage(), wizard->unassignedPage());
}

TEST_F(ConvertWizardTest, TemplateConversionsNeverVisitTheUnassignedPage)
{
    const auto shown = boxes();
    // The template has to be in the host's list before the wizard is made, so that the page finds
    // it and offers it as its choice.
    saveTemplate("demo.cvt");
    ASSERT_NO_FATAL_FAILURE(toNewVersion(false));
    ASSERT_EQ(wizard->newVersionPage()->templateModel().count(), 1);
    EXPECT_FALSE(wizard->newVersionPage()->manualSelected());
    ASSERT_TRUE(wizard->goNext());
    EXPECT_EQ(wizard->currentPage(), wizard->savePage());
    const std::shared_ptr<Calibration> out = wizard->destination();
    ASSERT_NE(out, nullptr);
    // The raw value 20 of "Old Limit" is copied as it is, although "Rev Limit" has half the scale.
    // A conversion that keeps the real value would give 40.
    EXPECT_EQ(raw(*out, newVdf->optionAt(1)), 20); // the template's copy
    EXPECT_EQ(raw(*out, newVdf->optionAt(0)), 10); // paired by name
    EXPECT_TRUE(messages.empty());

    // No row chosen.
    ASSERT_TRUE(wizard->goBack());
    // Clearing the row leaves the template way chosen with no template. That is reported once, and
    // the wizard still goes on to the save page.
    wizard->newVersionPage()->templateGrid()->selectRow(-1);
    ASSERT_TRUE(wizard->goNext());
    EXPECT_EQ(wizard->currentPage(), wizard->savePage());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], String("Inavlid conversion template selected"));
}

TEST_F(ConvertWizardTest, ConversionByAddressOnlyWhenTicked)
{
    const auto shown = boxes();
    ASSERT_NO_FATAL_FAILURE(toNewVersion());
    ASSERT_TRUE(wizard->goNext());
    ASSERT_TRUE(wizard->goNext());
    ASSERT_EQ(wizard->currentPage(), wizard->convertAddrPage());
    // Ticked while its page is showing, since the choice takes effect with the next step. The
    // source values are converted by scale: 20 * 1.0 / 0.5 = 40.
    wizard->convertAddrPage()->convertByAddressCheck()->SetValue(true);
    ASSERT_TRUE(wizard->goNext());
    const std::shared_ptr<Calibration> out = wizard->destination();
    EXPECT_TRUE(
        out->notes().endsWith(String("\n\nRemaining items converted by comcode / address.")))
        << out->notes();
    // "Rev Limit" sits where "Old Limit" did: its 20, at half the scale.
    EXPECT_EQ(raw(*out, newVdf->optionAt(1)), 40);
}

TEST_F(ConvertWizardTest, SavingAndFinishing)
{
    // The source file lies in the temporary folder: the default folder serves.
    const std::filesystem::path temp = std::filesystem::path(korr::tempPath().ToStdWstring());
    host.file = std::make_shared<Calibration>(*oldVdf);
    // One option with a partner and no tables: nothing stays unassigned, so the wizard goes
    // directly to the save page.
    newVdf = makeVdf("2.00", {{{"Idle Speed", 1.0}}, {}});
    host.definitions = {oldVdf, newVdf};
    make();
    wizard->setTargetIdentities({newVdf->identity()});
    wizard->selectCalPage()->fileEdit()->setFileName(String((temp / "x.abc.cal").wstring()));
    ASSERT_TRUE(wizard->goNext());
    wizard->newVersionPage()->selectManual();
    ASSERT_TRUE(wizard->goNext());
    ASSERT_EQ(wizard->currentPage(), wizard->savePage());
    // "x.abc.cal" gives the base name "x", to which the host adds the identity of the new
    // definition.
    const String proposed = wizard->convertedFilePath();
    EXPECT_EQ(proposed, korr::combinePath(host.defaultFolder(false), String("x.DEMO.2.00.cal")))
        << proposed;

    {
        // A new folder is asked for; No keeps the wizard on the page.
        const auto shown = boxes(wxID_NO);
        EXPECT_FALSE(wizard->goNext());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].startsWith(String("Folder \"")));
    }
    messages.clear();
    {
        const auto shown = boxes(wxID_YES);
        // The same step again with Yes: the missing folder is made, the file is written and the
        // wizard advances.
        ASSERT_TRUE(wizard->goNext());
        EXPECT_EQ(wizard->currentPage(), wizard->completePage());
        EXPECT_TRUE(std::filesystem::exists(proposed.ToStdWstring()));
    }
    // Finishing opens the file only when asked to.
    wizard->completePage()->openConvertedCheck()->SetValue(true);
    // On the last page the step finishes the wizard. The host just records the path, so the test
    // can go back and save once more.
    ASSERT_TRUE(wizard->goNext());
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], proposed);

    // A read-only file: the reason after the path.
    ASSERT_TRUE(korr::setReadOnly(proposed, true));
    messages.clear();
    ASSERT_TRUE(wizard->goBack());
    {
        const auto shown = boxes(wxID_YES);
        EXPECT_FALSE(wizard->goNext());
    }
    // The first box is answered with Yes, and the attempt to write then brings the second, which
    // names the cause.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1],
              String("Could not write to \"") + proposed + String("\".\nFile is read only."));
    // Made writable again before the fixture ends, since a read-only file can keep the temporary
    // folder from being removed.
    korr::setReadOnly(proposed, false);
}

TEST_F(ConvertWizardTest, TheAutomaticConversionFinishesOnTheSavePage)
{
    const auto shown = boxes();
    make();
    auto into = std::make_shared<Calibration>(*newVdf);
    // No template: converted at once, started on the unassigned page.
    std::vector<gw::WizardPage*> pages;
    // Stands in for the user: the wizard is itself a dialog, so running it calls this function,
    // which walks through the pages while they are live. Other dialogs get OK at once. The lambda
    // returns a value, so EXPECT is used and not ASSERT.
    const gw::ModalRunnerHook::Scope run([&](wxDialog& dialog) -> int {
        if (&dialog != wizard.get())
            return wxID_OK;
        pages.push_back(wizard->currentPage());
        // The result goes into the calibration that the caller passed, which is why its values can
        // be read from into after the run.
        EXPECT_EQ(wizard->destination(), into);
        EXPECT_FALSE(wizard->completePage()->openConvertedCheck()->IsEnabled());
        EXPECT_TRUE(wizard->goNext()); // unassigned, by address
        EXPECT_TRUE(wizard->goNext());
        pages.push_back(wizard->currentPage());
        // The save page is the end here, so there is no page on which to ask for the file to be
        // opened.
        EXPECT_TRUE(wizard->isLastPage());
        EXPECT_TRUE(wizard->convertedFilePath().startsWith(host.defaultFolder(true)));
        // This last step saves, and its success becomes the result of the dialog, which
        // runAutoConversion() hands back to the test.
        return wizard->goNext() ? int(wxID_OK) : int(wxID_CANCEL);
    });
    EXPECT_EQ(wizard->runAutoConversion(source, into), wxID_OK);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], wizard->unassignedPage());
    EXPECT_EQ(pages[1], wizard->savePage());
    EXPECT_TRUE(std::filesystem::exists(wizard->convertedFilePath().ToStdWstring()));
    EXPECT_EQ(raw(*into, newVdf->optionAt(0)), 10);
}

} // namespace convert_wizard_test

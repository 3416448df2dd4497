// The serial telemetry setup window over a definition held in memory: its
// tabs and properties, the byte count that follows the slots, the export
// that switches that off (and a failed one that does not), the import of a
// setup file and the channel's report.
#include "app/telemetry_windows/SerialTelemetrySetupDialog.h"

#include "app/telemetry/StreamGrids.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/telemetry/model/TelemetryDetails.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/windows/HtmlPrintFrame.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/PropertyGrid.h"
#include "gui/windows/PropertyGridPanel.h"
#include "gui/windows/TabControl.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <filesystem>

using namespace korr;
namespace gw = korr::gui::wx;

namespace serial_setup_dialog_test {

// Every test starts with three parameters and four free slots of channel 1 in memory. Tests add
// further options, point the slots at parameters and read the raw values back, so the dialog is
// checked by what it writes and not just by what it shows.
class SerialTelemetrySetupDialogTest : public ::testing::Test
{
protected:
    SerialTelemetrySetupDialogTest()
    {
        vdf.attachCalibration(&cal);
        parameter("Engine Speed", 0x100, 2);
        parameter("Gear", 0x110, 1);
        parameter("Throttle", 0x111, 1);
        for (int i = 1; i <= 4; ++i)
            slot(i);
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(200, 100));
        frame->Show();
    }
    // The weak reference is null if the window has already gone. Frame and dialog are finished off
    // while the calibration and the definition, as members, are still alive. The error code keeps
    // remove_all from throwing out of a destructor.
    ~SerialTelemetrySetupDialogTest() override
    {
        if (dialog)
            dialog->Destroy();
        delete frame;
        korr::testing::runPendingCalls();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    vellora::Parameter* parameter(const char* name, std::uint32_t address, std::uint32_t size)
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(size == 1 ? 11 : size == 2 ? 7 : 3);
        p->setAddress(address, size);
        return p;
    }
    // Stores the value low byte first: 9600 is 0x2580 and becomes 80 25. Addresses advance by 4
    // from 0x800, so options of up to four bytes do not overlap and stay clear of the parameters
    // at 0x100.
    vellora::Option* option(const std::string& name, std::uint32_t size, std::uint32_t value = 0)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(String::fromUtf8(name));
        o->setDataType(size == 1 ? 11 : size == 2 ? 7 : 3);
        o->setAddress(next, size);
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t i = 0; i < size; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * i)));
        cal.poke(next, bytes);
        next += 4;
        return o;
    }
    // The slot starts at 0, which means free. It is also kept in slots, where index 0 is "data01".
    vellora::Option* slot(int number)
    {
        vellora::Option* o = option("tele1 data0" + std::to_string(number), 2);
        o->setCommCode(true);
        slots.push_back(o);
        return o;
    }
    // Writes the code for an address and a size, then announces the change; without the
    // announcement an open dialog would not notice the write.
    void pointAt(vellora::Option* o, std::uint32_t address, std::uint32_t size)
    {
        vellora::EcuComCode code(address, 0);
        code.setSize(size);
        o->writeRaw(comCodeRaw(*o, code), {}, 2);
        changed();
    }
    void clear(vellora::Option* o)
    {
        o->writeRaw(vellora::Var(0, o->rawType()), {}, 2);
        changed();
    }
    // The calibration in memory does not announce its writes: the test does,
    // as the ECU and the calibration files do.
    void changed() { cal.calChanged.emit(std::vector<vellora::ChangeDetail>{}); }
    // Reads through the option from the calibration, so it shows what was really stored.
    std::uint64_t raw(vellora::Option* o) { return o->readRaw({}).payload(); }
    SerialTelemetrySetupDialog& open()
    {
        dialog = new SerialTelemetrySetupDialog(frame);
        dialog->setCalibration(&cal);
        dialog->Show();
        return *dialog;
    }
    // Flattens the property tree, which has categories at the first level and rows at the second;
    // the category names are left out.
    std::vector<String> propertyNames(SerialTelemetrySetupPage& page)
    {
        std::vector<String> names;
        const PropertyNode* root = page.properties().root();
        for (const auto& category : root->children)
            for (const auto& row : category->children)
                names.push_back(row->property->name());
        return names;
    }

    // Declared first and therefore destroyed last, after everything that may draw.
    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    // Takes the address of vdf, so it has to be declared after it.
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    std::uint32_t next = 0x800;
    std::vector<vellora::Option*> slots;
    wxFrame* frame = nullptr;
    // Becomes null by itself when the window is destroyed, which one test relies on and the
    // teardown checks.
    wxWeakRef<SerialTelemetrySetupDialog> dialog;
    // The process id keeps test programs that run at the same time out of each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sts-dialog-" + std::to_string(::getpid()));
};

TEST_F(SerialTelemetrySetupDialogTest, OneTabPerChannelWithTheSettingsItsOptionsHave)
{
    option("tele1 baud", 2, 9600);
    option("tele1 header", 1, 0xA5);
    // A single slot with another channel number is enough for a second tab.
    option("tele2 data01", 2);
    SerialTelemetrySetupDialog& d = open();
    EXPECT_EQ(d.GetTitle(), "Serial Telemetry Setup");
    ASSERT_EQ(d.pageCount(), 2);
    EXPECT_EQ(d.tabs()->pageInfo(d.tabs()->pageAt(1)).caption, String("Channel 2"));
    // No count option: neither count row.
    EXPECT_EQ(propertyNames(*d.page(0)), (std::vector<String>{"Baud", "Header"}));
    EXPECT_EQ(d.page(0)->grid()->streamModel()->rowCount(), 4);

    option("tele1 count", 1, 0);
    // Setting the same calibration again makes the dialog look at the options afresh, so the new
    // count option turns up. The page is fetched anew afterwards and not kept from before.
    d.setCalibration(&cal);
    EXPECT_EQ(propertyNames(*d.page(0)),
              (std::vector<String>{"Byte Count", "Auto Byte Count", "Baud", "Header"}));
    // The category is open: its rows show.
    korr::testing::runPendingCalls();
    // One row for the category and four for its properties.
    EXPECT_EQ(d.page(0)->propertyPanel()->grid()->rowCount(), 5);
    EXPECT_TRUE(propertyNames(*d.page(1)).empty());
}

TEST_F(SerialTelemetrySetupDialogTest, TheByteCountFollowsTheLeadingSlotsWhileAutomatic)
{
    vellora::Option* count = option("tele1 count", 1, 0);
    // The first two slots carry the two bytes of the engine speed, at 0x100 and 0x101.
    pointAt(slots[0], 0x100, 2);
    pointAt(slots[1], 0x101, 2);
    pointAt(slots[2], 0x110, 1);
    SerialTelemetrySetupDialog& d = open();
    ASSERT_TRUE(d.isAutoByteCount());
    // The first change after the dialog opens brings the count up to date: all four slots are in
    // use, so it is 4.
    pointAt(slots[3], 0x111, 1);
    EXPECT_EQ(raw(count), 4u);
    // The count covers the unbroken run from the first slot. With slot 2 free the run ends after
    // one, although slots 3 and 4 are still assigned.
    clear(slots[1]);
    EXPECT_EQ(raw(count), 1u);

    // Off: the stored count stays; switching it on again applies it at once.
    d.setAutoByteCount(false);
    // All four slots are in use again, yet the count stays at 1 until the automatic is switched
    // on.
    pointAt(slots[1], 0x101, 2);
    EXPECT_EQ(raw(count), 1u);
    d.setAutoByteCount(true);
    EXPECT_EQ(raw(count), 4u);
}

TEST_F(SerialTelemetrySetupDialogTest, AnExportSwitchesTheAutomaticCountOffAFailedOneDoesNot)
{
    option("tele1 count", 1, 0);
    pointAt(slots[0], 0x110, 1);
    SerialTelemetrySetupDialog& d = open();
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "one.sts";

    int boxes = 0;
    // Stays in place for the whole test, so boxes is a running total: 1 after the failed export,
    // and still 1 after the import.
    const gw::ModalRunnerHook::Scope answer([&](wxDialog&) {
        ++boxes;
        return int(wxID_OK);
    });
    // The folder "missing" is never created, so the file cannot be written. The argument tells an
    // export prompt from an import prompt.
    d.chooseFile = [&](bool save) {
        EXPECT_TRUE(save);
        return String((folder / "missing" / "x.sts").string());
    };
    d.page(0)->exportChannel();
    EXPECT_TRUE(d.isAutoByteCount()) << "a failed export leaves it as it was";
    EXPECT_EQ(boxes, 1) << "the error is shown";

    d.chooseFile = [&](bool) { return String(file.string()); };
    d.page(0)->exportChannel();
    EXPECT_FALSE(d.isAutoByteCount());
    EXPECT_TRUE(std::filesystem::exists(file));

    // The file puts the slots back.
    clear(slots[0]);
    // The byte is moved from slot 1 to slot 3, so the import has two things to prove: it fills
    // slot 1 again and empties slot 3.
    pointAt(slots[2], 0x110, 1);
    d.chooseFile = [&](bool save) {
        EXPECT_FALSE(save);
        return String(file.string());
    };
    d.page(0)->importChannel();
    EXPECT_EQ(boxes, 1) << "every name was found";
    vellora::EcuComCode code(0x110, 0);
    code.setSize(1);
    EXPECT_EQ(raw(slots[0]), comCodeRaw(*slots[0], code).payload());
    EXPECT_EQ(raw(slots[2]), 0u);

    // Cancel in the prompt does nothing.
    d.chooseFile = [](bool) { return String(); };
    // The successful export had switched it off. It is switched on again so that an export that
    // went ahead in spite of the cancelled prompt would be noticed.
    d.setAutoByteCount(true);
    d.page(0)->exportChannel();
    EXPECT_TRUE(d.isAutoByteCount());
}

TEST_F(SerialTelemetrySetupDialogTest, TheReportDescribesThePortAndTheSlots)
{
    pointAt(slots[0], 0x100, 2);
    pointAt(slots[1], 0x110, 1);
    // The report needs a channel and no window, so the list is built directly from the
    // calibration.
    SerialTeleChannelList list;
    list.rebuild(&cal);
    ASSERT_EQ(list.count(), 1u);
    TelemetryDetails report = SerialTelemetrySetupDialog::channelReport(*list.channelAt(0));
    EXPECT_EQ(report.title, String("Telemetry information for serial channel 1"));
    // With no settings options the report gives defaults such as 9600 baud and no parity. The
    // stream size is 4, the number of slots, although two of them are assigned.
    EXPECT_EQ(report.footer,
              String("Serial Port Settings<br />"
                     "Transmission sequence: Header Byte, stream data, checksum byte<br />"
                     "Baud rate: 9600<br />Parity: None<br />Data size: 8 bits<br />"
                     "Stop bits: 1<br />Stream size: 4<br />"
                     "Checksum: Additive, not including header<br />"));
    ASSERT_EQ(report.sections.size(), 1u);
    ASSERT_EQ(report.sections[0].rows.size(), 2u);
    EXPECT_EQ(report.sections[0].rows[0].texts[TelemetryDetails::Name], String("Engine Speed"));
    // The engine speed has two bytes, but slot 2 carries "Gear" instead of the second one, so the
    // value is cut short.
    EXPECT_TRUE(report.sections[0].rows[0].truncated);

    struct Case
    {
        std::vector<std::pair<const char*, std::uint32_t>> options;
        const char* line;
    };
    // Each case adds options to the bare channel and looks for one line. "mode odd" matters
    // together with "mode parity": both give odd, parity alone gives even.
    const Case cases[] = {
        {{{" mode parity", 1}, {" mode odd", 1}}, "Parity: Odd<br />"},
        {{{" mode parity", 1}}, "Parity: Even<br />"},
        {{{" mode 9bit", 1}}, "Parity: Ignore<br />"},
        {{{" checksum all", 1}, {" checksum inv", 1}},
         "Checksum: Inverted Additive, includes header byte<br />"},
        {{{" checksum inv", 1}}, "Checksum: Inverted Additive, not including header<br />"},
        {{{" disable", 1}}, "Transmission sequence: Disabled<br />"},
        {{{" baud", 19200}}, "Baud rate: 19200<br />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<vellora::Option*> made;
        // Baud gets two bytes because 19200 does not fit into one; the others are flags of one
        // byte.
        for (const auto& [suffix, value] : c.options)
            made.push_back(option(std::string("tele1") + suffix,
                                  suffix == std::string(" baud") ? 2 : 1, value));
        // Rebuilt after the options are made, so that the channel picks them up before the report
        // is written.
        list.rebuild(&cal);
        report = SerialTelemetrySetupDialog::channelReport(*list.channelAt(0));
        EXPECT_NE(report.footer.find(String(c.line)), wxString::npos) << report.footer.toUtf8();
        // The options are removed after each case, so the next one starts from the defaults again.
        // The index is asked for at each removal, not remembered from creation.
        for (vellora::Option* o : made)
            vdf.removeOption(o->vdfIndex());
    }
}

TEST_F(SerialTelemetrySetupDialogTest, ShowInfoOpensTheReportWindow)
{
    pointAt(slots[0], 0x110, 1);
    SerialTelemetrySetupDialog& d = open();
    // The report window is separate from the dialog, so the test destroys it itself.
    wxWeakRef<gw::HtmlPrintFrame> info(d.page(0)->showInfo());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->GetTitle().StartsWith("Serial Telemetry Info - "));
    info->Destroy();
}

TEST_F(SerialTelemetrySetupDialogTest, TheWindowGoesWithItsCalibration)
{
    // Held on the heap so that it can end before the dialog does, which the fixture's own
    // calibration cannot.
    auto other = std::make_unique<vellora::test::MemoryCalibration>(0, 0x1000, &vdf);
    dialog = new SerialTelemetrySetupDialog(frame);
    dialog->setCalibration(other.get());
    ASSERT_EQ(dialog->pageCount(), 1);
    other.reset();
    // The window's destruction may be deferred, so the pending calls run before the reference is
    // checked.
    korr::testing::runPendingCalls();
    EXPECT_FALSE(dialog) << "destroyed with its calibration";
}

TEST_F(SerialTelemetrySetupDialogTest, TheGeometryIsKeptFromOneWindowToTheNext)
{
    korr::testing::TempDir dir;
    korr::Settings settings{korr::testing::pathText(dir / "settings.xml")};
    // Set before the first dialog exists and still in force when the second one is destroyed, so
    // both read and write this file and not the user's settings.
    const UserSettingsAccessorHook::Scope accessor([&] { return &settings; });
    {
        // On the stack, so that it is destroyed at the end of the block; its geometry must be
        // stored by then.
        SerialTelemetrySetupDialog first(frame);
        EXPECT_EQ(first.GetSize(), gw::scaleByDpi(&first, 600, 600)) << "nothing stored yet";
        first.SetSize(wxRect(60, 70, 640, 520));
    }
    EXPECT_FALSE(settings.value(String("sts/geometry"), Variant(String())).toString().empty());
    SerialTelemetrySetupDialog second(frame);
    // The stored size comes back as it was and is not scaled by the display's DPI again, unlike
    // the default of 600 by 600.
    EXPECT_EQ(second.GetSize(), wxSize(640, 520));
}

TEST_F(SerialTelemetrySetupDialogTest, ASetupChangeDropsAPropertyEditAwayFromTheFocus)
{
    option("tele1 baud", 2, 9600);
    SerialTelemetrySetupDialog& d = open();
    gw::PropertyGrid* grid = d.page(0)->propertyPanel()->grid();
    korr::testing::runPendingCalls();
    ASSERT_GE(grid->rowCount(), 2);
    // Opens an editor in the second column of row 1, the first property below the category row.
    ASSERT_NE(grid->editorFor(1, 1, false), nullptr);
    // The focus leaves the editor before the change is announced; this is the case in which the
    // edit is dropped.
    frame->SetFocus();
    changed();
    EXPECT_EQ(grid->editor(), nullptr);
    EXPECT_EQ(raw(slots[0]), 0u) << "nothing was taken from the edit";
}

} // namespace serial_setup_dialog_test

/*
 * Runs the COM and FTDI settings panels against fake device sources, so no hardware is needed.
 * Each panel gets source callbacks that read device lists the test can change, and a worker thread
 * on which the search runs; its results arrive through the event loop, so a test has to pump
 * events until the panel is no longer busy. The panels and the test's port accessor share one
 * settings store in a temporary folder. A typical test writes stored values, loads a panel, picks
 * or types something, saves, and reads the outcome back from the store.
 */
#include "app/ports/windows/FtdiSettingsPanel.h"
#include "app/ports/windows/SerialSettingsPanel.h"

#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/Thread.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ModelComboBox.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <mutex>

using txcore::PortEnumSources;
namespace portkey = txcore::portkey;

namespace {

// Device lists a test may change between searches.
struct Devices
{
    // Guards both lists, which the source callbacks read from the searching thread. A test may
    // fill them without the lock only before its first search starts.
    std::mutex mutex;
    std::vector<txcore::ComPortEntry> com;
    std::vector<korr::FtdiDeviceEntry> ftdi;
};

// The callbacks hold the shared pointer by value, so the lists stay alive as long as a panel or a
// search still has the sources. The device kinds these panels don't list answer as absent or
// empty.
std::shared_ptr<PortEnumSources> sourcesOf(const std::shared_ptr<Devices>& devices)
{
    auto s = std::make_shared<PortEnumSources>();
    s->hidVendorId = 0x1B5E;
    s->ftdiPresent = [] { return true; };
    s->ftdiDevices = [devices] {
        std::lock_guard lock(devices->mutex);
        // The copy is made before the guard unlocks, so a later change by the test can't reach a
        // vector the search is already walking through.
        return devices->ftdi;
    };
    s->comPorts = [devices] {
        std::lock_guard lock(devices->mutex);
        return devices->com;
    };
    s->hidDevices = [](std::uint16_t) {
        return std::vector<std::pair<korr::String, korr::String>>();
    };
    s->libUsbPresent = [] { return false; };
    s->libUsbDevices = [] { return std::vector<korr::LibUsbDeviceEntry>(); };
    s->zsbSerials = [] { return std::vector<korr::String>(); };
    s->pcanChannels = [] { return std::vector<korr::PcanChannelEntry>(); };
    s->kvaserChannels = [] { return std::vector<txcore::KvaserChannelEntry>(); };
    s->vectorChannels = [] { return std::vector<korr::VectorChannelEntry>(); };
    s->pellmarInterfaces = [] { return std::vector<korr::PellmarInterfaceEntry>(); };
    return s;
}

class SerialFtdiPanels : public ::testing::Test
{
protected:
    // The thread is started here because a panel's search needs it running as soon as settings are
    // loaded.
    SerialFtdiPanels()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "serial");
        thread.start();
    }
    // A top-level window is released with Destroy() instead of delete. It takes its child panels
    // with it, so tests need not delete the panels they make.
    ~SerialFtdiPanels() override { frame->Destroy(); }

    // Each call builds new sources over the same device lists, so two panels of one test see the
    // same devices. The frame is the parent and owns the result.
    template <class Panel>
    Panel* makePanel()
    {
        return new Panel(frame, settings, sourcesOf(devices), &thread);
    }
    // Requires the panel to be busy as soon as loadSettings returns, then pumps events until the
    // search has reported its end. A failed ASSERT here leaves only this helper; the calling test
    // goes on.
    template <class Panel>
    void load(Panel* panel)
    {
        panel->loadSettings();
        ASSERT_TRUE(panel->isBusy());
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->isBusy(); }));
    }
    // The row the port list shows as current, -1 for none.
    static int currentRow(korr::gui::wx::ModelComboBox* list)
    {
        const korr::ModelIndex index = list->currentIndex();
        return index.isValid() ? index.row() : -1;
    }
    // As the user's choice in the list.
    static void pick(korr::gui::wx::ModelComboBox* list, int row)
    {
        list->setCurrentIndex(list->model()->index(row, 0));
    }

    // The order of these members matters: the store's path needs the folder, and the accessor
    // needs the store. Destruction runs in reverse, so the thread goes before the device lists and
    // the settings.
    korr::testing::TempDir dir;
    korr::Settings settings{korr::String::fromUtf8((dir / "user_settings.xml").string())};
    txcore::PortSettings ports{settings};
    std::shared_ptr<Devices> devices = std::make_shared<Devices>();
    korr::RunnableThread thread;
    wxFrame* frame;
};

std::vector<korr::String> itemsOf(const korr::gui::wx::ComboBox& list)
{
    std::vector<korr::String> items;
    for (int n = 0; n < list.count(); ++n)
        items.push_back(list.itemText(n));
    return items;
}

// Compared element by element with the lists, so the order counts as well as the values.
const std::vector<korr::String> kBauds = {L"9600",  L"14400", L"19200", L"28800",
                                          L"38400", L"57600", L"115200"};

} // namespace

TEST_F(SerialFtdiPanels, BothOfferTheSevenBaudRates)
{
    // Nothing is loaded in this test; it checks what the constructors alone set up.
    auto* serial = makePanel<txcore::SerialSettingsPanel>();
    auto* ftdi = makePanel<txcore::FtdiSettingsPanel>();
    EXPECT_EQ(itemsOf(*serial->baudList()), kBauds);
    EXPECT_EQ(itemsOf(*ftdi->baudList()), kBauds);
    EXPECT_FALSE(serial->baudList()->isReadOnly());
    // The FTDI panel shows its key at once, "0" while never stored.
    EXPECT_EQ(ftdi->baudList()->text(), korr::String(L"0"));
    // This value holds only until the first load: with no stored rate, loading turns it into 0, as
    // the load and save test below shows.
    EXPECT_EQ(serial->baudRate(), 38400);
}

// Which port a stored (or remembered) name selects: COM device names match
// exactly, FTDI serial numbers regardless of letter case.
TEST_F(SerialFtdiPanels, StoredNamesSelectTheirPort)
{
    // Rows keep the order in which the source returns the devices, unsorted: COM3 is row 0, COM1
    // row 1 and the device path row 2.
    devices->com = {{L"COM3", L"USB Serial"}, {L"COM1", L""}, {L"/dev/ttyUSB0", L"FT232R"}};
    devices->ftdi = {{L"FT232R USB UART", "A5XK3RFS", 0, 1}, {L"Box", "b77", 1, 2}};
    struct Case
    {
        const char* what;
        const wchar_t* stored; // nullptr: never stored
        int comRow;
        int ftdiRow;
    };
    const Case cases[] = {
        {"never stored: COM1 for COM, nothing for FTDI", nullptr, 1, -1},
        {"exact", L"COM3", 0, -1},
        {"COM names keep their case", L"com3", -1, -1},
        {"a Linux device path", L"/dev/ttyUSB0", 2, -1},
        {"FTDI serial, other case", L"a5xk3rfs", -1, 0},
        {"FTDI serial, exact", L"b77", -1, 1},
        {"FTDI serial, upper case", L"B77", -1, 1},
        {"unknown", L"COM9", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored) {
            // Both keys get the same text, so each case also shows how the other panel treats a
            // foreign name: "COM3" gives row 0 for COM and -1 for FTDI.
            ports.text(portkey::ComName).setValue(c.stored);
            ports.text(portkey::FtdiSerial).setValue(c.stored);
        } else {
            // The cases share one store, so the keys are removed outright; the case then holds
            // wherever it stands in the table.
            settings.remove(portkey::ComName);
            settings.remove(portkey::FtdiSerial);
        }
        auto* serial = makePanel<txcore::SerialSettingsPanel>();
        load(serial);
        // Without this check an expected row of -1 could also mean that the list was empty.
        ASSERT_EQ(serial->visiblePorts().count(), 3);
        EXPECT_EQ(currentRow(serial->portList()), c.comRow);
        auto* ftdi = makePanel<txcore::FtdiSettingsPanel>();
        load(ftdi);
        ASSERT_EQ(ftdi->visiblePorts().count(), 2);
        EXPECT_EQ(currentRow(ftdi->portList()), c.ftdiRow);
        // Every case needs new panels, because a panel remembers its chosen port and prefers it to
        // the stored name.
        serial->Destroy();
        ftdi->Destroy();
    }
}

TEST_F(SerialFtdiPanels, SerialPanelLoadsEditsAndSaves)
{
    devices->com = {{L"COM1", L""}, {L"COM4", L"Prolific"}};
    auto* panel = makePanel<txcore::SerialSettingsPanel>();
    int changes = 0;
    // Connected before the first load, so that a signal sent by loading itself would be counted.
    // Loading must not look like an edit.
    panel->changed.connect([&] { ++changes; });

    // "port/com/baud" never stored shows "0".
    load(panel);
    EXPECT_EQ(panel->baudList()->text(), korr::String(L"0"));
    EXPECT_EQ(panel->baudRate(), 0);
    EXPECT_EQ(changes, 0);

    ports.integer(portkey::ComBaud).setValue(57600);
    load(panel);
    EXPECT_EQ(panel->baudList()->text(), korr::String(L"57600"));
    // The name is still not stored, so the panel falls back to COM1.
    EXPECT_EQ(currentRow(panel->portList()), 0);
    EXPECT_EQ(changes, 0);

    pick(panel->portList(), 1);
    EXPECT_EQ(changes, 1);
    // Typed into the field.
    panel->baudList()->GetTextCtrl()->SetValue("19200");
    EXPECT_GT(changes, 1);
    panel->saveSettings();
    EXPECT_EQ(ports.selectedType().value(), korr::PortCOM);
    // The display name joins device and description, while the COM key below keeps the bare
    // "COM4", the form that a later load matches exactly.
    EXPECT_EQ(ports.selectedName().value(), korr::String(L"COM4 (Prolific)"));
    EXPECT_EQ(ports.text(portkey::ComName).value(), korr::String(L"COM4"));
    EXPECT_EQ(ports.integer(portkey::ComBaud).value(), 19200);

    // Typed text that is no number saves 0.
    struct Typed
    {
        const wchar_t* text;
        std::int64_t saved;
    };
    // The whole text must be a decimal number: "96OO" ends in letters and gives 0, not 96.
    // Surrounding blanks and a single plus sign are accepted. A number too large for 64 bits gives
    // 0 and is not cut to a maximum.
    for (const Typed& t : {Typed{L"fast", 0}, Typed{L"", 0}, Typed{L"96OO", 0},
                           Typed{L" 4800 ", 4800}, Typed{L"0x100", 0},
                           Typed{L"99999999999999999999", 0}, Typed{L"+-5", 0},
                           Typed{L"+38400", 38400}, Typed{L"+", 0}}) {
        panel->baudList()->setText(t.text);
        panel->saveSettings();
        EXPECT_EQ(ports.integer(portkey::ComBaud).value(), t.saved) << korr::String(t.text);
    }

    // Saved to the store's file and read back by a new store.
    settings.save();
    korr::Settings reread{korr::String::fromUtf8((dir / "user_settings.xml").string())};
    txcore::PortSettings again{reread};
    EXPECT_EQ(again.text(portkey::ComName).value(), korr::String(L"COM4"));
    EXPECT_EQ(again.selectedType().value(), korr::PortCOM);
}

TEST_F(SerialFtdiPanels, TheUsersChoiceWinsOverTheStoredPortAcrossRefreshes)
{
    devices->com = {{L"COM1", L""}, {L"COM2", L""}};
    ports.text(portkey::ComName).setValue(L"COM1");
    auto* panel = makePanel<txcore::SerialSettingsPanel>();
    load(panel);
    EXPECT_EQ(currentRow(panel->portList()), 0);
    pick(panel->portList(), 1);

    // The ports come in another order: the chosen one stays chosen.
    {
        // The lock has its own scope because the search takes the same mutex. Holding it while
        // load pumps events would keep the panel busy until the wait fails.
        std::lock_guard lock(devices->mutex);
        devices->com = {{L"COM2", L""}, {L"COM5", L""}, {L"COM1", L""}};
    }
    load(panel);
    // Row 0 is right only if the panel follows the chosen name: keeping the row number would give
    // 1 (COM5), and the stored COM1 is now row 2.
    EXPECT_EQ(currentRow(panel->portList()), 0);
    EXPECT_EQ(panel->portList()->text(), korr::String(L"COM2"));

    // Unplugged: nothing selected; saving stores empty names.
    {
        std::lock_guard lock(devices->mutex);
        devices->com = {{L"COM1", L""}};
    }
    load(panel);
    // COM1 is both stored and plugged in, yet it isn't selected: the panel doesn't replace a
    // missing choice with the stored port.
    EXPECT_EQ(currentRow(panel->portList()), -1);
    panel->saveSettings();
    EXPECT_EQ(ports.text(portkey::ComName).value(), korr::String());
    EXPECT_EQ(ports.selectedName().value(), korr::String());
}

TEST_F(SerialFtdiPanels, ARowsRebuildKeepsTheSelectedPort)
{
    auto* panel = makePanel<txcore::SerialSettingsPanel>();
    // Starts a search by hand and then adds ports directly, so that the rows change while a
    // selection exists. The search itself finds nothing, as the device list is empty.
    panel->startEnumeration({});
    panel->addPort(new txcore::PortInfoCOM(L"COM7", L""));
    pick(panel->portList(), 0);
    panel->addPort(new txcore::PortInfoCOM(L"COM2", L""));
    EXPECT_EQ(panel->portList()->text(), korr::String(L"COM7"));
    // Lets the search end here, so none is still running when the fixture is torn down.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->isBusy(); }));
}

TEST_F(SerialFtdiPanels, FtdiPanelListsNoPellmarCanInterfaceAndSaves)
{
    // The first and third entries share a maker's name, but only the first is hidden. The maker
    // alone is therefore not enough to drop a device.
    devices->ftdi = {{L"Pellmar USB CAN", "PM01", 0, 1},
                     {L"FT232R USB UART", "A5XK3RFS", 1, 2},
                     {L"Pellmar Cable", "PM02", 2, 3}};
    ports.text(portkey::FtdiSerial).setValue(L"a5xk3rfs");
    ports.integer(portkey::FtdiBaud).setValue(115200);
    auto* panel = makePanel<txcore::FtdiSettingsPanel>();
    EXPECT_EQ(panel->baudList()->text(), korr::String(L"115200"));
    int changes = 0;
    panel->changed.connect([&] { ++changes; });
    load(panel);
    // Also when a search hands it over directly.
    panel->addPort(new txcore::PortInfoFTDI(L"Pellmar CAN", L"PM03"));
    // A port of another kind is dropped too. The cast in the loop below relies on that, since it
    // treats every visible port as an FTDI one.
    panel->addPort(new txcore::PortInfoCOM(L"COM1", L""));
    std::vector<korr::String> serials;
    for (const auto& port : panel->visiblePorts().items())
        serials.push_back(static_cast<const txcore::PortInfoFTDI&>(*port).serial);
    EXPECT_EQ(serials, (std::vector<korr::String>{L"A5XK3RFS", L"PM02"}));
    // The hidden device takes up no row, so the second device of the source is row 0.
    EXPECT_EQ(currentRow(panel->portList()), 0);
    EXPECT_EQ(changes, 0);

    pick(panel->portList(), 1);
    EXPECT_EQ(changes, 1);
    panel->baudList()->setText(L"9600");
    panel->saveSettings();
    EXPECT_EQ(ports.selectedType().value(), korr::PortFTDI);
    EXPECT_EQ(ports.selectedName().value(), korr::String(L"Pellmar Cable (PM02)"));
    EXPECT_EQ(ports.text(portkey::FtdiSerial).value(), korr::String(L"PM02"));
    EXPECT_EQ(ports.integer(portkey::FtdiBaud).value(), 9600);

    // Row -1 yields an invalid index, which clears the selection. Saving then overwrites the
    // stored serial with an empty text.
    pick(panel->portList(), -1);
    panel->baudList()->setText(L"x");
    panel->saveSettings();
    EXPECT_EQ(ports.text(portkey::FtdiSerial).value(), korr::String());
    EXPECT_EQ(ports.integer(portkey::FtdiBaud).value(), 0);
}

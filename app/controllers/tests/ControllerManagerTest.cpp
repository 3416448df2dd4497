/*
 * Tests the controller manager against a session with one linked parameter. Events emitted by fake
 * devices go through the manager's links and change the parameter's raw value; changes of that
 * value come back as feedback the fakes record. Other tests follow links through unlinking, error
 * notifications and the XML files kept per definition and version. The last test swaps the fakes
 * for the program's own device kinds over fake MIDI ports, so that the whole path from message to
 * value and back is run.
 */
#include "app/controllers/ControllerManager.h"

#include "app/controllers/testsupport/FakeControllerDevice.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/VdfObjectId.h"
#include "gui/windows/Notification.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace sessiontest {
namespace {

using txcore::ControllerDeviceName;
using txcore::ControllerDeviceType;
using txcore::ControllerEvent;
using txcore::ControllerScale;
using txcore::ControllerSignalID;
using txcore::ControllerSignalType;
using txcore::ControllerTarget;
using txcore::test::FakeControllerDevice;

constexpr std::int32_t kParameter = std::int32_t(vellora::VdfObjectId::Parameter);

// Takes the index before the channel, unlike ControllerSignalID, so that the channel can be left
// out and be 0.
ControllerSignalID signal(ControllerSignalType type, std::uint16_t index, std::uint8_t channel = 0)
{
    return {type, channel, index};
}

// A manager over the session, whose pot boxes and MIDI devices are fakes the
// test keeps; the link files go to the test's folder.
class ControllerManagerTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        level = vdf->createParameter();
        level->setName(korr::String("level"));
        // A signed 16-bit value, so writes through a link are held at 32767 at the top.
        level->setRawType(vellora::VarType::Int16);
        level->setAddress(kCalStart + 0x20, 2);
        session = makeSession();
        manager.setBaseFolder(korr::testing::pathText(dir.path() / "controllers"));
        for (ControllerDeviceType type :
             {ControllerDeviceType::KorrPotBox, ControllerDeviceType::Midi}) {
            // A device kind is a pair of functions: one makes a device for a name, the other lists
            // the attached ones. Both read the fixture's members when called, so a test can change
            // refused and attached after the set-up.
            manager.setDeviceKind(type, {[this](const ControllerDeviceName& name)
                                             -> std::shared_ptr<txcore::ControllerDevice> {
                                             txcore::ControllerDeviceInfo info =
                                                 name.type == ControllerDeviceType::Midi
                                                     ? txcore::test::midiInfo("", "")
                                                     : txcore::test::potBoxInfo("");
                                             info.name = name;
                                             auto device = std::make_shared<FakeControllerDevice>(
                                                 info, !refused.count(name.uniqueId.toStdString()));
                                             // This keeps every fake alive; a test of a device's
                                             // lifetime has to clear the list first.
                                             made.push_back(device);
                                             return device;
                                         },
                                         [this] { return attached; }});
        }
        // The session comes last, when the folder and the fake kinds are in place, so that
        // whatever the manager reads or opens for it stays within the test.
        manager.setSession(session.get());
    }
    void TearDown() override
    {
        // The manager lets go of the session before the base class takes its own set-up down.
        manager.setSession(nullptr);
        manager.shutdown();
        auto& notifications = korr::gui::wx::NotificationController::instance();
        // The notification controller is shared by the whole process, so what a test leaves there
        // would disturb the counts of the next. The loop runs over a copy because remove() changes
        // the list.
        for (const auto& n : std::vector(notifications.notifications()))
            notifications.remove(n);
        SessionTest::TearDown();
    }

    // Opens a device whose display name and unique ID are the same text; null when the fake
    // refuses to open. The cast holds only while the fixture's own factories are installed.
    std::shared_ptr<FakeControllerDevice>
    open(const char* id, ControllerDeviceType type = ControllerDeviceType::KorrPotBox)
    {
        return std::static_pointer_cast<FakeControllerDevice>(
            manager.openDevice({korr::String(id), type, korr::String(id)}));
    }
    ControllerTarget levelTarget() { return ControllerTarget(korr::String("level"), kParameter); }
    double levelRaw() { return level->readRaw(vellora::SiteIndex(), ecu).toDouble(); }
    void setLevel(std::int32_t value)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(level->writeRaw(vellora::Var::ofInt32(value), vellora::SiteIndex(), 2, ecu));
    }
    std::size_t notificationCount()
    {
        return korr::gui::wx::NotificationController::instance().notifications().size();
    }
    std::string fileText(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Where the fixture definition's link files go; the file inside is named after its version,
    // here 1.00.xml.
    std::filesystem::path folder() { return dir.path() / "controllers" / "SESSTEST"; }

    txcore::ControllerManager manager;
    vellora::Parameter* level = nullptr;
    std::vector<std::shared_ptr<FakeControllerDevice>> made;
    // Unique IDs whose fakes fail to open.
    std::set<std::string> refused;
    // What both fake kinds list as present.
    std::vector<ControllerDeviceName> attached;
};

TEST_F(ControllerManagerTest, ReportsThroughTheSessionItFollows)
{
    manager.report(korr::String("Failed to open controller: Pot Box"));
    manager.reportArchiveMessage(korr::String("Unknown element \"x\""));
    // A reference to the live list, so the later size check sees anything added after the session
    // is dropped.
    const auto& messages = mediator->statusMessages().messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Failed to open controller: Pot Box");
    EXPECT_EQ(messages[1].text, "Unknown element \"x\"");
    // Without a session a report is dropped quietly and does not fail.
    manager.setSession(nullptr);
    manager.report(korr::String("no session: nobody hears this"));
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(&txcore::ControllerManager::instance(), &txcore::ControllerManager::instance());
}

// Encoder turns are added to the raw value and control positions are scaled into it. Fractions are
// cut towards zero and results are held to the parameter's type.
TEST_F(ControllerManagerTest, EventsChangeTheRawValueByTheScale)
{
    const auto box = open("ZSB1");
    ASSERT_TRUE(box && box->isOpen());
    const auto midi = open("nano", ControllerDeviceType::Midi);
    struct Case
    {
        const char* what;
        ControllerSignalID id;
        ControllerScale scale;
        ControllerEvent event;
        std::int32_t before, after;
    };
    const auto step = [](int delta) {
        ControllerEvent e;
        e.id = signal(ControllerSignalType::Encoder, 1);
        e.delta = delta;
        return e;
    };
    const auto cc = [](std::uint64_t value) {
        ControllerEvent e;
        e.id = signal(ControllerSignalType::CC, 7, 2);
        e.value = vellora::Var(value, vellora::VarType::UInt8);
        // The reference is the control's middle; it counts only when the link's scale is centred
        // on zero.
        e.reference = vellora::Var(64, vellora::VarType::UInt8);
        return e;
    };
    const ControllerSignalID encoder = signal(ControllerSignalType::Encoder, 1);
    const ControllerSignalID control = signal(ControllerSignalType::CC, 7, 2);
    // The encoder rows start at 10 to show the adding. 3 x 0.5 is 1.5, cut to 1, giving 11; 3 x
    // 2.5 is 7.5, giving 17; -0.3 is cut to 0, where rounding down would give 9. A centred control
    // at 100 gives 36 x 2 = 72. 65535 x 65535 does not fit 32 bits either, yet must end at 32767
    // without wrapping.
    const Case cases[] = {
        {"3 x 0.5", encoder, {0.5, false}, step(3), 10, 11},
        {"3 x 2.5", encoder, {2.5, false}, step(3), 10, 17},
        {"-1 x 0.3", encoder, {0.3, false}, step(-1), 10, 10},
        {"held to the type", encoder, {65535.0, false}, step(65535), 10, 32767},
        {"100 - 64 centred x 2", control, {2.0, true}, cc(100), 0, 72},
        {"100 x 2", control, {2.0, false}, cc(100), 0, 200},
        {"100 x 65535 held", control, {65535.0, false}, cc(100), 0, 32767},
    };
    for (const Case& c : cases) {
        const auto device = c.id.type == ControllerSignalType::CC ? midi : box;
        // Linking the same signal again replaces its scale, so each row runs with its own.
        manager.link(device, c.id, {}, levelTarget(), c.scale);
        setLevel(c.before);
        ControllerEvent event = c.event;
        device->emit(event);
        EXPECT_EQ(levelRaw(), c.after) << c.what;
    }
    // Events of controls without links, and of another device, change nothing.
    setLevel(5);
    // The local pointers keep both fakes alive after their last link is gone, so they can still
    // emit.
    manager.unlinkSignal(box, encoder);
    manager.unlinkSignal(midi, control);
    box->emit(step(1));
    ControllerEvent other = step(1);
    other.id.index = 3;
    box->emit(other);
    // The encoder event comes from the MIDI fake, which shows that a signal is looked up together
    // with its device.
    midi->emit(step(1));
    EXPECT_EQ(levelRaw(), 5);
}

// An encoder's own button is the EncoderButton with the same index. Linking the encoder drops an
// older link of that button, even when the new link names another button.
TEST_F(ControllerManagerTest, AnEncodersOwnButtonGoesWithItsNewLink)
{
    const auto box = open("ZSB1");
    const ControllerSignalID encoder2 = signal(ControllerSignalType::Encoder, 2);
    const ControllerSignalID own2 = signal(ControllerSignalType::EncoderButton, 2);
    const ControllerSignalID button0 = signal(ControllerSignalType::Button, 0);
    const ControllerTarget trim(korr::String("trim"), kParameter);
    // An empty first signal links the button alone.
    manager.link(box, {}, own2, trim, {});
    ASSERT_TRUE(manager.findLink(box->name().name, own2));

    std::vector<std::string> removed;
    manager.linkRemoved.connect(
        [&](const auto&, const ControllerSignalID& id, const ControllerTarget& target) {
            removed.push_back(txcore::controllerSignalTypeName(id.type).toStdString() + " " +
                              std::to_string(id.index) + " " + target.name.toStdString());
        });
    // The new link uses button 0, yet the old link of EncoderButton 2 has to go, and linkRemoved
    // has to name its former target exactly once.
    manager.link(box, encoder2, button0, levelTarget(), {});
    EXPECT_FALSE(manager.findLink(box->name().name, own2));
    EXPECT_EQ(removed, std::vector<std::string>{"EncoderButton 2 trim"});
    ControllerTarget found;
    ASSERT_TRUE(manager.findLink(box->name().name, button0, &found));
    EXPECT_EQ(found.name, korr::String("level"));

    // With its own button as the button signal, the old link of that
    // control is replaced by the new one.
    removed.clear();
    manager.link(box, {}, own2, trim, {});
    manager.link(box, encoder2, own2, levelTarget(), {});
    ASSERT_TRUE(manager.findLink(box->name().name, own2, &found));
    EXPECT_EQ(found.name, korr::String("level"));
    // Encoder 2 and its button both point to level now; a target is listed once however many
    // signals lead to it.
    EXPECT_EQ(manager.linkedTargets().size(), 1u) << "trim has no link left";
}

// The manager shares ownership of a device for as long as a link needs it. The test watches
// through a weak pointer, so that it does not keep the device alive itself.
TEST_F(ControllerManagerTest, TheLastLinkFreesTheDevice)
{
    std::weak_ptr<FakeControllerDevice> box = open("ZSB1");
    const ControllerSignalID encoder = signal(ControllerSignalType::Encoder, 0);
    const ControllerSignalID button = signal(ControllerSignalType::EncoderButton, 0);
    // One call makes two links, one for the turn and one for the button, and each has to be
    // removed.
    manager.link(box.lock(), encoder, button, levelTarget(), {});
    // Drops the fixture's own reference; from here on only the manager holds the device.
    made.clear();
    EXPECT_FALSE(box.expired());
    manager.unlinkSignal(box.lock(), encoder);
    EXPECT_FALSE(box.expired());
    manager.unlinkSignal(box.lock(), button);
    EXPECT_TRUE(box.expired()) << "nothing holds it";
    EXPECT_TRUE(manager.hasNoLinks());
    EXPECT_TRUE(manager.linkedTargets().empty());
}

TEST_F(ControllerManagerTest, TheLinkedListFollowsTheTargets)
{
    const auto box = open("ZSB1");
    std::uint16_t encoder = 0;
    // The targets are linked out of alphabetical order, so the sorted rows below cannot come from
    // the order of linking.
    for (const char* name : {"trim", "level", "boost"})
        manager.link(box, signal(ControllerSignalType::Encoder, encoder++), {},
                     ControllerTarget(korr::String(name), kParameter), {});
    std::vector<std::string> rows;
    for (const auto& target : manager.linkedTargets())
        rows.push_back(target.name.toStdString());
    EXPECT_EQ(rows, (std::vector<std::string>{"boost", "level", "trim"}));
    // A target built anew with the same name and kind is enough to find the links.
    manager.unlinkTarget(ControllerTarget(korr::String("level"), kParameter));
    ASSERT_EQ(manager.linkedTargets().size(), 2u);
    // With level gone the rows are boost and trim, so trim has moved up to row 1.
    EXPECT_EQ(manager.linkedTargets()[1].name, korr::String("trim"));

    const auto& columns = txcore::LinkedControllersModelTraits::columns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].title, korr::String("Name"));
    EXPECT_EQ(columns[1].text(manager.linkedTargets()[0]), vellora::objectKindName(kParameter));
}

TEST_F(ControllerManagerTest, AChangedValueIsSentBackToTheLinkedControl)
{
    const auto midi = open("nano", ControllerDeviceType::Midi);
    const ControllerSignalID control = signal(ControllerSignalType::CC, 7);
    manager.link(midi, control, {}, levelTarget(), {});
    ASSERT_FALSE(midi->feedback().empty()) << "feedback at once";
    // Clears the value sent on linking, so that what is recorded next can only come from the
    // change.
    midi->clearFeedback();
    setLevel(100);
    // The change reaches the manager through the event loop, so nothing is sent back until it has
    // run.
    korr::testing::pumpEvents();
    ASSERT_FALSE(midi->feedback().empty());
    EXPECT_EQ(midi->feedback().back().first, control);
    midi->clearFeedback();
    // Memory of no link sends nothing.
    manager.onCalibrationChanged({{kCalStart + 0x40, 4, 0}});
    EXPECT_TRUE(midi->feedback().empty());
}

TEST_F(ControllerManagerTest, OnlyThePotBoxAndJogWheelArrivalsChangeTheConfiguration)
{
    int changes = 0;
    manager.configurationChanged.connect([&] { ++changes; });
    // Each known vendor and product pair stands beside one with the same vendor and the next
    // product number, so a match on the vendor alone would fail the test.
    const struct
    {
        std::uint16_t vendor, product;
        int changes;
    } cases[] = {{0x0B33, 0x0020, 1}, {0x0B33, 0x0021, 0}, {7006, 0x0006, 1}, {7006, 0x0007, 0}};
    for (const auto& c : cases) {
        changes = 0;
        manager.onUsbDeviceChange(c.vendor, c.product);
        EXPECT_EQ(changes, c.changes) << c.vendor << ":" << c.product;
    }
}

// A device that does not open: one notification at a time; "Retry" tries
// again, "Unlink" removes its links and saves.
TEST_F(ControllerManagerTest, AMissingDevicesNotificationRetriesAndUnlinks)
{
    const auto box = open("ZSB1");
    // A link of a device that did open, to show later that unlinking the missing one leaves it
    // alone.
    manager.link(box, signal(ControllerSignalType::Encoder, 0), {}, levelTarget(), {});
    refused.insert("gone");
    const std::size_t before = notificationCount();
    EXPECT_EQ(open("gone"), nullptr);
    ASSERT_EQ(notificationCount(), before + 1);
    const auto shown = manager.errorNotification();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->buttons.size(), 2u);
    EXPECT_EQ(shown->buttons[0].label, korr::String("Unlink"));
    EXPECT_EQ(shown->buttons[1].label, korr::String("Retry"));
    EXPECT_NE(shown->message.toStdString().find("Failed to open controller: gone"),
              std::string::npos);
    EXPECT_NE(shown->message.toStdString().find("<i>Unique ID: gone</i>"), std::string::npos);

    // A second failure while the notification is still up must not add another.
    EXPECT_EQ(open("gone"), nullptr);
    EXPECT_EQ(notificationCount(), before + 1) << "one at a time";
    // Retry opens the device again; it is still refused, and this failure does raise a new
    // notification. From here on shown is the older of the two.
    shown->buttons[1].action();
    EXPECT_EQ(notificationCount(), before + 2) << "the retry failed again";

    refused.clear();
    // The button is taken from the current notification, and the device now opens.
    manager.errorNotification()->buttons[1].action();
    // A held device is found by its kind and unique ID; the display name may be empty.
    EXPECT_NE(manager.heldDevice({{}, ControllerDeviceType::KorrPotBox, korr::String("gone")}),
              nullptr);

    // The older notification's Unlink still acts on the device it was raised for, so the box keeps
    // its link.
    shown->buttons[0].action();
    EXPECT_FALSE(manager.hasNoLinks()) << "only the device unlinked goes";
    manager.errorNotification();
    manager.unlinkDevice(box->name().name);
    EXPECT_TRUE(manager.hasNoLinks());
    EXPECT_TRUE(std::filesystem::exists(folder() / "1.00.xml")) << "unlinking saves";
}

// ---- Link files ----

TEST_F(ControllerManagerTest, LinksAreSavedAndReadBackPerDefinitionAndVersion)
{
    const auto box = open("ZSB1");
    // The display name differs from the unique ID here, so both have to be written. The box's name
    // equals its ID, and its element is expected without a name attribute.
    const auto midi = manager.openDevice(
        {korr::String("X-TOUCH"), ControllerDeviceType::Midi, korr::String("port 2")});
    manager.link(box, signal(ControllerSignalType::Encoder, 1),
                 signal(ControllerSignalType::EncoderButton, 1), levelTarget(), {0.5, true});
    manager.link(midi, signal(ControllerSignalType::CC, 7, 3), {},
                 ControllerTarget(korr::String("trim"), kParameter), {2.0, false});
    manager.saveConfiguration();
    const std::string text = fileText(folder() / "1.00.xml");
    // The parts are searched for one by one, so the order of the devices and links in the file
    // does not matter. A parameter target is written with the type word Channel.
    for (const char* part :
         {"<ctrl>", "<cm>", "<device type=\"KorrPotBox\" dev=\"ZSB1\">",
          "<device type=\"Midi\" dev=\"port 2\" name=\"X-TOUCH\">",
          "<link type=\"CC\" index=\"7\" channel=\"3\">", "<object name=\"trim\" type=\"Channel\"",
          "multiplier=\"0.5\"", "zero_center=\"1\"", "<link type=\"EncoderButton\" index=\"1\""})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    // Read back: the attached device's display name wins; the box does not
    // open now but keeps its entry and links, and the next save keeps them.
    attached = {
        {korr::String("KORR Pot Box #1"), ControllerDeviceType::KorrPotBox, korr::String("ZSB1")}};
    refused.insert("ZSB1");
    int changed = 0;
    manager.configurationChanged.connect([&] { ++changed; });
    manager.loadConfiguration();
    // Loading two devices with several links is announced once, not once per device.
    EXPECT_EQ(changed, 1);
    const ControllerDeviceName boxName{{}, ControllerDeviceType::KorrPotBox, korr::String("ZSB1")};
    // No open device is held for the box, although the test's own pointer to the earlier fake is
    // still alive.
    EXPECT_EQ(manager.heldDevice(boxName), nullptr);
    ControllerTarget target;
    ControllerScale scale;
    ASSERT_TRUE(
        manager.findLink(boxName, signal(ControllerSignalType::Encoder, 1), &target, &scale));
    EXPECT_EQ(target.name, korr::String("level"));
    // The file holds only the target's name and type; it counts as valid once that name is found
    // in the definition.
    EXPECT_TRUE(target.isValid()) << "resolved against the definition";
    EXPECT_EQ(scale, (ControllerScale{0.5, true}));
    EXPECT_EQ(manager.deviceNames().front().name, korr::String("KORR Pot Box #1"));
    // Saving now must write the entry that was read, since there is no open device to take it
    // from.
    manager.saveConfiguration();
    EXPECT_NE(fileText(folder() / "1.00.xml").find("dev=\"ZSB1\""), std::string::npos)
        << "the unplugged box keeps its links";
}

TEST_F(ControllerManagerTest, WithoutLinksOnlyAnExistingFileIsRewritten)
{
    // Saving without links creates neither the file nor its folder.
    manager.saveConfiguration();
    EXPECT_FALSE(std::filesystem::exists(folder())) << "no links, no file";
    const auto box = open("ZSB1");
    manager.link(box, signal(ControllerSignalType::Encoder, 1), {}, levelTarget(), {});
    manager.saveConfiguration();
    manager.unlinkSignal(box, signal(ControllerSignalType::Encoder, 1));
    // With a file already there, saving has to write the empty list; if it left the file alone,
    // the removed link would come back with the next loading.
    manager.saveConfiguration();
    const std::string text = fileText(folder() / "1.00.xml");
    // Either way of writing an empty element will do.
    EXPECT_TRUE(text.find("<cm/>") != std::string::npos ||
                text.find("<cm></cm>") != std::string::npos)
        << text;
}

TEST_F(ControllerManagerTest, AnotherVersionsFileIsReadAndSavedUnderThisVersion)
{
    std::filesystem::create_directories(folder());
    // Writes one box link to the given object, and a device of an unknown kind after it. The
    // temporary stream closes at the end of the statement, so the file is complete before it is
    // read.
    const auto write = [&](const char* file, const char* object) {
        std::ofstream(folder() / file)
            << "<ctrl><cm><device type=\"KorrPotBox\" dev=\"ZSB1\"><link type=\"Encoder\" "
               "index=\"0\" channel=\"0\"><object name=\""
            << object
            << "\" type=\"Parameter\"/><scale multiplier=\"1\" "
               "zero_center=\"0\"/></link></device>"
               "<device type=\"Joystick\" dev=\"j\"><link type=\"Button\" index=\"0\" "
               "channel=\"0\"/></device></cm></ctrl>";
    };
    // The two files name different targets, which shows the one that was read. The definition's
    // version is 1.00, so 1_50 is the nearest not below it and 0_9 is passed over.
    write("0_9.xml", "trim");
    write("1_50.xml", "level");
    manager.loadConfiguration();
    ControllerTarget target;
    ASSERT_TRUE(manager.findLink({{}, ControllerDeviceType::KorrPotBox, korr::String("ZSB1")},
                                 signal(ControllerSignalType::Encoder, 0), &target));
    EXPECT_EQ(target.name, korr::String("level"));
    EXPECT_EQ(manager.deviceCount(), 1u) << "the unknown kind is skipped";
    // Loading alone has written the links under the definition's own version.
    EXPECT_TRUE(std::filesystem::exists(folder() / "1.00.xml"));

    // A file that is not XML: the notification, the links so far stay.
    std::ofstream(folder() / "1.00.xml") << "<ctrl><cm";
    manager.loadConfiguration();
    ASSERT_TRUE(manager.errorNotification());
    EXPECT_NE(manager.errorNotification()->message.toStdString().find(
                  "An error occurred whilst loading controllers:"),
              std::string::npos);
}

TEST_F(ControllerManagerTest, TheDefinitionsNameCannotLeaveTheFolder)
{
    vdf->setName(korr::String("  ../../evil/x  "));
    const std::filesystem::path path(manager.configurationPath().toStdWString());
    // The outer spaces are gone and each slash has become an underscore, which leaves one folder
    // directly below the base.
    EXPECT_EQ(path.parent_path(), dir.path() / "controllers" / ".._.._evil_x");
    vdf->setName(korr::String(".."));
    // A name of two dots gives no folder of its own, so the file goes into the base folder itself.
    EXPECT_EQ(std::filesystem::path(manager.configurationPath().toStdWString()).parent_path(),
              dir.path() / "controllers");
}

// Writing a layout stores the links in a controllers element. Reading one back must not touch the
// links the manager has.
TEST_F(ControllerManagerTest, TheLayoutsCopyIsWrittenAndNeverRead)
{
    const auto box = open("ZSB1");
    manager.link(box, signal(ControllerSignalType::Encoder, 1), {}, levelTarget(), {});
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The block ends the template element before the text is taken, so that its end tag is
        // written.
        korr::ArchiveElement root(L"template", out);
        txcore::serializeControllers(out, manager);
    }
    korr::String text;
    out.writeToString(text, false);
    const std::string written = text.toStdString();
    EXPECT_LT(written.find("<controllers>"), written.find("<device type=\"KorrPotBox\""))
        << written;

    // The controllers element read here is empty; if it were taken over, the manager would have no
    // links afterwards.
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(korr::String("<template><controllers/></template>"));
    korr::ArchiveElement root(L"template", in);
    txcore::serializeControllers(in, manager);
    EXPECT_FALSE(manager.hasNoLinks());
}

} // namespace
} // namespace sessiontest

#include "app/controllers/ControllerDevices.h"
#include "app/controllers/MidiController.h"
#include "app/controllers/testsupport/FakeMidiPorts.h"

namespace sessiontest {
namespace {

// A MIDI surface through the program's device kinds over ports of the
// test's own: a controller change writes the linked value, and the new
// value goes back to the surface.
TEST_F(ControllerManagerTest, AMidiControllerChangeWritesAndIsShownBack)
{
    auto owned = std::make_unique<txcore::test::FakeMidiPorts>();
    // The MIDI system takes ownership of the ports; the plain pointer stays usable while midi is
    // alive.
    txcore::test::FakeMidiPorts* ports = owned.get();
    // The number returned is the input port; the device's output port is the next one, hence input
    // + 1 below.
    const int input = ports->addDevice("nanoKONTROL2");
    auto midi = std::make_shared<txcore::MidiSystem>(std::move(owned));
    // Replaces the fixture's fake kinds. The device opened below is a real MidiController, so it
    // goes through the manager and not through the fixture's open(), whose cast expects a fake.
    txcore::installControllerDeviceKinds(manager, midi);
    const auto names = manager.attachedDevices();
    // The list covers all kinds of devices, so the MIDI one is searched for instead of taken by
    // position.
    const auto found = std::find_if(names.begin(), names.end(), [](const auto& name) {
        return name.type == ControllerDeviceType::Midi;
    });
    ASSERT_NE(found, names.end());
    const auto device = manager.openDevice(*found);
    ASSERT_TRUE(device && device->isOpen());
    manager.link(device, signal(ControllerSignalType::CC, 7), {}, levelTarget(), {});
    // Linking has already sent the current value, so the port is emptied to leave only the
    // feedback of the change.
    ports->port(input + 1).shortMessages.clear();
    // A Control Change on the first channel for controller 7 with value 100, packed as 0x6407B0.
    ports->queue(input, txcore::midiMessage(0xB0, 7, 100));
    // Polled by hand: one call drains the waiting message, decodes it and lets the manager write
    // the value.
    midi->poll();
    EXPECT_EQ(levelRaw(), 100);
    korr::testing::pumpEvents();
    ASSERT_FALSE(ports->port(input + 1).shortMessages.empty()) << "feedback to the surface";
    // The mask keeps the status byte 0xB0 and the controller number 7, packed as 0x07B0, and
    // leaves out the value byte.
    EXPECT_EQ(ports->port(input + 1).shortMessages.back() & 0xFFFF, 0x07B0u);
    // The manager shuts down while the ports and the device still exist; TearDown's own shutdown
    // comes after these locals are gone.
    manager.shutdown();
}

} // namespace
} // namespace sessiontest

#include "app/controllers/ControllerManager.h"

#include "app/session/testsupport/SessionFixture.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/VdfObjectId.h"
#include "gui/windows/Notification.h"

#include <gtest/gtest.h>

#include <string>

namespace sessiontest {
namespace {

using ControllerManagerTest = SessionTest;

TEST_F(ControllerManagerTest, ReportsThroughTheSessionItFollows)
{
    txcore::ControllerManager manager;
    manager.report(korr::String("no session: nobody hears this"));
    session = makeSession();
    manager.setSession(session.get());
    EXPECT_EQ(manager.session(), session.get());
    manager.report(korr::String("Failed to open controller: Pot Box"));
    const auto& messages = mediator->statusMessages().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back().text, "Failed to open controller: Pot Box");
    EXPECT_EQ(frame.popUps, 1);

    session.reset();
    EXPECT_EQ(manager.session(), nullptr);
    manager.setSession(nullptr);
    manager.shutdown();
    EXPECT_TRUE(manager.hasNoLinks());
}

TEST_F(ControllerManagerTest, KeepsTheLayoutsControllers)
{
    txcore::ControllerManager manager;
    auto load = [&](const std::string& xml) {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(korr::String::fromUtf8(xml));
        korr::ArchiveElement root(L"template", archive);
        txcore::serializeControllers(archive, manager);
    };
    auto save = [&] {
        korr::ArchiveXml archive(korr::ArchiveWrite);
        {
            korr::ArchiveElement root(L"template", archive);
            txcore::serializeControllers(archive, manager);
        }
        korr::String text;
        archive.writeToString(text, false);
        return text.toStdString();
    };
    EXPECT_NE(save().find("<controllers/>"), std::string::npos);
    load("<template><controllers version=\"1\"><device type=\"MIDI\" id=\"nano\"><link cc=\"7\" "
         "target=\"trim\"/></device></controllers></template>");
    load("<template/>"); // without the element the kept part stays
    const std::string written = save();
    for (const char* part : {"<controllers version=\"1\">", "<device type=\"MIDI\" id=\"nano\">",
                             "<link cc=\"7\" target=\"trim\"/>"})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
    EXPECT_EQ(&txcore::ControllerManager::instance(), &txcore::ControllerManager::instance());
}

TEST_F(ControllerManagerTest, TheLinkedListsColumnsShowNameAndKind)
{
    const auto& columns = txcore::LinkedControllersModelTraits::columns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].title, korr::String("Name"));
    EXPECT_EQ(columns[1].title, korr::String("Type"));
    const txcore::ControllerTarget targets[] = {
        {korr::String("fuel"), std::int32_t(vellora::VdfObjectId::Map)},
        {korr::String(), std::int32_t(vellora::VdfObjectId::Map)},
    };
    for (const auto& target : targets) {
        EXPECT_EQ(columns[0].text(target), target.name);
        EXPECT_EQ(columns[1].text(target), vellora::objectKindName(target.kind));
        EXPECT_FALSE(columns[1].text(target).empty());
    }
}

// The notification of a device that does not open: "Retry" while it is
// still missing shows it again; "Unlink" removes its links and saves.
TEST_F(ControllerManagerTest, AMissingDevicesNotificationRetriesAndUnlinks)
{
    auto& notifications = korr::gui::wx::NotificationController::instance();
    const std::size_t before = notifications.notifications().size();
    txcore::ControllerManager manager;
    const korr::String path = korr::testing::pathText(dir.path() / "controllers.xml");
    manager.setConfigurationPath(path);
    const txcore::ControllerDeviceName pots{korr::String("Pot Box"), {3, korr::String("pots-1")}};
    manager.addLink(pots, {korr::String("fuel"), 1});
    manager.addLink(pots, {korr::String("trim"), 8});
    std::vector<std::string> unlinked;
    manager.unlinked.connect(
        [&](const txcore::ControllerDeviceName::Key& key, const txcore::ControllerTarget& target) {
            unlinked.push_back(key.text.toStdString() + ":" + target.name.toStdString());
        });

    EXPECT_EQ(manager.createDevice(pots), nullptr) << "no opener: it fails";
    ASSERT_EQ(notifications.notifications().size(), before + 1);
    korr::gui::wx::NotificationPtr shown = notifications.notifications().back();
    ASSERT_EQ(shown->buttons.size(), 2u);
    EXPECT_EQ(shown->buttons[0].label, korr::String("Unlink"));
    EXPECT_EQ(shown->buttons[1].label, korr::String("Retry"));
    EXPECT_NE(shown->message.toStdString().find("Pot Box"), std::string::npos);

    shown->buttons[1].action();
    ASSERT_EQ(notifications.notifications().size(), before + 2) << "the notification again";
    EXPECT_EQ(notifications.notifications().back()->buttons.size(), 2u);

    shown->buttons[0].action();
    EXPECT_EQ(unlinked, (std::vector<std::string>{"pots-1:fuel", "pots-1:trim"}));
    EXPECT_TRUE(manager.hasNoLinks());
    EXPECT_TRUE(korr::pathExists(path)) << "the configuration was saved";

    // Unlinking a device without links only saves.
    std::filesystem::remove(path.toStdWString());
    manager.unlinkDevice(pots.key);
    EXPECT_EQ(unlinked.size(), 2u);
    EXPECT_TRUE(korr::pathExists(path));

    // A device that opens shows nothing.
    auto device = std::make_shared<txcore::ControllerDevice>();
    manager.setDeviceOpener([&](const txcore::ControllerDeviceName&) { return device; });
    const std::size_t shownCount = notifications.notifications().size();
    EXPECT_EQ(manager.createDevice(pots), device);
    EXPECT_EQ(notifications.notifications().size(), shownCount);
    for (const auto& n : std::vector(notifications.notifications()))
        notifications.remove(n);
}

// The archives' messages reach the status messages of a session with a
// mediator; a session without one drops them and opens no pane.
TEST_F(ControllerManagerTest, ArchiveMessagesGoToTheSessionsStatusMessages)
{
    txcore::ControllerManager manager;
    auto lone = std::make_shared<txcore::Session>(ecu, nullptr, 0, services);
    manager.setSession(lone.get());
    manager.reportArchiveMessage(korr::String("dropped"));
    EXPECT_TRUE(mediator->statusMessages().messages().empty());
    EXPECT_EQ(frame.popUps, 0);

    session = makeSession();
    manager.setSession(session.get());
    manager.reportArchiveMessage(korr::String("Unknown element \"x\""));
    const auto& messages = mediator->statusMessages().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back().text, "Unknown element \"x\"");
    EXPECT_EQ(messages.back().level, 2);
    EXPECT_EQ(frame.popUps, 1);
    manager.setSession(nullptr);
}

} // namespace
} // namespace sessiontest

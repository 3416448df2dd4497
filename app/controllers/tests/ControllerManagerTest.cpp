#include "app/controllers/ControllerManager.h"

#include "app/session/testsupport/SessionFixture.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"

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

} // namespace
} // namespace sessiontest

/*
 * Checks what the catalogue model keeps of a layout while it has no definition to build a tree
 * from. Text is read into a model, written out again and compared, so that user folders survive a
 * load and save in between. The switch for showing the user folder alone is stored with them as an
 * attribute of the views element. A last test sets a session and follows its calibration until it
 * goes.
 */
#include "app/view_catalogue/ViewItemModel.h"

#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <memory>

namespace txcore {
namespace {

class CalibrationSession : public IViewSession
{
public:
    vellora::ICalibration* calibration() override { return memory.get(); }
    korr::String definitionName() override { return korr::String(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }

    // Public, so that a test can drop the calibration while the session itself stays.
    std::unique_ptr<vellora::test::MemoryCalibration> memory =
        std::make_unique<vellora::test::MemoryCalibration>(0, 16);
};

// The session's part of a layout as the session writes it: the model inside
// "views" below a root.
korr::String write(ViewItemModel& model)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", archive);
        korr::ArchiveElement views(L"views", archive);
        model.serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

// Returns void because ASSERT_TRUE needs that. If views is missing, only this helper ends: the
// model stays unread and the test carries on.
void read(ViewItemModel& model, const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"template", archive);
    korr::ArchiveElement views(L"views", archive);
    ASSERT_TRUE(views.entered());
    model.serialize(archive);
}

// Holds both a user_ex and an older-style user element, plus an escaped ampersand, since all three
// have to come through a read and a write.
const char* const kLayout =
    "<template><views show_user_folder_only=\"1\">"
    "<user_ex name=\"User\" flags=\"8\"><item class=\"ViewItemFolder\" name=\"Mine\">"
    "<item class=\"ViewItemMetaObject\" name=\"Fuel &amp; Spark\"/></item></user_ex>"
    "<user><item class=\"ViewItemFolder\" name=\"Old\"/></user>"
    "</views></template>";

TEST(ViewItemModelTest, WritesBackTheViewsItRead)
{
    ViewItemModel model;
    std::vector<bool> switched;
    model.showUserFolderOnlyChanged.connect([&](bool on) { switched.push_back(on); });

    read(model, korr::String(kLayout));
    EXPECT_TRUE(model.showUserFolderOnly());
    // Exactly one notification, for the change from off to on.
    EXPECT_EQ(switched, std::vector<bool>{true});

    // The first output may be laid out differently from kLayout, so it is compared with a second
    // round and not with the input. The loop below checks that nothing got lost on the way.
    const korr::String once = write(model);
    ViewItemModel again;
    read(again, once);
    EXPECT_EQ(write(again), once); // stable through a second round
    EXPECT_TRUE(again.showUserFolderOnly());
    for (const char* part : {"show_user_folder_only=\"1\"", "<user_ex name=\"User\" flags=\"8\">",
                             "name=\"Fuel &amp; Spark\"", "<user>", "name=\"Old\""})
        EXPECT_NE(once.toStdString().find(part), std::string::npos) << part;
}

TEST(ViewItemModelTest, AReadReplacesWhatWasKeptAndAMissingSwitchIsOff)
{
    ViewItemModel model;
    read(model, korr::String(kLayout));
    // The second layout has neither folders nor the switch. The first one's content must not
    // remain, and the missing attribute counts as off.
    read(model, korr::String("<template><views/></template>"));
    EXPECT_FALSE(model.showUserFolderOnly());
    EXPECT_EQ(model.keptContent().toStdString().find("user_ex"), std::string::npos);
    EXPECT_EQ(write(model).toStdString().find("<user"), std::string::npos);
}

TEST(ViewItemModelTest, BeforeAnyReadWritesTheSwitchAlone)
{
    ViewItemModel model;
    // Set without any read before it, so there is no kept content and only the attribute is
    // written.
    model.setShowUserFolderOnly(true);
    const std::string text = write(model).toStdString();
    EXPECT_NE(text.find("show_user_folder_only=\"1\""), std::string::npos) << text;
    EXPECT_EQ(text.find("<user"), std::string::npos) << text;
}

TEST(ViewItemModelTest, FollowsTheSessionsCalibrationUntilItGoes)
{
    CalibrationSession session;
    ViewItemModel model;
    model.setSession(&session);
    EXPECT_EQ(model.session(), &session);
    EXPECT_EQ(model.calibrationInterface(), session.memory.get());
    // The session stays and only its calibration goes. The model must answer null from now on and
    // not hand out the old address.
    session.memory.reset();
    EXPECT_EQ(model.calibrationInterface(), nullptr);
    model.setSession(nullptr);
    EXPECT_EQ(model.session(), nullptr);
}

} // namespace
} // namespace txcore

#include "analysis/logs/SetupAclGroupModel.h"

#include "analysis/logs/ProtectedSession.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace lumo {
namespace {

using korr::CheckStateRole;
using korr::DisplayRole;
using korr::ModelIndex;
using korr::Variant;

// A protected setup store on disk, open for update: the groups "Engineers"
// (password "secret", granted "extract_setup"), "Fitters" (disabled) and
// "Everyone"; the Administrator group is the one the list adds.
class GroupEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::StfBuilder builder(28);
        test::StfItemBuilder acl = builder.root().child(TID_ACL);
        acl.set<std::uint16_t>(VID_ACL_RESERVED, 0).set<std::uint16_t>(VID_ACL_VERSION, 0);
        test::StfItemBuilder engineers = acl.child(TID_ACL_GROUP);
        engineers.utf8(VID_ACL_NAME, "Engineers")
            .utf8(VID_ACL_PASSWORD, makeSetupPasswordRecord("pepper", "secret"));
        engineers.child(TID_ACL_RIGHT)
            .utf8(VID_ACL_NAME, kRightExtractSetup)
            .set<std::uint8_t>(VID_ACL_FLAG, 1);
        acl.child(TID_ACL_GROUP).utf8(VID_ACL_NAME, "Fitters").set<std::uint8_t>(VID_ACL_FLAG, 0);
        acl.child(TID_ACL_GROUP).utf8(VID_ACL_NAME, kEveryoneGroup);
        ASSERT_TRUE(builder.save(path("plain.stf")));

        // Saved protected by the session itself, then opened from that file.
        ProtectedSession plain;
        ASSERT_EQ(plain.open(path("plain.stf"), StoreOpenMode::Update), ZP5_OK);
        StoreAccessOptions options;
        options.protectedStore = true;
        ASSERT_EQ(plain.saveAs(path("setup.stf"), options), ZP5_OK);
        reopen();
    }

    void TearDown() override { forgetCredentials(); }

    korr::String path(const char* name) const { return korr::String((dir / name).string()); }

    void reopen()
    {
        session.emplace();
        ASSERT_EQ(session->open(path("setup.stf"), StoreOpenMode::Update), ZP5_OK);
        ASSERT_TRUE(session->openedProtected());
        ASSERT_TRUE(session->hasAccessList());
    }

    void saveAndReopen()
    {
        ASSERT_EQ(session->saveAs(path("setup.stf")), ZP5_OK);
        reopen();
    }

    SetupAclGroupModel& model() { return session->accessList()->groupModel(); }

    // The store's own reading of a group's name and enabled flag (absent: 1).
    struct Stored
    {
        std::optional<std::string> name;
        std::uint8_t enabled;
    };
    Stored stored(int row)
    {
        const Zephrin5::Item& item = model().group(row)->item;
        return {stf::readUtf8(item, VID_ACL_NAME),
                stf::valueOr<std::uint8_t>(item, VID_ACL_FLAG, 1)};
    }

    korr::testing::TempDir dir;
    std::optional<ProtectedSession> session;
};

TEST_F(GroupEditor, OneRowPerGroupWithNameCheckAndFlags)
{
    struct Row
    {
        const char* name;
        bool enabled;
        unsigned flags;
    };
    const std::vector<Row> rows = {
        {"Engineers", true, 7},
        {"Fitters", false, 7},
        {kEveryoneGroup, true, 5},
        {kAdministratorGroup, true, 5}, // added by the list, without an item
    };
    SetupAclGroupModel& groups = model();
    ASSERT_EQ(groups.rowCount(), static_cast<int>(rows.size()));
    EXPECT_EQ(groups.columnCount(), 1);
    for (int row = 0; row < groups.rowCount(); ++row) {
        SCOPED_TRACE(rows[row].name);
        const ModelIndex index(row, 0);
        EXPECT_EQ(groups.text(index, DisplayRole), korr::String(rows[row].name));
        const Variant check = groups.data(index, CheckStateRole);
        EXPECT_TRUE(check.isBool());
        EXPECT_EQ(check.toBool(), rows[row].enabled);
        EXPECT_EQ(groups.flags(index).bits(), rows[row].flags);
        // The model's rows are the list's groups, not copies.
        EXPECT_EQ(groups.group(row), session->accessList()->groups()[row].get());
    }
    EXPECT_EQ(groups.group(static_cast<int>(rows.size())), nullptr);
    EXPECT_EQ(groups.flags(ModelIndex(static_cast<int>(rows.size()), 0)).bits(), 0u);
}

// Edits of an ordinary group reach the store at once, are announced, are
// saved with the protected file, and the list answers by the new name.
TEST_F(GroupEditor, EditsOfAnOrdinaryGroupWriteTheStore)
{
    std::vector<int> changedRows;
    auto connection = model().changed.connect([&](const korr::ModelSelection& selection) {
        changedRows.push_back(selection.first().row());
    });

    EXPECT_TRUE(model().setData(ModelIndex(0, 0), Variant(korr::String("Designers")), DisplayRole));
    EXPECT_TRUE(model().setData(ModelIndex(0, 0), Variant(false), CheckStateRole));
    EXPECT_TRUE(model().setData(ModelIndex(1, 0), Variant(true), CheckStateRole));
    // The list's own edits are announced to the model's views too.
    session->accessList()->renameGroup(1, korr::String("Mechanics"));
    EXPECT_EQ(changedRows, (std::vector<int>{0, 0, 1, 1}));

    EXPECT_EQ(stored(0).name, "Designers");
    EXPECT_EQ(stored(0).enabled, 0);
    EXPECT_EQ(stored(1).name, "Mechanics");
    EXPECT_EQ(stored(1).enabled, 1);
    EXPECT_TRUE(session->grantsToGroup(kRightExtractSetup, korr::String("Designers")));
    EXPECT_FALSE(session->hasGroup(korr::String("Engineers")));

    connection.disconnect();
    saveAndReopen();
    EXPECT_EQ(model().text(ModelIndex(0, 0), DisplayRole), korr::String("Designers"));
    EXPECT_FALSE(model().data(ModelIndex(0, 0), CheckStateRole).toBool());
    EXPECT_EQ(model().text(ModelIndex(1, 0), DisplayRole), korr::String("Mechanics"));
    EXPECT_TRUE(model().data(ModelIndex(1, 0), CheckStateRole).toBool());
    // The password belongs to the renamed group: its login grants its right.
    const SetupCredentials credentials = session->login("secret");
    EXPECT_EQ(credentials.group(), "Designers");
    EXPECT_TRUE(session->credentialHasRight(kRightExtractSetup, credentials));
}

// Refused edits answer false, leave the group and the store as they were and
// announce nothing: the built-in rows, names that would make a group empty or
// a second built-in group, values of the wrong kind and no change at all.
TEST_F(GroupEditor, RefusedEditsChangeNothing)
{
    struct Case
    {
        const char* what;
        int row;
        Variant value;
        int role;
    };
    const std::vector<Case> cases = {
        {"rename Everyone", 2, Variant(korr::String("Guests")), DisplayRole},
        {"disable Everyone", 2, Variant(false), CheckStateRole},
        {"rename Administrator", 3, Variant(korr::String("Owners")), DisplayRole},
        {"disable Administrator", 3, Variant(false), CheckStateRole},
        {"empty name", 0, Variant(korr::String()), DisplayRole},
        {"name Administrator", 0, Variant(korr::String(kAdministratorGroup)), DisplayRole},
        {"name Everyone", 0, Variant(korr::String(kEveryoneGroup)), DisplayRole},
        {"no value", 0, Variant(), DisplayRole},
        {"check without a value", 0, Variant(), CheckStateRole},
        {"same name", 0, Variant(korr::String("Engineers")), DisplayRole},
        {"same flag", 1, Variant(false), CheckStateRole},
        {"another role", 0, Variant(korr::String("Designers")), korr::ValueRole},
        {"row beyond the groups", 4, Variant(korr::String("Designers")), DisplayRole},
    };
    int announced = 0;
    auto connection = model().changed.connect([&] { ++announced; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SetupAclGroup* group = model().group(c.row);
        const korr::String name = group ? group->name : korr::String();
        const bool enabled = group && group->enabled;
        const std::optional<Stored> before =
            group && group->item.handle() ? std::optional<Stored>(stored(c.row)) : std::nullopt;

        EXPECT_FALSE(model().setData(ModelIndex(c.row, 0), c.value, c.role));
        EXPECT_EQ(model().rowCount(), 4);
        if (!group)
            continue;
        EXPECT_EQ(group->name, name);
        EXPECT_EQ(group->enabled, enabled);
        if (before) {
            EXPECT_EQ(stored(c.row).name, before->name);
            EXPECT_EQ(stored(c.row).enabled, before->enabled);
        }
    }
    EXPECT_EQ(announced, 0);
    // Only one Administrator group, and it is still the one the list added.
    EXPECT_FALSE(session->grantsToGroup("anything", korr::String("Engineers")));
}

// The rows mirror the store's groups: the editor cannot drop or reorder them
// behind the store's back.
TEST_F(GroupEditor, RowsAreNeitherRemovedNorMoved)
{
    korr::ModelSelection selection(ModelIndex(0, 0));
    selection.add(ModelIndex(1, 0));
    EXPECT_FALSE(model().removeRow(0));
    EXPECT_FALSE(model().removeRows(selection));
    EXPECT_FALSE(model().moveRows(selection, 1));
    EXPECT_EQ(model().moveRowsTo(selection, 3), -1);
    ASSERT_EQ(model().rowCount(), 4);
    EXPECT_EQ(model().text(ModelIndex(0, 0), DisplayRole), korr::String("Engineers"));
    EXPECT_EQ(model().text(ModelIndex(1, 0), DisplayRole), korr::String("Fitters"));
    EXPECT_FALSE(session->login("secret").empty());
}

} // namespace
} // namespace lumo

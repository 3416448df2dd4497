// The option lists over the real session and its definition: the user's list
// (rows bound by name, its archive form, what it takes and refuses) and the
// read-only list of all options.
#include "app/item_lists/OptionGridModel.h"
#include "app/item_lists/OptionFullGridModel.h"
#include "app/item_lists/OptionGridPanels.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "ecu/objects/Option.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace optiongridtest {

using korr::String;
using txcore::OptionGridModel;
using vellora::MetaObject;

struct SignalLog
{
    std::vector<std::tuple<char, int, int>> rows;
    int resets = 0;
    void attach(korr::Model& model)
    {
        model.rowsInserted.connect(
            [this](const korr::ModelIndex&, int a, int b) { rows.emplace_back('+', a, b); });
        model.rowsRemoved.connect(
            [this](const korr::ModelIndex&, int a, int b) { rows.emplace_back('-', a, b); });
        model.changed.connect(
            [this](const korr::ModelSelection&, const korr::Model*) { ++resets; });
    }
};

class OptionGrids : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        idle = addOption("IdleMode", 0x20);
        fan = addOption("FanMode", 0x21);
        SessionTest::SetUp();
        session = makeSession();
        model.setSource(session.get());
        log.attach(model);
    }
    vellora::Option* addOption(const char* name, std::uint32_t offset)
    {
        vellora::Option* option = vdf->createOption();
        option->setName(String(name));
        option->setAddress(sessiontest::kCalStart + offset, 1);
        return option;
    }
    MetaObject* trim() const { return vdf->findParameter(String("trim")); }
    std::string save(korr::Model&)
    {
        korr::ArchiveXmlDoc out(korr::ArchiveWrite);
        out.beginElement(L"objects");
        model.serializeItems(out);
        out.endElement();
        std::string text;
        out.toText(text);
        return text;
    }
    void load(OptionGridModel& into, const std::string& text)
    {
        korr::ArchiveXmlDoc in(korr::ArchiveRead);
        in.loadBytes(text.data(), text.data() + text.size());
        ASSERT_TRUE(in.beginElement(L"objects"));
        into.serializeItems(in);
    }

    vellora::Option* idle = nullptr;
    vellora::Option* fan = nullptr;
    txcore::OptionGridModel model;
    SignalLog log;
};

TEST_F(OptionGrids, RowsShowTheOptionsAndTheirNames)
{
    model.appendAll({idle, trim(), fan});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.text(model.index(0, 0), 0), String("IdleMode"));
    EXPECT_EQ(model.itemAt(1), fan);
    EXPECT_EQ(model.columnTitle(1), String("Value"));
    EXPECT_EQ(log.rows, (std::vector<std::tuple<char, int, int>>{{'+', 0, 1}}));
    EXPECT_EQ(model.itemAt(2), nullptr);
    EXPECT_EQ(model.itemAt(-1), nullptr);
    EXPECT_EQ(model.itemName(5), String());
}

TEST_F(OptionGrids, SettingAParameterRemovesTheRow)
{
    model.append(idle);
    model.append(fan);
    log.rows.clear();
    model.setItemAt(0, trim());
    ASSERT_EQ(model.itemCount(), 1);
    EXPECT_EQ(model.itemAt(0), fan);
    EXPECT_EQ(log.rows, (std::vector<std::tuple<char, int, int>>{{'-', 0, 0}}));
    // An option past the end is appended; one inside rebinds without a signal.
    model.setItemAt(7, idle);
    model.setItemAt(0, idle);
    EXPECT_EQ(log.rows.back(), std::make_tuple('+', 1, 1));
    EXPECT_EQ(log.rows.size(), 2u);
    EXPECT_EQ(model.itemAt(0), idle);
}

TEST_F(OptionGrids, InsertingItems)
{
    model.append(idle);
    log.rows.clear();
    const int resets = log.resets;
    EXPECT_FALSE(model.insertItems(0, 0));
    EXPECT_TRUE(log.rows.empty());
    EXPECT_EQ(log.resets, resets);
    EXPECT_TRUE(model.insertItems(-1, 2));
    EXPECT_TRUE(model.insertItems(0, 1));
    EXPECT_TRUE(model.insertRow(99));
    EXPECT_EQ(log.rows,
              (std::vector<std::tuple<char, int, int>>{{'+', 1, 2}, {'+', 0, 0}, {'+', 4, 4}}));
    ASSERT_EQ(model.itemCount(), 5);
    EXPECT_EQ(model.itemAt(1), idle);
    model.clearItems();
    EXPECT_EQ(log.rows.back(), std::make_tuple('-', 0, 4));
    log.rows.clear();
    model.clearItems();
    EXPECT_TRUE(log.rows.empty());
}

TEST_F(OptionGrids, RemovingRowsDropsThemFromTheHighest)
{
    model.appendAll({idle, fan, idle, fan});
    log.rows.clear();
    korr::ModelSelection selection;
    selection.add(model.index(1, 0));
    selection.add(model.index(3, 0));
    EXPECT_TRUE(model.removeRows(selection));
    EXPECT_EQ(log.rows, (std::vector<std::tuple<char, int, int>>{{'-', 3, 3}, {'-', 1, 1}}));
    EXPECT_EQ(model.itemCount(), 2);
}

TEST_F(OptionGrids, SavedRowsLoadByName)
{
    model.append(idle);
    model.insertItems(-1, 1);
    const std::string text = save(model);
    EXPECT_NE(text.find("<name>IdleMode</name>"), std::string::npos) << text;
    EXPECT_EQ(text.find("uuid"), std::string::npos) << text;
    EXPECT_EQ(text.find("type"), std::string::npos) << text;

    OptionGridModel back;
    back.setSource(session.get());
    load(back, "<objects><entry><name>FanMode</name><uuid>u-1</uuid></entry>"
               "<entry><name>Gone</name><type>Option</type></entry><entry/></objects>");
    ASSERT_EQ(back.itemCount(), 3);
    EXPECT_EQ(back.itemAt(0), fan);
    EXPECT_EQ(back.entries()[0].uuid, String("u-1"));
    // A row whose option is gone keeps its name and shows it.
    EXPECT_EQ(back.itemAt(1), nullptr);
    EXPECT_EQ(back.text(back.index(1, 0), 0), String("Gone"));
    EXPECT_EQ(back.entries()[1].type, String("Option"));
    EXPECT_FALSE(back.entries()[2].resolved);
    // The uuid read is written back.
    back.clearItems();
    load(back, "<objects><entry><name>FanMode</name><uuid>u-1</uuid></entry></objects>");
    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    out.beginElement(L"objects");
    back.serializeItems(out);
    out.endElement();
    std::string again;
    out.toText(again);
    EXPECT_NE(again.find("<uuid>u-1</uuid>"), std::string::npos) << again;
}

TEST_F(OptionGrids, WithoutADefinitionNoRowHasAnObject)
{
    model.append(idle);
    model.setSource(nullptr);
    model.insertItems(-1, 1);
    EXPECT_EQ(model.itemAt(0), nullptr);
}

TEST_F(OptionGrids, OffLineNothingIsWatched)
{
    model.appendAll({idle, fan});
    EXPECT_EQ(model.liveCount(), 0);
    model.refreshLive();
    EXPECT_EQ(model.liveCount(), 0);
}

TEST_F(OptionGrids, SettingTheSelectedOptionsSkipsTheReadOnlyOnes)
{
    fan->setFlag(vellora::EcuObject::kReadOnly, true);
    EXPECT_EQ(txcore::writableOptions({idle, fan, trim(), nullptr}),
              std::vector<vellora::Option*>{idle});
}

TEST_F(OptionGrids, AllOptionsListIsReadOnly)
{
    txcore::OptionFullGridModel all(session.get());
    ASSERT_EQ(all.rowCount(), 2);
    EXPECT_EQ(all.itemName(0), String("IdleMode"));
    EXPECT_EQ(all.itemAt(1), fan);
    EXPECT_EQ(all.itemName(2), String());
    EXPECT_FALSE(all.insertRow(0));
    EXPECT_FALSE(all.insertItems(0, 3));
    all.setItemAt(0, nullptr);
    all.clearItems();
    EXPECT_EQ(all.rowCount(), 2);
    // Opened off line: nothing watched, and a later status change adds none.
    EXPECT_EQ(all.liveCount(), 0);
    ecu->commsStatusChanged.emit(1u);
    EXPECT_EQ(all.liveCount(), 0);
}

class NoOptions : public sessiontest::SessionTest
{};

TEST_F(NoOptions, AllOptionsListIsEmpty)
{
    session = makeSession();
    txcore::OptionFullGridModel all(session.get());
    EXPECT_EQ(all.rowCount(), 0);
    EXPECT_FALSE(all.insertItems(-1, 1));
    EXPECT_EQ(all.rowCount(), 0);
}

} // namespace optiongridtest

// The scope's channel record and the channel table of its configuration
// dialog: a new channel, the scope type's names, the cell texts, parameters
// taking over limits (one or several at once), the editors' setters, the
// axis check box, moving and sorting rows; the live values of the scope's
// parameter rows.
#include "app/dashboard/gauges/ScopeChannelTable.h"
#include "app/dashboard/gauges/ScopeParamModel.h"
#include "app/dashboard/gauges/ScopeType.h"

#include "app/session/testsupport/SessionFixture.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/EnumComboBox.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/SpinCtrlTextGeneric.h"
#include "gui/widgets/SpinWithAuto.h"
#include "gui/widgets/TextEdit.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace scope_channel_table_test {

using korr::String;
using txcore::ScopeChannelInfo;
using txcore::ScopeChannelTable;
using txcore::ScopeChannelTraits;
using txcore::ScopeType;
using vellora::Var;

// Drives the channel table through its model interface, its setters and its real cell editors,
// against four parameters with known view ranges. A parameter given to a row supplies the row's
// limits, and each change reaches listeners through two signals: `changed` names the cells,
// `edited` says the scope has something to apply. Many tests count the `edited` calls to pin down
// what notifies. Row order is followed by filling the axis column with the row number, so a row
// can be recognised after inserts and moves. The last test covers the separate model that passes
// live values to a sink.
class ScopeChannelTableTest : public ::testing::Test
{
protected:
    // Runs before each test, so changes such as renaming a parameter or setting its factor do not
    // carry over. The ranges differ so that the limits in a row show which parameter they came
    // from; only the minimum 0 is shared, by RPM and Boost.
    void SetUp() override
    {
        vdf = sessiontest::makeDefinition();
        rpm = addParameter("RPM", 0, 8000);
        coolant = addParameter("Coolant", -40, 140);
        boost = addParameter("Boost", 0, 3);
        lambda = addParameter("Lambda", 0.5, 1.5);
    }
    // The view range is what a table row takes over as its limits, so `low` and `high` come back
    // as a row's min and max in the tests.
    vellora::Parameter* addParameter(const char* name, double low, double high)
    {
        vellora::Parameter* p = vdf->createParameter();
        p->setName(String(name));
        p->setViewRange({Var::ofDouble(low), true}, {Var::ofDouble(high), true});
        return p;
    }
    // A table of `n` channels without parameters.
    void fill(int n)
    {
        std::vector<ScopeChannelInfo> list(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            list[static_cast<std::size_t>(i)].axisColumn = i;
        // Replaces the whole list, so a test can call `fill` again to undo earlier moves.
        table.setChannels(list);
    }
    // The rows by their axis column (the fill's row numbers).
    std::vector<int> order() const
    {
        // A row inserted by the table itself shows up here as -1, the default axis column, which
        // no filled row has.
        std::vector<int> out;
        for (const ScopeChannelInfo& c : table.items())
            out.push_back(c.axisColumn);
        return out;
    }
    // Gives the text a user would see. The column may be past the last one; the tests rely on an
    // empty string for that.
    String cell(int row, int column) const
    {
        return table.text(korr::ModelIndex(row, column), korr::DisplayRole);
    }

    // The parameters are created through this definition and held here as plain pointers that the
    // fixture does not delete, so the definition is kept for the whole test.
    std::shared_ptr<vellora::Vdf> vdf;
    vellora::Parameter* rpm = nullptr;
    vellora::Parameter* coolant = nullptr;
    vellora::Parameter* boost = nullptr;
    vellora::Parameter* lambda = nullptr;
    ScopeChannelTable table;
};

TEST_F(ScopeChannelTableTest, ANewChannelReadsAsTheDefaults)
{
    const ScopeChannelInfo channel;
    EXPECT_TRUE(channel.param.isEmpty());
    EXPECT_TRUE(channel.min.isUndefined());
    EXPECT_TRUE(channel.max.isUndefined());
    EXPECT_EQ(channel.colour.qualifiedName(), String("Named/DodgerBlue"));
    // The named colour resolves to the same RGB as #1E90FF, fully opaque, which is the text the
    // test of several parameters compares with.
    EXPECT_EQ(channel.colour.value(), (korr::RgbaColour{0x1E, 0x90, 0xFF, 255}));
    EXPECT_EQ(channel.percentMul, 100.0);
    EXPECT_EQ(channel.percentOffset, 0.0);
    EXPECT_TRUE(channel.drawAxis);
    EXPECT_EQ(channel.axisColumn, -1);
    EXPECT_FALSE(channel.channelId.isNull());

    table.setChannels({channel});
    // Undefined limits read as empty cells, not as 0, and an axis column of -1 reads as "Auto".
    // The "Axis" cell has no text because its state is a check box, read through another role.
    const std::vector<String> expected = {"", "", "", "Named/DodgerBlue", "", "Auto", "100", "0"};
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(cell(0, column), expected[static_cast<std::size_t>(column)]) << column;
    EXPECT_EQ(table.data(korr::ModelIndex(0, 4), korr::CheckStateRole).toBool(), true);

    // Each new record is another channel; a copy is the same one.
    const ScopeChannelInfo other;
    // The id is made when a record is constructed and travels with copies. The table stores
    // copies, so a channel can be recognised by its id rather than by its row.
    EXPECT_NE(other.channelId, channel.channelId);
    const ScopeChannelInfo copy = channel;
    EXPECT_EQ(copy.channelId, channel.channelId);
}

TEST_F(ScopeChannelTableTest, TheColumnsAndTheirTexts)
{
    ASSERT_EQ(table.columnCount(), 8);
    const std::vector<String> inOrder = {"Channel", "Min",      "Max",      "Colour",
                                         "Axis",    "Axis Col", "% Height", "% Offset"};
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(table.columnTitle(column), inOrder[static_cast<std::size_t>(column)]);
    EXPECT_EQ(table.columnTitle(8), String());

    struct Case
    {
        int axisColumn;
        const char* text;
    };
    // Any negative axis column means automatic, not just -1, while 0 is a real column.
    for (const Case& c : {Case{-1, "Auto"}, Case{-7, "Auto"}, Case{0, "0"}, Case{12, "12"}}) {
        ScopeChannelInfo channel;
        channel.axisColumn = c.axisColumn;
        channel.param = korr::TMetaObjectID<vellora::Parameter>::fromObject(rpm);
        channel.min = Var::ofInt32(-5);
        channel.max = Var::ofDouble(2.5);
        channel.percentMul = 37.5;
        table.setChannels({channel});
        EXPECT_EQ(cell(0, ScopeChannelTraits::AxisColColumn), String(c.text));
        EXPECT_EQ(cell(0, ScopeChannelTraits::ChannelColumn), String("RPM"));
        EXPECT_EQ(cell(0, ScopeChannelTraits::MinColumn), String("-5"));
        EXPECT_EQ(cell(0, ScopeChannelTraits::MaxColumn), String("2.5"));
        EXPECT_EQ(cell(0, ScopeChannelTraits::HeightColumn), String("37.5"));
        // Column 8 is one past the last and gives an empty text, like its title.
        EXPECT_EQ(cell(0, 8), String());
    }
}

TEST_F(ScopeChannelTableTest, TheScopeTypeNames)
{
    const auto& names = korr::EnumRegistry<ScopeType>::instance();
    EXPECT_EQ(names.toText(ScopeType::Normal), String("Normal"));
    EXPECT_EQ(names.toText(ScopeType::ScrollFromRight), String("ScrollFromRight"));
    // A value outside the enum has no name and gives an empty text.
    EXPECT_EQ(names.toText(static_cast<ScopeType>(7)), String());
    struct Case
    {
        const char* text;
        ScopeType value;
    };
    for (const Case& c :
         {Case{"ScrollFromRight", ScopeType::ScrollFromRight}, Case{"Normal", ScopeType::Normal},
          Case{"Sideways", ScopeType::Normal}, Case{"", ScopeType::Normal}}) {
        // The output starts at the opposite of the expected value, so the conversion has to write
        // it. This matters for "Sideways" and the empty text, which must set Normal rather than
        // leave the output alone.
        ScopeType out = ScopeType::ScrollFromRight;
        if (c.value == ScopeType::ScrollFromRight)
            out = ScopeType::Normal;
        txcore::ScopeTypePolicy::fromText(String(c.text), out);
        EXPECT_EQ(out, c.value) << c.text;
    }

    // The dialog's combo: the names in table order, "Normal" chosen.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scope type");
    // The frame is the parent and deletes the combo with itself, so only the frame is deleted at
    // the end.
    auto* combo = new korr::gui::wx::EnumComboBox<ScopeType>(frame);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), String("Normal"));
    EXPECT_EQ(combo->value(1), ScopeType::ScrollFromRight);
    EXPECT_EQ(combo->currentValue(), ScopeType::Normal);
    delete frame;
}

TEST_F(ScopeChannelTableTest, AParameterTakesOverLimitsThatFollowIt)
{
    fill(2);
    int edits = 0;
    table.edited.connect([&] { ++edits; });

    // Empty limits follow the first parameter, and then the next one,
    // because they are its range.
    table.setParameter(0, rpm);
    // Undefined limits count as not set by the user, so the range of RPM, 0 to 8000, is taken
    // over.
    EXPECT_EQ(table.at(0).min.toDouble(), 0.0);
    EXPECT_EQ(table.at(0).max.toDouble(), 8000.0);
    table.setParameter(0, coolant);
    // The limits still equalled the range of RPM when the parameter changed, so they are replaced
    // by the range of Coolant.
    EXPECT_EQ(table.at(0).min.toDouble(), -40.0);
    EXPECT_EQ(table.at(0).max.toDouble(), 140.0);
    EXPECT_EQ(cell(0, 0), String("Coolant"));

    // Limits the user set stay with a new parameter.
    table.setParameter(1, rpm);
    table.setMax(1, 6500);
    // The maximum of 6500 no longer matches the 8000 of RPM, so it stays. The minimum is 0 in both
    // ranges, so the maximum is the limit that shows the rule.
    table.setParameter(1, boost);
    EXPECT_EQ(table.at(1).min.toDouble(), 0.0);
    EXPECT_EQ(table.at(1).max.toDouble(), 6500.0);
    // The setter was given a whole number but stores a double, so the limit's type does not depend
    // on how it was entered.
    EXPECT_TRUE(table.at(1).max.isDouble());
    EXPECT_EQ(table.at(1).parameter(), boost);

    // No parameter: the limits stay as they are.
    table.setParameter(1, nullptr);
    EXPECT_TRUE(table.at(1).param.isEmpty());
    EXPECT_EQ(table.at(1).max.toDouble(), 6500.0);
    // Five calls of `setParameter`, the one that clears the row included, and one of `setMax`.
    EXPECT_EQ(edits, 6);

    // Rows outside the list change nothing and tell nobody.
    table.setParameter(2, rpm);
    // Both ends are covered: 2 is the first row past the list, and -1 is what a missing selection
    // would give.
    table.setParameter(-1, rpm);
    table.setMin(5, 1);
    table.toggleAxis(2);
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(edits, 6);
}

TEST_F(ScopeChannelTableTest, SeveralParametersForOneRowBecomeChannelsAfterIt)
{
    fill(5);
    const std::vector<korr::gui::wx::SmartColour> colours = {korr::gui::wx::SmartColour("#B22222"),
                                                             korr::gui::wx::SmartColour("#228B22")};
    std::size_t next = 0;
    // Hands out the colours in turn and starts over at the end. The table asks for one per added
    // channel.
    table.nextColour = [&] { return colours[next++ % colours.size()]; };
    int edits = 0;
    table.edited.connect([&] { ++edits; });

    // The null entry is skipped. Three parameters remain: the first goes into row 2 itself and the
    // other two become new rows, so 5 rows become 7.
    table.setParameterMulti(2, {rpm, nullptr, coolant, boost});
    ASSERT_EQ(table.count(), 7);
    // The two -1 entries are the inserted channels, directly after row 2. The old rows 3 and 4
    // move down to 5 and 6.
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, -1, -1, 3, 4}));
    struct Row
    {
        vellora::Parameter* parameter;
        double min, max;
        const char* colour;
    };
    const std::vector<Row> expected = {
        {rpm, 0, 8000, "#1E90FF"}, {coolant, -40, 140, "#B22222"}, {boost, 0, 3, "#228B22"}};
    // Row 2 keeps its own default colour, so the first colour from the callback goes to Coolant. A
    // null entry uses up no colour, otherwise Boost would get #B22222 again.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ScopeChannelInfo& c = table.at(2 + static_cast<int>(i));
        SCOPED_TRACE(i);
        EXPECT_EQ(c.parameter(), expected[i].parameter);
        EXPECT_EQ(c.min.toDouble(), expected[i].min);
        EXPECT_EQ(c.max.toDouble(), expected[i].max);
        EXPECT_EQ(korr::colourHexText(c.colour.value()), String(expected[i].colour));
    }
    // One apply for the whole choice; the new channels are new ones.
    EXPECT_EQ(edits, 1);
    EXPECT_NE(table.at(3).channelId, table.at(4).channelId);

    // One object is the plain setter; none empties the row.
    table.setParameterMulti(6, {lambda});
    // Row 6 held the last filled channel, moved down by the two inserts. A single parameter adds
    // no rows.
    EXPECT_EQ(table.at(6).parameter(), lambda);
    table.setParameterMulti(6, {});
    // An empty choice clears the parameter but keeps the row.
    EXPECT_TRUE(table.at(6).param.isEmpty());
    // Several for a row past the list: nothing.
    table.setParameterMulti(7, {rpm, coolant});
    // Row 7 equals the count, so it is the first one past the list. No channel is added for it.
    EXPECT_EQ(table.count(), 7);
}

TEST_F(ScopeChannelTableTest, SettersStoreTheirFieldAndTellTheScope)
{
    fill(1);
    std::vector<korr::ModelSelection> changes;
    table.changed.connect(
        [&](const korr::ModelSelection& s, const korr::Model*) { changes.push_back(s); });
    int edits = 0;
    table.edited.connect([&] { ++edits; });

    table.setMin(0, -2.5);
    table.setPercentMul(0, 50);
    table.setPercentOffset(0, 25);
    table.setUserAxisColumn(0, 3);
    table.setColour(0, korr::gui::wx::SmartColour("#B8860B"));
    // Limits are held as variants, and the setter stores a double whatever the type was before,
    // here undefined.
    EXPECT_EQ(table.at(0).min.code(), vellora::VarType::Double);
    EXPECT_EQ(cell(0, ScopeChannelTraits::MinColumn), String("-2.5"));
    EXPECT_EQ(cell(0, ScopeChannelTraits::HeightColumn), String("50"));
    EXPECT_EQ(cell(0, ScopeChannelTraits::OffsetColumn), String("25"));
    EXPECT_EQ(cell(0, ScopeChannelTraits::AxisColColumn), String("3"));
    EXPECT_EQ(cell(0, ScopeChannelTraits::ColourColumn), String("#B8860B"));
    EXPECT_EQ(edits, 5);
    ASSERT_EQ(changes.size(), 5u);
    // The signals come in the order of the calls, so entry 1 belongs to `setPercentMul`. The
    // selection names the single cell that changed, not the whole row.
    EXPECT_EQ(changes[1].first(), korr::ModelIndex(0, ScopeChannelTraits::HeightColumn));

    // The grid's toggle of the "Axis" check box.
    const korr::ModelIndex axis(0, ScopeChannelTraits::AxisColumn);
    EXPECT_TRUE(table.flags(axis).test(korr::ModelFlag::Checkable));
    // The check box is written through the model with the check state role, and it notifies like
    // the setters: the count goes from 5 to 6.
    EXPECT_TRUE(table.setData(axis, korr::Variant(false), korr::CheckStateRole));
    EXPECT_FALSE(table.at(0).drawAxis);
    EXPECT_EQ(table.data(axis, korr::CheckStateRole).toBool(), false);
    EXPECT_EQ(edits, 6);
    // With one channel, row 1 is past the list, so the write is refused and reported as false.
    EXPECT_FALSE(table.setData(korr::ModelIndex(1, ScopeChannelTraits::AxisColumn),
                               korr::Variant(true), korr::CheckStateRole));
}

// The cells' editors write their own row: numbers entered into Min and
// "% Height", a column entered into "Axis Col" (its spin: "Auto" or 0 to
// 256).
TEST_F(ScopeChannelTableTest, EditorsWriteTheRowTheyWereOpenedOn)
{
    fill(3);
    int edits = 0;
    table.edited.connect([&] { ++edits; });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "editors");
    // Opens the editor the way the grid would, with the frame as parent, so all editors made here
    // go when the frame is deleted.
    const auto editor = [&](int row, int column) {
        return table.createEditor(frame, table, korr::ModelIndex(row, column),
                                  korr::ui::ModelEditorStyle(), nullptr);
    };
    auto* min = dynamic_cast<korr::gui::wx::DoubleEdit*>(editor(1, ScopeChannelTraits::MinColumn));
    ASSERT_NE(min, nullptr);
    // `ChangeValue` sends no text event, so nothing reaches the table until the commit below.
    min->ChangeValue("-12.5");
    min->commitOnEnter();
    EXPECT_EQ(table.at(1).min.toDouble(), -12.5);
    // The editor was opened on row 1; its neighbour keeps an undefined limit.
    EXPECT_TRUE(table.at(0).min.isUndefined());
    auto* height =
        dynamic_cast<korr::gui::wx::DoubleEdit*>(editor(2, ScopeChannelTraits::HeightColumn));
    ASSERT_NE(height, nullptr);
    height->ChangeValue("40");
    height->commitOnEnter();
    EXPECT_EQ(table.at(2).percentMul, 40.0);

    struct Case
    {
        const char* text;
        int column;
    };
    // The spin holds a number to its range; a text that does not read
    // changes nothing.
    for (const Case& c : {Case{"Auto", -1}, Case{"7", 7}, Case{"256", 256}, Case{"257", 256},
                          Case{"0x10", 16}, Case{"auto", 7}, Case{"x", 7}}) {
        SCOPED_TRACE(c.text);
        // "auto" and "x" must leave the column alone, so it needs a known value first. Without
        // this it would still be 16 from the "0x10" case. The word "Auto" is matched with its
        // capital, and "257" is held to 256.
        if (c.column == 7)
            table.setUserAxisColumn(0, 7);
        auto* column = dynamic_cast<korr::gui::wx::SpinWithAuto*>(
            editor(0, ScopeChannelTraits::AxisColColumn));
        ASSERT_NE(column, nullptr);
        // Typed into its field, then Enter.
        column->textCtrl()->ChangeValue(c.text);
        // `ChangeValue` also clears the control's modified flag. Setting it again makes the text
        // look typed by a user.
        column->textCtrl()->MarkDirty();
        // The Enter key is imitated by handing its event straight to the text control, with the
        // control as the source, so no event loop or focus is needed.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, column->textCtrl()->GetId());
        enter.SetEventObject(column->textCtrl());
        column->textCtrl()->ProcessWindowEvent(enter);
        EXPECT_EQ(table.at(0).axisColumn, c.column);
    }
    // A lower bound, because `setUserAxisColumn` in the loop also notifies and adds to the edits
    // made by the editors.
    EXPECT_GE(edits, 4);
    // The "Channel" cell picks parameters; the "Axis" cell has no editor.
    EXPECT_NE(editor(0, ScopeChannelTraits::ChannelColumn), nullptr);
    // The "Axis" cell is toggled in place through `setData`, so it gives no editor.
    EXPECT_EQ(editor(0, ScopeChannelTraits::AxisColumn), nullptr);
    delete frame;
}

TEST_F(ScopeChannelTableTest, MovingRows)
{
    struct Case
    {
        std::vector<int> selected;
        int direction;
        bool ok;
        std::vector<int> order;
    };
    // Rows move one step each, starting at the end they move towards, so neighbours do not swap
    // with each other. For {2, 3} down, 3 swaps with 4 and then 2 with 3, giving 0, 1, 4, 2, 3.
    // With {0, 2} up, row 0 is blocked first, so row 2 does not move either.
    const std::vector<Case> cases = {
        {{0}, -1, false, {0, 1, 2, 3, 4}},
        {{4}, +1, false, {0, 1, 2, 3, 4}},
        {{0, 2}, -1, false, {0, 1, 2, 3, 4}},
        {{2}, -1, true, {0, 2, 1, 3, 4}},
        {{2}, +1, true, {0, 1, 3, 2, 4}},
        {{1, 3}, -1, true, {1, 0, 3, 2, 4}},
        {{2, 3}, +1, true, {0, 1, 4, 2, 3}},
        // The append row stops the move; the swaps before it stay.
        {{2, 5}, -1, false, {0, 2, 1, 3, 4}},
        {{}, -1, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.selected) + " " + std::to_string(c.direction));
        fill(5);
        korr::ModelSelection selection;
        // Two cells are selected in each row, as a grid selection would do. A row must still move
        // once, not once per selected cell.
        for (int row : c.selected)
            for (int column : {0, 3})
                selection.add(korr::ModelIndex(row, column));
        EXPECT_EQ(table.moveRows(selection, c.direction), c.ok);
        // The order is compared for failed moves too, since a move that stops part way keeps the
        // swaps already made.
        EXPECT_EQ(order(), c.order);
    }
}

TEST_F(ScopeChannelTableTest, SortingUsesTheCellTextsIgnoringCase)
{
    std::vector<ScopeChannelInfo> list(3);
    list[0].param = korr::TMetaObjectID<vellora::Parameter>::fromObject(rpm);
    list[1].param = korr::TMetaObjectID<vellora::Parameter>::fromObject(boost);
    list[2].param = korr::TMetaObjectID<vellora::Parameter>::fromObject(lambda);
    // The new name is lower case and sorts differently by character code, where "afr" would come
    // after "RPM". The cell shows the parameter's current name.
    lambda->setName(String("afr"));
    table.setChannels(list);
    std::vector<int> rows = {0, 1, 2};
    table.sort(nullptr, rows, ScopeChannelTraits::ChannelColumn, korr::ModelSortMode::Ascending);
    // The texts are "RPM", "Boost" and "afr", so ascending without regard to case gives rows 2, 1,
    // 0.
    EXPECT_EQ(rows, (std::vector<int>{2, 1, 0}));
    // Sorting reorders the list of row numbers and leaves the table alone, so the result of the
    // first sort can be sorted again.
    table.sort(nullptr, rows, ScopeChannelTraits::ChannelColumn, korr::ModelSortMode::Descending);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
}

TEST_F(ScopeChannelTableTest, LiveValuesReachTheSinkScaledWithTheirRowAndTime)
{
    struct Sample
    {
        int row;
        std::uint64_t time;
        double value;
    };
    std::vector<Sample> samples;
    // The sink gets the row, the time and the finished value. The samples are kept in the order
    // they arrive, which here is not the row order.
    txcore::ScopeParamModel model([&](int row, std::uint64_t time, const Var& value) {
        samples.push_back({row, time, value.toDouble()});
    });
    std::uint64_t now = 5000;
    // The clock reads `now` by reference, so a test can move time between two values without
    // waiting.
    model.setClock([&] { return now; });
    // Coolant gets a factor and an offset so that a raw value and a scaled one differ; RPM keeps
    // its defaults and passes values unchanged.
    coolant->setFactor(0.5);
    coolant->setOffsetValue(-40);
    // Both rows must exist before a parameter can be set on them.
    model.insertItems(0, 2);
    model.setItemAt(0, rpm);
    model.setItemAt(1, coolant);

    // Row 1 is reported before row 0 to show that the row number comes from the call and not from
    // the order of arrival.
    model.onLiveValue(1, 200);
    now = 7000;
    model.onLiveValue(0, 150);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].row, 1);
    EXPECT_EQ(samples[0].time, 5000u);
    // The raw 200 becomes 200 * 0.5 - 40 = 60: the factor is applied before the offset.
    EXPECT_EQ(samples[0].value, 60.0);
    EXPECT_EQ(samples[1].row, 0);
    EXPECT_EQ(samples[1].time, 7000u);
    EXPECT_EQ(samples[1].value, 150.0);
}

} // namespace scope_channel_table_test

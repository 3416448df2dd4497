/*
 * Exercises a model that keeps records in a container and lets a traits object describe its
 * columns: reading, editing, signals, row moves, sorting, editors, drawing and record ownership.
 * Most tests fill the container directly, which emits nothing, then call the model and compare
 * both the resulting record order and the recorded signals. Editors and the renderer receive grid
 * indexes, possibly those of a proxy, which have to be mapped to a record before the traits'
 * functions see them. Hooks and fakes stand in for windows, system colours and painting, so no
 * real window is needed. The last test uses a container that owns each record on the heap and
 * counts live records.
 */
#include "core/models/model/RandomAccessModel.h"

#include "core/foundation/ui/DestroyLater.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/models/model/UniqueVector.h"
#include "core/models/model/testsupport/ModelTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korr;
using korr::testing::SkipProxy;

namespace {

struct Person
{
    String name;
    int age = 0;
    // Changes the flags of the Name cell and, once the traits have a highlight colour, its
    // background.
    bool highlighted = false;
};

// Fields become columns in the order they are added, so Name is column 0 and Age is column 1.
struct PersonTraits : FieldTraits<Person>
{
    PersonTraits()
    {
        Field& name = addField("Name");
        name.displayTextFunction = [](const Person& p) { return p.name; };
        name.setFunctions[DisplayRole] = [](Person& p, const Variant& v) {
            const String text = v.toString();
            // Setters answer whether the record changed. The model emits changed only on true, so
            // writing the same text again must answer false.
            if (text == p.name)
                return false;
            p.name = text;
            return true;
        };
        // The result is used as it stands and not merged with the default flags: a highlighted
        // name has exactly 0x41.
        name.flagsFunction = [](const Person& p) {
            return p.highlighted ? ModelFlags::fromBits(0x41) : ModelFlags::fromBits(1);
        };

        // No display text: the value's text is shown.
        Field& age = addField("Age");
        age.description = "Years";
        age.id = 42;
        // Fixed flags, in contrast, are added to the default 7, so an Age cell answers 0x20 | 7 =
        // 0x27.
        age.flags = 0x20;
        // Takes precedence over the column style of the traits as a whole, which applies to fields
        // that set none.
        age.columnStyle = 9;
        age.dataFunctions[ValueRole] = [](const Person& p) { return Variant(p.age); };
        // This setter is called whatever the role is, so it has to turn down roles it does not
        // handle.
        age.setFunction = [](Person& p, const ModelIndex&, const Variant& v, int role) {
            if (role != ValueRole || v.toInt() == p.age)
                return false;
            p.age = v.toInt();
            return true;
        };
        // Puts the age into the red channel, so a test can tell from the colour which record was
        // read.
        age.colourFunctions[TextColourRole] = [](const Person& p, RgbaColour& c) {
            c = RgbaColour{static_cast<std::uint8_t>(p.age), 0, 0, 255};
            return true;
        };
    }
};

using PersonModel = DequeModel<Person, PersonTraits>;

// Records each signal of a model as a line of text.
struct SignalLog
{
    // The slots keep this pointer, so the log must stay at its address and be alive whenever the
    // model emits. The tests declare it as a local next to the model and never copy it.
    explicit SignalLog(Model& m)
    {
        m.rowsInserted.connect([this](const ModelIndex& p, int first, int last) {
            lines.push_back("inserted " + range(p, first, last));
        });
        m.rowsRemoved.connect([this](const ModelIndex& p, int first, int last) {
            lines.push_back("removed " + range(p, first, last));
        });
        m.changed.connect([this](const ModelSelection& s) {
            // An empty selection means that everything changed. For any other selection only the
            // first index is written down.
            if (s.isEmpty())
                lines.push_back("reset");
            else
                lines.push_back("changed " + std::to_string(s.at(0).row()) + "," +
                                std::to_string(s.at(0).column()));
        });
    }
    // A parent other than the root puts a question mark in front, so rows reported under the wrong
    // parent fail the comparison.
    static std::string range(const ModelIndex& parent, int first, int last)
    {
        return (parent.isRoot() ? "" : "?") + std::to_string(first) + "-" + std::to_string(last);
    }
    std::vector<std::string> lines;
};

// Works on the container behind the model's back, so no signal is sent. Ages count up from 10: the
// third record is 12 years old.
void fill(PersonModel& m, std::initializer_list<const char*> names)
{
    int age = 10;
    for (const char* n : names)
        m.items().push_back(Person{n, age++});
}

// Joins the names in row order. With one-letter names the whole order reads as one word, such as
// "bcad".
std::string names(const PersonModel& m)
{
    std::string out;
    for (const Person& p : m.items())
        out += p.name.ToStdString();
    return out;
}

} // namespace

TEST(RandomAccessModel, CellsAndHeaders)
{
    PersonModel m;
    fill(m, {"a", "b", "c"});
    m.items()[1].highlighted = true;
    EXPECT_EQ(m.rowCount(), 3);
    // The list is flat but does not look at the parent, so it gives the same count below a row.
    EXPECT_EQ(m.rowCount(ModelIndex(1, 0)), 3);
    EXPECT_EQ(m.columnCount(), 2);
    // A row without a record has no flags at all, whereas an unknown column in an existing row
    // still gets the default 7.
    EXPECT_EQ(m.flags(ModelIndex(5, 0)).bits(), 0u);
    EXPECT_EQ(m.flags(ModelIndex(1, 9)).bits(), 7u);
    EXPECT_EQ(m.flags(ModelIndex(1, 0)).bits(), 0x41u);
    EXPECT_EQ(m.flags(ModelIndex(1, 1)).bits(), 0x27u);

    EXPECT_EQ(m.text(ModelIndex(2, 0), DisplayRole), "c");
    // Without a function of its own, SecondTextRole falls back to the display text; HintRole,
    // checked below, stays empty. Age has no display text either, so its value 10 + 2 is shown as
    // "12".
    EXPECT_EQ(m.text(ModelIndex(2, 0), SecondTextRole), "c");
    EXPECT_EQ(m.text(ModelIndex(2, 1), DisplayRole), "12");
    EXPECT_EQ(m.text(ModelIndex(2, 1), HintRole), "");
    EXPECT_EQ(m.text(ModelIndex(3, 0), DisplayRole), "");
    EXPECT_EQ(m.data(ModelIndex(0, 1), ValueRole), Variant(10));
    EXPECT_EQ(m.data(ModelIndex(0, 1), ColumnIdRole), Variant(42));
    // A field without an id answers -1, and so does an unknown column asked through row -1.
    EXPECT_EQ(m.data(ModelIndex(0, 0), ColumnIdRole), Variant(-1));
    EXPECT_TRUE(m.data(ModelIndex(0, 0), ValueRole).isEmpty());
    // Row -1 answers the column's header data.
    EXPECT_EQ(m.data(ModelIndex(-1, 1), ColumnIdRole), Variant(42));
    EXPECT_EQ(m.data(ModelIndex(-1, 7), ColumnIdRole), Variant(-1));
    EXPECT_TRUE(m.data(ModelIndex(-1, 1), ValueRole).isEmpty());
    // Cell data reads the record of the row for row 0 of the column.
    EXPECT_EQ(m.cellData(ModelIndex(2, 1), ValueRole), Variant(12));
    EXPECT_TRUE(m.cellData(ModelIndex(3, 1), ValueRole).isEmpty());

    EXPECT_EQ(m.columnHeaderData(ModelIndex(-1, 1), DisplayRole), Variant(String("Age")));
    EXPECT_EQ(m.columnHeaderData(ModelIndex(-1, 1), SecondTextRole), Variant(String("Years")));
    EXPECT_EQ(m.columnHeaderData(ModelIndex(-1, 1), ColumnIdRole), Variant(42));
    EXPECT_TRUE(m.columnHeaderData(ModelIndex(-1, 1), HintRole).isEmpty());
    // For an unknown column the title is an empty string, which is still a value, while the id is
    // an empty variant. data() with row -1 differs here and answers -1 for the id.
    EXPECT_EQ(m.columnHeaderData(ModelIndex(-1, 5), DisplayRole), Variant(String()));
    EXPECT_TRUE(m.columnHeaderData(ModelIndex(-1, 5), ColumnIdRole).isEmpty());
    EXPECT_EQ(m.columnTitle(0), "Name");
    // A title function wins over the fixed title given to addField.
    m.traits().fields[0].titleFunction = [] { return String("Full name"); };
    EXPECT_EQ(m.columnTitle(0), "Full name");
    EXPECT_EQ(m.columnTitle(2), "");

    EXPECT_EQ(m.findText("B", DisplayRole, false), ModelIndex(1, 0));
    EXPECT_EQ(m.findText("B", DisplayRole, true), ModelIndex());
    // Only the row is checked: column 7 does not exist, yet the index counts as valid.
    EXPECT_TRUE(m.isValidIndex(ModelIndex(2, 7)));
    EXPECT_FALSE(m.isValidIndex(ModelIndex(3, 0)));
}

TEST(RandomAccessModel, Colours)
{
    PersonModel m;
    fill(m, {"a", "b"});
    m.items()[1].highlighted = true;
    RgbaColour c;
    EXPECT_TRUE(m.colour(ModelIndex(1, 1), TextColourRole, c));
    EXPECT_EQ(c.red, 11);
    // Highlighted rows get the traits' highlight colour, when there is one.
    EXPECT_FALSE(m.colour(ModelIndex(1, 0), BackgroundColourRole, c));
    m.traits().highlightColour = ThemedColour::system(13);
    const RgbaColour selection{1, 2, 3, 255};
    // Entry 13 is resolved through this hook, so the expected colour does not depend on the
    // desktop's settings. The scope object has to live until the last colour is read.
    const ui::SystemColourHook::Scope systemColours(
        [&](int entry) { return entry == 13 ? selection : RgbaColour{}; });
    EXPECT_TRUE(m.colour(ModelIndex(1, 0), BackgroundColourRole, c));
    EXPECT_EQ(c, selection);
    EXPECT_FALSE(m.colour(ModelIndex(0, 0), BackgroundColourRole, c));
    // The highlight colour serves the background only, and Name has no function for the text
    // colour.
    EXPECT_FALSE(m.colour(ModelIndex(1, 0), TextColourRole, c));
    EXPECT_FALSE(m.colour(ModelIndex(2, 0), BackgroundColourRole, c));
}

TEST(RandomAccessModel, SetData)
{
    PersonModel m;
    fill(m, {"a", "b"});
    SignalLog log(m);
    EXPECT_TRUE(m.setData(ModelIndex(1, 0), Variant(String("x")), DisplayRole));
    EXPECT_FALSE(m.setData(ModelIndex(1, 0), Variant(String("x")), DisplayRole));
    EXPECT_TRUE(m.setData(ModelIndex(0, 1), Variant(40), ValueRole));
    // Age accepts ValueRole only, so the same number under DisplayRole is refused.
    EXPECT_FALSE(m.setData(ModelIndex(0, 1), Variant(40), DisplayRole));
    EXPECT_FALSE(m.setData(ModelIndex(0, 5), Variant(40), ValueRole));
    // Without a prototype there is no append row.
    EXPECT_FALSE(m.setData(ModelIndex(2, 0), Variant(String("y")), DisplayRole));
    EXPECT_EQ(names(m), "ax");
    EXPECT_EQ(m.items()[0].age, 40);
    // Of the six calls only the two that altered a record emitted anything, and each named the
    // exact cell.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"changed 1,0", "changed 0,1"}));
}

TEST(RandomAccessModel, AppendRowThroughThePrototype)
{
    PersonModel m;
    fill(m, {"a", "b"});
    m.setPrototype(Person{"new", 99});
    SignalLog log(m);
    // Row 2 is one past the last record, so a copy of the prototype is appended first and then
    // edited. That gives the order of the signals: the insertion, the general reset, and then the
    // edited cell, because 5 differs from the prototype's 99.
    EXPECT_TRUE(m.setData(ModelIndex(2, 1), Variant(5), ValueRole));
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.items()[2].name, "new");
    EXPECT_EQ(m.items()[2].age, 5);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"inserted 2-2", "reset", "changed 2,1"}));
    // Only the row just after the last one appends.
    EXPECT_FALSE(m.setData(ModelIndex(4, 1), Variant(5), ValueRole));
    EXPECT_EQ(m.rowCount(), 3);
    // A value the prototype already has appends a record but changes nothing.
    log.lines.clear();
    // False does not mean that the model is unchanged: the setter saw 99 equal to 99, but the new
    // record stays.
    EXPECT_FALSE(m.setData(ModelIndex(3, 1), Variant(99), ValueRole));
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"inserted 3-3", "reset"}));
}

TEST(RandomAccessModel, SetDataSurvivesASetterThatDestroysTheModel)
{
    // The field's own setter, and the setter of the role tried after it.
    for (bool viaRoleSetter : {false, true}) {
        auto* m = new PersonModel;
        fill(*m, {"a"});
        bool called = false;
        // This closure belongs to the test and not to the model, so it can still write called and
        // return after deleting the model whose setter is running.
        auto destroy = [&](bool answer) {
            delete m;
            called = true;
            return answer;
        };
        PersonTraits::Field& f = m->traits().fields[1];
        if (viaRoleSetter) {
            f.setFunction = nullptr;
            // Answers true on purpose. setData must report false all the same and must not emit
            // changed from the deleted model.
            f.setFunctions[ValueRole] = [&](Person&, const Variant&) { return destroy(true); };
        } else {
            f.setFunction = [&](Person&, const ModelIndex&, const Variant&, int) {
                // False normally makes the model go on to the setter of the role. Here it must
                // first find out that it no longer exists.
                return destroy(false);
            };
            f.setFunctions[ValueRole] = [](Person&, const Variant&) {
                ADD_FAILURE() << "a dead model's setters are not tried";
                return true;
            };
        }
        int changed = 0;
        m->changed.connect([&] { ++changed; });
        EXPECT_FALSE(m->setData(ModelIndex(0, 1), Variant(3), ValueRole));
        EXPECT_TRUE(called);
        EXPECT_EQ(changed, 0);
    }

    // A view that closes the model when rows appear.
    auto* m = new PersonModel;
    m->setPrototype(Person{"p", 1});
    // The model is empty, so row 0 is the append row. The slot runs between the insertion and the
    // edit, and setData has to stop there.
    m->rowsInserted.connect([&] { delete m; });
    EXPECT_FALSE(m->setData(ModelIndex(0, 1), Variant(3), ValueRole));
}

TEST(RandomAccessModel, InsertAppendAndRemove)
{
    PersonModel m;
    SignalLog log(m);
    m.append(Person{"b"});
    m.insertItem(0, Person{"a"});
    // Positions past the end are clamped: with a and b present, 7 becomes 2. The next insertion at
    // 2 then pushes d down, giving "abcd".
    m.insertItem(7, Person{"d"});
    m.insertItem(2, Person{"c"});
    EXPECT_EQ(names(m), "abcd");
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"inserted 0-0", "reset", "inserted 0-0", "reset",
                                        "inserted 2-2", "reset", "inserted 2-2", "reset"}));
    log.lines.clear();
    EXPECT_TRUE(m.removeRow(1));
    EXPECT_FALSE(m.removeRow(3));
    m.removeAt(9);
    m.removeAt(0);
    EXPECT_EQ(names(m), "cd");
    // removeRow follows its removal with a general reset, removeAt does not. Row 3 was out of
    // range after the first removal and row 9 likewise, so neither left a trace.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"removed 1-1", "reset", "removed 0-0"}));
    EXPECT_FALSE(m.insertRow(0));
}

// Removing row 2 before row 0 keeps the second number right; the other way round, c would have
// moved up to row 1. Each removal has its own signal, followed by a single reset if anything went.
// Rows without a record are skipped, and the answer is true even when nothing was removed.
TEST(RandomAccessModel, RemoveRows)
{
    struct Case
    {
        std::vector<int> rows;
        std::string left;
        std::vector<std::string> signals;
    } cases[] = {
        {{}, "abcd", {}},
        {{2, 0}, "bd", {"removed 2-2", "removed 0-0", "reset"}},
        {{1}, "acd", {"removed 1-1", "reset"}},
        {{3, 9}, "abc", {"removed 3-3", "reset"}},
        {{5}, "abcd", {}},
    };
    for (const Case& c : cases) {
        PersonModel m;
        fill(m, {"a", "b", "c", "d"});
        SignalLog log(m);
        ModelSelection s;
        for (int row : c.rows)
            s.add(ModelIndex(row, 1));
        EXPECT_TRUE(m.removeRows(s));
        EXPECT_EQ(names(m), c.left);
        EXPECT_EQ(log.lines, c.signals) << c.left;
    }
}

// The selected rows move one step together. Moving {0, 2} down swaps a with b and c with d, giving
// "badc". If a selected row is at the edge in that direction, or has no record, the whole move is
// refused and the order stays.
TEST(RandomAccessModel, MoveRows)
{
    struct Case
    {
        std::vector<int> rows;
        int direction;
        bool moved;
        std::string order;
    } cases[] = {
        {{1, 2}, -1, true, "bcad"}, {{0, 1}, -1, false, "abcd"}, {{2}, -1, false, "abcd"},
        {{1, 2}, 1, true, "adbc"},  {{2, 3}, 1, false, "abcd"},  {{0, 2}, 1, true, "badc"},
        {{1, 7}, 1, false, "abcd"},
    };
    for (const Case& c : cases) {
        PersonModel m;
        fill(m, {"a", "b", "c", "d"});
        SignalLog log(m);
        ModelSelection s;
        for (int row : c.rows)
            s.add(ModelIndex(row, 0));
        EXPECT_EQ(m.moveRows(s, c.direction), c.moved) << c.order;
        EXPECT_EQ(names(m), c.order);
        // One signal covers the whole move, however many rows took part.
        EXPECT_EQ(log.lines.size(), c.moved ? 1u : 0u);
    }
}

// The target is a position in the list as it was before the move, and the result is the new row of
// the first moved record. Moving {0, 1} to 3 puts them before d; both came from above the target,
// so they start at 3 - 2 = 1. A target of -1 or past the end means the end. Rows without a record
// are left out, and if none remain the result is -1.
TEST(RandomAccessModel, MoveRowsTo)
{
    struct Case
    {
        std::vector<int> rows;
        int target;
        int result;
        std::string order;
    } cases[] = {
        {{0, 1}, 3, 1, "cabd"},  {{2, 3}, 0, 0, "cdab"},   {{0, 3}, 2, 1, "badc"},
        {{1, 2}, -1, 2, "adbc"}, {{0}, 99, 3, "bcda"},     {{3}, 0, 0, "dabc"},
        {{1, 8}, 0, 0, "bacd"},  {{1}, 1, 1, "abcd"},      {{1}, 2, 1, "abcd"},
        {{}, 0, -1, "abcd"},     {{-1, 7}, 0, -1, "abcd"},
    };
    for (const Case& c : cases) {
        PersonModel m;
        fill(m, {"a", "b", "c", "d"});
        SignalLog log(m);
        ModelSelection s;
        for (int row : c.rows)
            s.add(ModelIndex(row, 0));
        EXPECT_EQ(m.moveRowsTo(s, c.target), c.result) << c.order;
        EXPECT_EQ(names(m), c.order);
        // A move that ends where it began, such as row 1 to 1 or 2, still counts as done and emits
        // its signal.
        EXPECT_EQ(log.lines.size(), c.result == -1 ? 0u : 1u) << c.order;
    }
}

TEST(RandomAccessModel, Clear)
{
    PersonModel m;
    SignalLog log(m);
    m.clear();
    fill(m, {"a", "b", "c"});
    m.clear();
    EXPECT_EQ(m.rowCount(), 0);
    // Clearing an empty model sends the reset alone, since there is no range of rows to report.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"reset", "removed 0-2", "reset"}));
}

TEST(RandomAccessModel, SortsRowsOfTheRequester)
{
    PersonModel m;
    for (const char* n : {"delta", "Alpha", "charlie", "bravo"})
        m.items().push_back(Person{n});
    // Rows of the model itself.
    std::vector<int> rows{0, 1, 2, 3};
    // Only the row numbers are rearranged and the records stay put: Alpha, bravo, charlie and
    // delta are in rows 1, 3, 2 and 0. A null requester, used next, means the model's own rows as
    // well.
    m.sort(&m, rows, 0, ModelSortMode::Ascending);
    EXPECT_EQ(rows, (std::vector<int>{1, 3, 2, 0}));
    m.sort(nullptr, rows, 0, ModelSortMode::Descending);
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 3, 1}));
    m.sort(&m, rows, 0, ModelSortMode::None);
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 3, 1}));

    // Rows of a proxy that hides the first record are mapped first; a row
    // that maps to no record goes last.
    SkipProxy proxy(&m);
    std::vector<int> proxyRows{0, 5, 1, 2};
    m.sort(&proxy, proxyRows, 0, ModelSortMode::Ascending);
    // Proxy rows 0, 1 and 2 are Alpha, charlie and bravo, so the order is 0, 2, 1, still in the
    // proxy's numbering. Row 5 would be record 6, which does not exist.
    EXPECT_EQ(proxyRows, (std::vector<int>{0, 2, 1, 5}));
}

// ---------------------------------------------------------------------------
// Editors and renderer
// ---------------------------------------------------------------------------

namespace {

// Makes a distinguishable pointer that leads to no window, so it may be compared and passed on but
// not dereferenced.
wxWindow* fakeWindow(std::uintptr_t n)
{
    return reinterpret_cast<wxWindow*>(n);
}

struct DestroyLaterLog
{
    std::vector<wxWindow*> destroyed;
    // Declared after the vector its function fills, so the vector exists before the hook is
    // installed and is destroyed after the hook has been removed.
    ui::DestroyLaterHook::Scope destroyLater{[this](wxWindow* w) { destroyed.push_back(w); }};
};

} // namespace

TEST(RandomAccessModel, EditorsForRecordsAndTheAppendRow)
{
    PersonModel m;
    fill(m, {"a", "b"});
    // Applies to Name, which has no column style of its own; Age keeps its 9.
    m.traits().columnStyle = 3;
    std::vector<FieldTraitsEditorParams> calls;
    std::vector<String> records;
    for (PersonTraits::Field& f : m.traits().fields)
        f.editorFunction = [&](const Person& p, const FieldTraitsEditorParams& params) {
            calls.push_back(params);
            records.push_back(p.name);
            // The call has been stored by now, so the first editor is window 0x101.
            return fakeWindow(0x100 + calls.size());
        };
    SkipProxy proxy(&m);
    ui::ModelEditorFactory& factory = m;
    EXPECT_TRUE(factory.useRootModel());

    // Proxy row 0 is record 1.
    const ui::ModelEditorStyle style{2, 6};
    EXPECT_EQ(factory.createEditor(fakeWindow(1), proxy, ModelIndex(0, 0), style, nullptr),
              fakeWindow(0x101));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].model, &m);
    EXPECT_EQ(calls[0].parent, fakeWindow(1));
    EXPECT_EQ(calls[0].index, ModelIndex(1, 0));
    EXPECT_EQ(calls[0].style.alignment, 2);
    EXPECT_EQ(calls[0].style.textStyle, 6);
    EXPECT_FALSE(calls[0].forAppendRow);
    EXPECT_EQ(calls[0].columnStyle, 3);
    EXPECT_EQ(records[0], "b");

    // The append row edits the prototype, else a default record.
    factory.createEditor(nullptr, m, ModelIndex(2, 1), {}, nullptr);
    m.setPrototype(Person{"proto"});
    factory.createEditor(nullptr, m, ModelIndex(2, 1), {}, nullptr);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[1].forAppendRow);
    EXPECT_EQ(calls[1].columnStyle, 9);
    EXPECT_EQ(records[1], "");
    EXPECT_EQ(records[2], "proto");

    // No editor function: no editor.
    m.traits().fields[1].editorFunction = nullptr;
    EXPECT_EQ(factory.createEditor(nullptr, m, ModelIndex(0, 1), {}, nullptr), nullptr);

    // Closed editors are destroyed later, through the traits' hook for record rows.
    DestroyLaterLog log;
    factory.destroyEditor(fakeWindow(7), proxy, ModelIndex(0, 0), {}, nullptr);
    // Row 5 has no record to hand to the traits, yet the window is still destroyed. A null window,
    // tried next, is ignored.
    factory.destroyEditor(fakeWindow(8), m, ModelIndex(5, 0), {}, nullptr);
    factory.destroyEditor(nullptr, m, ModelIndex(5, 0), {}, nullptr);
    EXPECT_EQ(log.destroyed, (std::vector<wxWindow*>{fakeWindow(7), fakeWindow(8)}));
}

namespace {

// A grid cell as the fake painter sees it.
struct Cell : ui::GridCellRenderInfo
{
    Cell(const Model* grid, ModelIndex index, bool selected = false)
        : grid(grid), index(index), selected(selected)
    {}

    const Model* grid;
    ModelIndex index;
    bool selected;
};

// The downcast holds because these tests pass nothing but Cell objects to the renderer.
const Cell& cellOf(const ui::GridCellRenderInfo& info)
{
    return static_cast<const Cell&>(info);
}

// Writes each drawing step to the log and answers with fixed sizes, so a test can compare the
// steps and the widths exactly.
struct FakePainter : ui::BitmapCellPainter
{
    const Model* gridModel(const ui::GridCellRenderInfo& info) const override
    {
        return cellOf(info).grid;
    }
    ModelIndex cellIndex(const ui::GridCellRenderInfo& info) const override
    {
        return cellOf(info).index;
    }
    bool isSelected(const ui::GridCellRenderInfo& info) const override
    {
        return cellOf(info).selected;
    }
    void drawBackground(ui::GridCellRenderInfo&) override { log.push_back("background"); }
    void drawImage(ui::GridCellRenderInfo&, const Variant& image) override
    {
        log.push_back("image " + image.toString().ToStdString());
    }
    void drawContent(ui::GridCellRenderInfo&) override { log.push_back("content"); }
    int contentWidth(ui::GridCellRenderInfo&) override { return 50; }
    int imageWidth(const Variant& image) const override { return image.isEmpty() ? 0 : 16; }
    int margin() const override { return 4; }

    std::vector<std::string> log;
    // Comes last so that the log is ready before the painter is installed, and the painter is
    // removed before the log goes.
    ui::BitmapCellPainterHook::Scope installed{this};
};

} // namespace

TEST(ModelTraitsRenderer, DrawsThroughTheFieldOrTheDefault)
{
    FakePainter painter;
    auto* m = new PersonModel;
    fill(*m, {"a", "b", "c"});
    PersonTraits::Field& name = m->traits().fields[0];
    // Answers whether the field drew the cell. For b the renderer stops there; for c it goes on to
    // the default background and content. The index logged is that of the record, so proxy row 0
    // appears as 1.
    name.drawFunction = [&](const Person& p, FieldTraitsDrawParams& params) {
        painter.log.push_back("field " + p.name.ToStdString() + " " +
                              std::to_string(params.index.row()));
        return p.name == "b";
    };
    PersonTraits::Field& age = m->traits().fields[1];
    age.showsIcon = true;
    age.dataFunctions[ImageRole] = [](const Person&) { return Variant(String("plain")); };
    // Only record a, aged 10, has an image of its own for the selected state. A selected b falls
    // back to the plain one.
    age.dataFunctions[SelectedImageRole] = [](const Person& p) {
        return p.age == 10 ? Variant(String("selected")) : Variant();
    };
    // The renderer outlives the model in this test, so it has to notice the model's deletion and
    // not rely on the traits afterwards.
    RCPtr<ui::IGridCellRenderer> renderer = m->createRenderer();
    ASSERT_TRUE(renderer);
    SkipProxy proxy(m);

    struct Case
    {
        const Model* grid;
        int row, column;
        bool selected;
        std::vector<std::string> log;
        // The expected width is 54 = content 50 + margin 4 without an image, and 66 = content 50 +
        // image 16 with one. Row 7 has no record, so it gets 54 even in the icon column.
        int width;
    } cases[] = {
        // The field draws record b itself (grid row 0 of the proxy).
        {&proxy, 0, 0, false, {"field b 1"}, 54},
        {&proxy, 1, 0, false, {"field c 2", "background", "content"}, 54},
        {m, 0, 1, true, {"background", "image selected"}, 66},
        {m, 1, 1, true, {"background", "image plain"}, 66},
        {m, 1, 1, false, {"background", "image plain"}, 66},
        {m, 7, 1, false, {"background", "content"}, 54},
    };
    for (const Case& c : cases) {
        Cell cell{c.grid, ModelIndex(c.row, c.column), c.selected};
        painter.log.clear();
        renderer->draw(cell);
        EXPECT_EQ(painter.log, c.log) << c.row << "," << c.column;
        EXPECT_EQ(renderer->preferredWidth(cell), c.width);
    }

    // Once the model is gone the base draws the cell.
    delete m;
    // The proxy has lost its source too, so the index leads to no record and the Name field's
    // function is not called.
    Cell cell{&proxy, ModelIndex(0, 0)};
    painter.log.clear();
    renderer->draw(cell);
    EXPECT_EQ(painter.log, (std::vector<std::string>{"background", "content"}));
    EXPECT_EQ(renderer->preferredWidth(cell), 54);
}

// ---------------------------------------------------------------------------
// Records owned by the list
// ---------------------------------------------------------------------------

namespace {

// Counts its live instances in a counter supplied from outside, which shows whether a container
// frees or copies its records. Without a counter it is a plain value.
struct Counted
{
    explicit Counted(int value = 0, int* alive = nullptr) : value(value), alive(alive)
    {
        if (alive)
            ++*alive;
    }
    Counted(const Counted& other) : Counted(other.value, other.alive) {}
    // Assignment creates and destroys nothing, so the count stays as it is. The counter pointer is
    // left alone too, because the destructor must decrement the counter the constructor
    // incremented.
    Counted& operator=(const Counted& other)
    {
        value = other.value;
        return *this;
    }
    ~Counted()
    {
        if (alive)
            --*alive;
    }
    int value;
    int* alive;
};

struct CountedTraits : FieldTraits<Counted>
{
    CountedTraits()
    {
        addField("Value").dataFunctions[ValueRole] = [](const Counted& c) {
            return Variant(c.value);
        };
    }
};

using OwningModel = RandomAccessModel<Counted, UniqueVector<Counted>, CountedTraits>;

std::vector<int> values(const OwningModel& m)
{
    std::vector<int> out;
    for (const Counted& c : m.items())
        out.push_back(c.value);
    return out;
}

} // namespace

TEST(UniqueVector, OwnsItsRecords)
{
    // Declared outside the block, since the records' destructors still write to it when the block
    // ends.
    int alive = 0;
    {
        OwningModel m;
        for (int i = 0; i < 4; ++i)
            m.items().push_back(std::make_unique<Counted>(i, &alive));
        EXPECT_EQ(alive, 4);
        const Counted* second = &m.items()[1];
        m.removeAt(0);
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(&m.items()[0], second); // the others stay where they are
        ModelSelection s;
        s.add(ModelIndex(2, 0));
        // After the removal the values are 1, 2, 3. Moving the last to the front gives 3, 1, 2,
        // and moving rows 1 and 2 up together restores 1, 2, 3.
        EXPECT_EQ(m.moveRowsTo(s, 0), 0);
        EXPECT_EQ(values(m), (std::vector<int>{3, 1, 2}));
        EXPECT_TRUE(m.moveRows(ModelSelection(ModelIndex(1, 0), ModelIndex(2, 0)), -1));
        EXPECT_EQ(values(m), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(m.text(ModelIndex(1, 0), DisplayRole), "2");

        // Copying the container copies each record: three in the model and three in the copy.
        // Changing one in the copy therefore leaves the model's alone.
        UniqueVector<Counted> copy = m.items();
        EXPECT_EQ(alive, 6);
        copy[0].value = 9;
        EXPECT_EQ(m.items()[0].value, 1);
        copy = m.items();
        // Assignment frees the copy's three old records as it takes three new ones; without that
        // the count would be 9.
        EXPECT_EQ(alive, 6);
        m.clear();
        // The three left belong to the copy and go with it at the end of the block.
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

/*
 * Builds small property models by hand and checks their rows, cell roles, change signals, archive
 * and Variant forms, editors and drawing. Many tests start from Tree, two categories over three
 * IntProperty objects whose default is 0. A writeValue() on a property reaches the model listening
 * to it, which emits propertyChangedSignal, brings availability up to date and then emits changed.
 * Values equal to their default are left out of the archive, and reading leaves such rows alone.
 * System colours, editors and painting go through hooks installed by objects that live for one
 * test, so these must exist before the calls that use them.
 */
#include "core/models/properties/PropertyModel.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korr;

namespace {

// A property that holds its own int, with a default of 0.
class IntProperty : public PropertyBase2<IntToType<1>, int, SignedIntPolicy>
{
public:
    // The id also supplies the other texts: "mode" gets the name "MODE" and the hint "Hint of
    // mode". Searches by name therefore need the upper-case form.
    IntProperty(const char* id, int value = 0)
        : PropertyBase2(defaultZero(),
                        describeProperty(id, String(id).Upper(), "Hint of " + String(id))),
          value_(value)
    {}
    int typedValue() const override { return value_; }
    // Stores and tells nobody. Tests that expect the model to notice go through writeValue()
    // instead.
    void setTypedValue(const int& v) override { value_ = v; }

private:
    // Static because it is called to build an argument for the base class, before this object's
    // own members exist.
    static SignedIntPolicy defaultZero()
    {
        SignedIntPolicy p;
        p.setDefault(0);
        return p;
    }
    int value_;
};

RCPtr<IntProperty> intProperty(const char* id, int value = 0)
{
    return RCPtr<IntProperty>(new IntProperty(id, value));
}

// General: mode, speed. Limits: max.
struct Tree
{
    // The starting values matter to the tests: mode 1 and max 9 are off the default of 0, while
    // speed stands on it and so counts as unchanged.
    PropertyModel model;
    RCPtr<IntProperty> mode = intProperty("mode", 1);
    RCPtr<IntProperty> speed = intProperty("speed");
    RCPtr<IntProperty> max = intProperty("max", 9);
    PropertyCategory* general;
    PropertyCategory* limits;

    Tree()
    {
        general = model.findOrAddCategory("general", "General");
        limits = model.findOrAddCategory("limits", "Limits");
        model.addProperty(mode.get(), general);
        model.addProperty(speed.get(), general);
        model.addProperty(max.get(), limits);
    }
};

// --- Shape ----------------------------------------------------------------

TEST(PropertyModelShape, RowsIndexesAndParents)
{
    Tree t;
    // The id alone decides. The second call returns the existing category in spite of the other
    // name, and the row count stays at 2.
    EXPECT_EQ(t.model.findOrAddCategory("general", "Other"), t.general);
    EXPECT_EQ(t.model.rowCount(), 2);
    EXPECT_EQ(t.model.columnCount(), 2);
    const ModelIndex general = t.model.index(0, 0);
    // Top-level rows carry no private data.
    EXPECT_EQ(general.privateData(), nullptr);
    EXPECT_EQ(t.model.rowCount(general), 2);
    EXPECT_TRUE(t.model.hasChildren(general));

    const ModelIndex speed = t.model.index(1, 1, general);
    EXPECT_EQ(t.model.propertyAt(speed), t.speed.get());
    EXPECT_FALSE(t.model.hasChildren(speed));
    EXPECT_EQ(t.model.parent(speed), ModelIndex(0, 1));
    EXPECT_FALSE(t.model.parent(general).isValid());

    // Indexes that name no row.
    EXPECT_EQ(t.model.propertyAt(t.model.index(5, 0)), nullptr);
    EXPECT_EQ(t.model.flags(t.model.index(5, 0)), ModelFlags());
    EXPECT_EQ(t.model.text(t.model.index(5, 0), DisplayRole), "");
    // An index that names no row is counted like the root, so the answer is the two categories and
    // not 0. Code that walks the children has to check the index first.
    EXPECT_EQ(t.model.rowCount(t.model.index(5, 0)), 2);
}

TEST(PropertyModelShape, ParentSearchLooksAtAllChildrenBeforeDescending)
{
    PropertyModel model;
    auto a = intProperty("a");
    auto x = intProperty("x");
    auto y = intProperty("y");
    model.add(a.get());
    // The same property may stand in more than one row, and each row keeps children of its own.
    // Here y goes under the x in the second top-level row, and the x below a stays without
    // children.
    model.addProperty(x.get(), a.get());
    model.add(x.get());
    // x is under a and at the top level: the top level is searched first.
    model.addProperty(y.get(), x.get());
    const ModelIndex topX = model.index(1, 0);
    EXPECT_EQ(model.rowCount(topX), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0, model.index(0, 0))), 0);
}

TEST(PropertyModelShape, FindNodeByNameDepthFirst)
{
    PropertyModel model;
    auto a = intProperty("a");
    auto b = intProperty("b");
    auto deep = intProperty("x");
    auto shallow = intProperty("x");
    model.add(a.get());
    model.addProperty(deep.get(), a.get());
    model.add(b.get());
    model.addProperty(shallow.get(), b.get());
    // Names are the ids in upper case. The row under "A" comes before "B"
    // and the row under it.
    ASSERT_NE(model.findNode("X"), nullptr);
    // The search visits A, the X below it, B, and then the X below B, and stops at the first
    // match.
    EXPECT_EQ(model.findNode("X")->property.get(), deep.get());
    EXPECT_EQ(model.findNode("B")->property.get(), b.get());
    // The comparison respects case: "x" is the id of two rows but the name of none. An empty name
    // finds nothing either.
    EXPECT_EQ(model.findNode("x"), nullptr);
    EXPECT_EQ(model.findNode(""), nullptr);
}

TEST(PropertyModelShape, CreateEditorWithHasNoHost)
{
    // Records what createEditor() is given. The pointers made from the probe's own address are
    // mere markers that are compared and not followed.
    struct Probe : IntProperty
    {
        Probe() : IntProperty("probe") {}
        wxWindow* createEditor(Model* host, wxWindow* parent) override
        {
            seenHost = host;
            seenParent = parent;
            return reinterpret_cast<wxWindow*>(this);
        }
        // Starts non-null, so that the null seen afterwards must have been passed in and is not
        // just the initial value.
        Model* seenHost = reinterpret_cast<Model*>(this);
        wxWindow* seenParent = nullptr;
    };
    RCPtr<Probe> probe(new Probe);
    auto* parent = reinterpret_cast<wxWindow*>(&probe->seenParent);
    EXPECT_EQ(probe->createEditorWith(parent), reinterpret_cast<wxWindow*>(probe.get()));
    EXPECT_EQ(probe->seenHost, nullptr);
    EXPECT_EQ(probe->seenParent, parent);
}

TEST(PropertyModelShape, PropertyAddedTwiceIsListenedToOnce)
{
    PropertyModel model;
    auto p = intProperty("p");
    model.add(p.get());
    // A second listener entry for the same property would make one write announce two changes.
    model.add(p.get());
    int changes = 0;
    model.propertyChangedSignal.connect([&](Property*) { ++changes; });
    p->writeValue(3);
    EXPECT_EQ(changes, 1);
}

// --- Cells -----------------------------------------------------------------

TEST(PropertyModelCells, TextsFlagsColoursAndSpans)
{
    Tree t;
    // Gives each system colour its own index as the red part, so the red value in a result tells
    // which entry the model asked for.
    std::vector<RgbaColour> entries(ui::kSystemColourCount);
    for (int i = 0; i < ui::kSystemColourCount; ++i)
        entries[i] = RgbaColour{static_cast<std::uint8_t>(i), 0, 0, 255};
    // Declared after the table it captures by reference, so the hook is taken down before the
    // table goes.
    const ui::SystemColourHook::Scope systemColours([&](int e) { return entries[e]; });

    const ModelIndex general0 = t.model.index(0, 0);
    const ModelIndex general1 = t.model.index(0, 1);
    const ModelIndex mode0 = t.model.index(0, 0, general0);
    const ModelIndex mode1 = t.model.index(0, 1, general0);
    const ModelIndex speed1 = t.model.index(1, 1, general0);

    EXPECT_EQ(t.model.text(mode0, DisplayRole), "MODE");
    EXPECT_EQ(t.model.text(mode1, DisplayRole), "1");
    EXPECT_EQ(t.model.text(mode1, HintRole), "Hint of mode");
    EXPECT_EQ(t.model.text(mode1, IdentifierTextRole), "mode");
    EXPECT_EQ(t.model.text(mode1, SecondTextRole), "");

    EXPECT_EQ(t.model.flags(general0).bits(), 0x1Du);
    EXPECT_EQ(t.model.flags(mode1).bits(), 0x07u);
    EXPECT_EQ(t.model.flags(speed1).bits(), 0x0Fu);

    RgbaColour c;
    // colour() returns false when the cell has no colour of its own, and the result is then not
    // looked at. The category's background is entry 15 of the table.
    ASSERT_TRUE(t.model.colour(general1, BackgroundColourRole, c));
    EXPECT_EQ(c.red, 15);
    EXPECT_FALSE(t.model.colour(mode1, BackgroundColourRole, c));
    EXPECT_FALSE(t.model.colour(mode0, TextColourRole, c));
    // Being unavailable recolours the name cell with entry 17, while the value cell still has no
    // text colour of its own.
    t.mode->setAvailable(false);
    ASSERT_TRUE(t.model.colour(mode0, TextColourRole, c));
    EXPECT_EQ(c.red, 17);
    EXPECT_FALSE(t.model.colour(mode1, TextColourRole, c));

    // A category's first cell stretches over both columns, so the second reports a span of 0.
    // Property rows keep one column per cell.
    EXPECT_EQ(t.model.columnSpan(general0), 2);
    EXPECT_EQ(t.model.columnSpan(general1), 0);
    EXPECT_EQ(t.model.columnSpan(mode0), 1);

    EXPECT_TRUE(t.model.expandedState(general0));
    // The model stores the state in the category property itself, not in a list of its own.
    t.model.setExpandedState(general0, false);
    EXPECT_FALSE(t.general->isExpanded());
}

// --- Changes -----------------------------------------------------------------

TEST(PropertyModelChanges, AvailabilityIsUpdatedBeforeTheReset)
{
    Tree t;
    // max applies only while mode is 1.
    t.max->setAvailabilityTest([&] { return t.mode->typedValue() == 1; });
    std::vector<std::string> events;
    t.model.propertyChangedSignal.connect(
        [&](Property* p) { events.push_back("changed " + p->id().toStdString()); });
    // Availability is read at the moment of the signal. If the model reset its views before
    // updating, this would record "available" and the views would draw the old state.
    t.model.changed.connect([&](const ModelSelection& s) {
        events.push_back(std::string("reset ") +
                         (t.max->isAvailable() ? "available" : "unavailable"));
        // An empty selection stands for a reset of the whole model rather than a change to certain
        // cells.
        EXPECT_TRUE(s.isEmpty());
    });
    // mode goes from 1 to 2, so the condition on max turns false.
    t.mode->writeValue(2);
    EXPECT_EQ(events, (std::vector<std::string>{"changed mode", "reset unavailable"}));
}

TEST(PropertyModelChanges, ClearStopsListeningAndAnnouncesTheRemovedRows)
{
    Tree t;
    std::vector<std::pair<int, int>> removed;
    t.model.rowsRemoved.connect(
        [&](const ModelIndex&, int first, int last) { removed.emplace_back(first, last); });
    t.model.clear();
    // Both categories go in one announcement, rows 0 to 1, and the rows below them are not
    // announced one by one.
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(t.model.rowCount(), 0);
    // The property lives on in the Tree, so a subscription left behind would keep pointing at the
    // model.
    EXPECT_FALSE(t.mode->hasListener(&t.model));
    // An already empty model has no rows to report and must not emit an empty range.
    t.model.clear();
    EXPECT_EQ(removed.size(), 1u);
}

TEST(PropertyModelChanges, ClearingOrDestroyingTheModelWhileNotified)
{
    // Declared outside the models so that the properties outlive them and can be asked about their
    // listeners afterwards.
    auto p = intProperty("p");
    auto other = intProperty("other");
    {
        PropertyModel model;
        model.add(p.get());
        // The rows are dropped while the model is still handling the change of one of them.
        model.propertyChangedSignal.connect([&](Property*) { model.clear(); });
        p->writeValue(1);
        EXPECT_FALSE(p->hasListener(&model));
    }
    auto* model = new PropertyModel;
    model->add(p.get());
    model->add(other.get());
    bool reset = false;
    model->changed.connect([&](const ModelSelection&) { reset = true; });
    // The harder case: the model is deleted inside its own signal. Once that signal returns, the
    // handler must not touch the model again, so the reset that usually follows stays out.
    model->propertyChangedSignal.connect([&](Property*) { delete model; });
    p->writeValue(2);
    EXPECT_FALSE(reset);
    EXPECT_FALSE(p->hasListener(model));
    // A property that took no part in the change loses its listener as well, through the model's
    // destruction.
    EXPECT_FALSE(other->hasListener(model));
}

TEST(PropertyModelChanges, ModelKeepsItsPropertiesAlive)
{
    // Watches the property without holding it. When the inner block drops the test's reference the
    // model's is the last one, so the property ends with the model.
    GuardedPtr<Property> watched;
    {
        PropertyModel model;
        {
            auto p = intProperty("p");
            watched = p.get();
            model.add(p.get());
        }
        EXPECT_TRUE(watched.isValid());
    }
    EXPECT_FALSE(watched.isValid());
}

// --- Persistence ----------------------------------------------------------------

TEST(PropertyModelArchive, OnlyChangedValuesAreWrittenAndReadingKeepsTheRest)
{
    Tree t;
    korr::testing::ArchiveNode root;
    {
        korr::testing::TreeArchive out(root, false);
        t.model.serialize(out);
    }
    // mode and max differ from their default and are written, each as an element named by the id
    // with a "value" attribute. speed is 0 and leaves no trace, so general has one child.
    ASSERT_EQ(root.children.size(), 2u);
    const korr::testing::ArchiveNode* general = root.child("general");
    ASSERT_NE(general, nullptr);
    ASSERT_EQ(general->children.size(), 1u);
    EXPECT_EQ(general->children[0]->name, "mode");
    EXPECT_EQ(general->children[0]->attributes.at("value"), "1");
    EXPECT_EQ(root.child("limits")->child("max")->attributes.at("value"), "9");

    // Moves each property away from its first value, so that what was read can be told from what
    // was left alone: mode returns to 1 and max to 9, but speed stays at 6.
    t.mode->writeValue(5);
    t.speed->writeValue(6);
    t.max->writeValue(7);
    {
        korr::testing::TreeArchive in(root, true);
        t.model.serialize(in);
    }
    EXPECT_EQ(t.mode->typedValue(), 1);
    EXPECT_EQ(t.max->typedValue(), 9);
    // No element: left as it was.
    EXPECT_EQ(t.speed->typedValue(), 6);
}

TEST(PropertyModelArchive, ExcludedCategoriesAreSkippedWithTheirChildren)
{
    Tree t;
    // Set on the category alone, yet max below it vanishes too, although its 9 is off the default.
    t.limits->excludeFromSave();
    korr::testing::ArchiveNode root;
    korr::testing::TreeArchive out(root, false);
    t.model.serialize(out);
    EXPECT_EQ(root.child("limits"), nullptr);
    EXPECT_NE(root.child("general"), nullptr);
}

TEST(PropertyModelArchive, RowWithoutPropertyFails)
{
    PropertyModel model;
    {
        auto p = intProperty("p", 3);
        model.add(p.get());
    }
    // The model's reference is the last one; dropping it from outside
    // leaves the row without a property.
    model.propertyAt(model.index(0, 0))->release();
    ASSERT_EQ(model.propertyAt(model.index(0, 0)), nullptr);
    korr::testing::ArchiveNode root;
    korr::testing::TreeArchive out(root, false);
    // Writing stops with an exception instead of leaving the row out without notice.
    EXPECT_THROW(model.serialize(out), Exception);
}

TEST(PropertyModelVariant, TreeOfMaps)
{
    PropertyModel empty;
    // An empty model gives an empty list, not a null Variant.
    EXPECT_EQ(empty.toVariant(), Variant(Variant::List{}));

    Tree t;
    const Variant v = t.model.toVariant();
    const Variant::List rows = v.toArray();
    ASSERT_EQ(rows.size(), 2u);
    // Each row is taken through its JSON form to get a map whose keys can be looked up.
    const Variant::Map general = Variant::fromJsonObject(rows[0].toJson());
    EXPECT_EQ(general.at("id"), Variant("general"));
    EXPECT_EQ(general.at("name"), Variant("General"));
    const Variant::List children = general.at("properties").toArray();
    ASSERT_EQ(children.size(), 2u);
    const Variant::Map mode = Variant::fromJsonObject(children[0].toJson());
    EXPECT_EQ(mode.at("value").toInt(), 1);
    EXPECT_EQ(mode.at("hint"), Variant("Hint of mode"));
    // A row without children has no "properties" key at all, so a reader must not expect an empty
    // list there.
    EXPECT_EQ(mode.count("properties"), 0u);
}

// --- Editors and drawing -----------------------------------------------------------

TEST(PropertyModelEditors, RowsCreateTheirPropertysEditor)
{
    // Takes over the making of editors and counts those alive, so it has to exist before the first
    // createEditor().
    korr::testing::FakeEditorFactory factory;
    Tree t;
    const ModelIndex mode1 = t.model.index(0, 1, t.model.index(0, 0));
    wxWindow* editor = t.model.createEditor(nullptr, t.model, mode1, {}, nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(factory.count(), 1u);
    t.model.destroyEditor(editor, t.model, mode1, {}, nullptr);
    EXPECT_EQ(factory.count(), 0u);
    // A category row has nothing to edit and row 9 does not exist; both give null, which callers
    // must expect.
    EXPECT_EQ(t.model.createEditor(nullptr, t.model, t.model.index(0, 1), {}, nullptr), nullptr);
    EXPECT_EQ(t.model.createEditor(nullptr, t.model, t.model.index(9, 1), {}, nullptr), nullptr);
}

// Carries what the painter hooks need to answer questions about a cell, with the font weight as
// the one thing that drawing changes.
struct Cell : ui::GridCellRenderInfo
{
    Cell(const Model* model, ModelIndex index) : model(model), index(index) {}

    const Model* model;
    ModelIndex index;
    int weight = 400;
};

// The downcast holds because the objects passed to draw() in these tests are Cells.
Cell& cellOf(ui::GridCellRenderInfo& info)
{
    return static_cast<Cell&>(info);
}

const Cell& cellOf(const ui::GridCellRenderInfo& info)
{
    return static_cast<const Cell&>(info);
}

// Serves as painter and font hook at once: the renderer sets a weight through the hook, and the
// painter notes the weight in force when the content is drawn.
struct Painter : ui::BitmapCellPainter, ui::CellFontHook
{
    const Model* gridModel(const ui::GridCellRenderInfo& info) const override
    {
        return cellOf(info).model;
    }
    ModelIndex cellIndex(const ui::GridCellRenderInfo& info) const override
    {
        return cellOf(info).index;
    }
    bool isSelected(const ui::GridCellRenderInfo&) const override { return false; }
    void drawBackground(ui::GridCellRenderInfo&) override {}
    void drawImage(ui::GridCellRenderInfo&, const Variant&) override {}
    void drawContent(ui::GridCellRenderInfo& info) override
    {
        drawn.push_back(cellOf(info).weight);
    }
    int contentWidth(ui::GridCellRenderInfo&) override { return 0; }
    int imageWidth(const Variant&) const override { return 0; }
    int margin() const override { return 0; }
    int fontWeight(const ui::GridCellRenderInfo& info) const override
    {
        return cellOf(info).weight;
    }
    void setFontWeight(ui::GridCellRenderInfo& info, int weight) override
    {
        cellOf(info).weight = weight;
    }

    std::vector<int> drawn;
    // The scopes install this object and are its last members, so they are taken down first,
    // before the list of drawn weights goes.
    ui::BitmapCellPainterHook::Scope installedPainter{this};
    ui::InstalledCellFontHook::Scope installedFontHook{this};
};

TEST(PropertyGridRenderer, ValuesOffTheirDefaultAreBold)
{
    Painter painter;
    Tree t;
    RCPtr<PropertyGridCellRenderer> renderer(new PropertyGridCellRenderer(&t.model));
    const ModelIndex general = t.model.index(0, 0);
    Cell cells[] = {
        {&t.model, t.model.index(0, 1, general)}, // mode 1: bold
        {&t.model, t.model.index(1, 1, general)}, // speed 0: default
        {&t.model, t.model.index(0, 0, general)}, // a name
    };
    for (Cell& cell : cells)
        renderer->draw(cell);
    // mode is 1 against a default of 0, so its value is drawn at 700; speed is at its default. The
    // name cell of mode stays at 400, since the bold marks the value column alone.
    EXPECT_EQ(painter.drawn, (std::vector<int>{700, 400, 400}));
    // The former weight is back.
    EXPECT_EQ(cells[0].weight, 400);
}

} // namespace

namespace {

TEST(PropertyModelArchive, XmlFormIsOneElementPerSavedProperty)
{
    Tree t;
    t.speed->writeValue(4);
    String xml;
    {
        // The blocks fix the order: the view element is closed before the text is taken from the
        // archive.
        ArchiveXml out(ArchiveWrite);
        {
            ArchiveElement view(L"view", out);
            t.model.serialize(out);
        }
        out.writeToString(xml, false);
    }
    std::string text = xml.toStdString();
    // Drops the line breaks and tabs, so that the comparison does not depend on how the output is
    // laid out.
    std::erase_if(text, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
    EXPECT_NE(text.find("<general><mode value=\"1\"/><speed value=\"4\"/></general>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<limits><max value=\"9\"/></limits>"), std::string::npos) << text;

    // Both go back to 0, so the 1 and 4 checked at the end must come from the text.
    t.mode->writeValue(0);
    t.speed->writeValue(0);
    ArchiveXml in(ArchiveRead);
    in.readFromString(xml);
    {
        ArchiveElement view(L"view", in);
        ASSERT_TRUE(view.entered());
        t.model.serialize(in);
    }
    EXPECT_EQ(t.mode->typedValue(), 1);
    EXPECT_EQ(t.speed->typedValue(), 4);
}

} // namespace

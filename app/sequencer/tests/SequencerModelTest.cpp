#include "app/sequencer/SequencerModel.h"
#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/SeqItemSetVariable.h"
#include "app/sequencer/SeqItemWait.h"
#include "app/sequencer/tests/SeqTestSteps.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/ModelSelection.h"

#include <gtest/gtest.h>

#include <string>

using korr::ModelIndex;
using korr::ModelSelection;
using korr::String;
using seqtest::TestStep;
using txcore::SeqItem;
using txcore::SeqItemGoto;
using txcore::SeqItemGroup;
using txcore::SeqItemState;
using txcore::SequencerModel;

namespace {

txcore::SeqItemKindRegistry& kinds()
{
    static txcore::SeqItemKindRegistry registry = [] {
        txcore::SeqItemKindRegistry r;
        txcore::registerSequencer(r);
        r.add<TestStep>(String("TestStep"));
        return r;
    }();
    return registry;
}

// An environment and a model over the registry of the tests.
struct Tree
{
    txcore::SequencerEnv env;
    SequencerModel model{&env, &kinds()};

    template <class T = TestStep>
    T* add(const ModelIndex& parent, const char* name)
    {
        auto* step = new T(&model);
        step->setName(name);
        model.appendItem(parent, step);
        return step;
    }
    ModelIndex at(const SeqItem* step) const { return model.indexOfItem(step); }
};

template <class F>
String writeXml(F write)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement items(L"items", archive);
        write(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

template <class F>
void readXml(const String& text, F read)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement items(L"items", archive);
    read(archive);
}

// The tree as text: names, children in brackets.
std::string shape(const SequencerModel& model, const ModelIndex& parent = ModelIndex::root())
{
    std::string out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const ModelIndex index = model.index(r, 0, parent);
        if (r)
            out += " ";
        out += model.item(index)->name().toUtf8();
        if (model.rowCount(index))
            out += "(" + shape(model, index) + ")";
    }
    return out;
}

} // namespace

TEST(SequencerModelTest, EmptySequenceWritesNoSteps)
{
    Tree t;
    const String xml = writeXml([&](korr::Archive& a) { t.model.serialize(a); });
    EXPECT_EQ(xml.Find("test"), wxNOT_FOUND) << xml.toUtf8();
    Tree back;
    readXml(xml, [&](korr::Archive& a) { back.model.serialize(a); });
    EXPECT_EQ(back.model.rowCount(), 0);
}

TEST(SequencerModelTest, NestedStepsRoundTrip)
{
    Tree t;
    auto* g = t.add<SeqItemGroup>(ModelIndex::root(), "g");
    auto* inner = t.add<SeqItemGroup>(t.at(g), "inner");
    TestStep* deep = t.add(t.at(inner), "deep");
    deep->setRepeatCount(4);
    deep->setConditionScript("function run() { return 1 < 2; }");
    deep->setEnabled(false);
    t.add(t.at(g), "g2");
    auto* go = t.add<SeqItemGoto>(ModelIndex::root(), "go");
    go->setGotoName("deep");
    go->setFailMode(txcore::SeqItemFailMode::Continue);
    auto* set = t.add<txcore::SeqItemSetVariable>(t.at(g), "set");
    set->setVariableName("v");
    set->setValueText("{\"a\": \"]]>\"}");
    t.add<txcore::SeqItemWait>(ModelIndex::root(), "wait")->setDuration(250);

    const String xml = writeXml([&](korr::Archive& a) { t.model.serialize(a); });
    Tree back;
    back.add(ModelIndex::root(), "replaced");
    readXml(xml, [&](korr::Archive& a) { back.model.serialize(a); });
    EXPECT_EQ(shape(back.model), "g(inner(deep) g2 set) go wait");
    auto* readDeep = dynamic_cast<TestStep*>(back.model.findItemByName("deep"));
    ASSERT_NE(readDeep, nullptr);
    EXPECT_EQ(readDeep->repeatCount(), 4u);
    EXPECT_FALSE(readDeep->isEnabled());
    EXPECT_EQ(readDeep->conditionScript(), "function run() { return 1 < 2; }");
    EXPECT_EQ(readDeep->model(), &back.model);
    auto* readGo = dynamic_cast<SeqItemGoto*>(back.model.findItemByName("go"));
    ASSERT_NE(readGo, nullptr);
    EXPECT_EQ(readGo->gotoName(), "deep");
    EXPECT_EQ(readGo->description(), "Goto Test: deep");
    EXPECT_EQ(readGo->failMode(), txcore::SeqItemFailMode::Continue);
    auto* readSet = dynamic_cast<txcore::SeqItemSetVariable*>(back.model.findItemByName("set"));
    ASSERT_NE(readSet, nullptr);
    EXPECT_EQ(readSet->valueText(), "{\"a\": \"]]>\"}");
    EXPECT_EQ(readSet->description(), "Set v = {\"a\": \"]]>\"}");
    auto* readWait = dynamic_cast<txcore::SeqItemWait*>(back.model.findItemByName("wait"));
    ASSERT_NE(readWait, nullptr);
    EXPECT_EQ(readWait->duration(), 250u);
    // The same text again: the form is stable.
    EXPECT_EQ(writeXml([&](korr::Archive& a) { back.model.serialize(a); }), xml);
}

TEST(SequencerModelTest, ReadingSkipsUnknownKindsWithTheirChildren)
{
    const String xml = "<items>"
                       "<test class='TestStep'><properties><test><name value='a'/></test>"
                       "</properties></test>"
                       "<test class='SeqItemNothing'><test class='TestStep'/></test>"
                       "<test><test class='TestStep'/></test>"
                       "<test class='seqitemgroup'><properties><test><name value='g'/></test>"
                       "</properties><test class='TestStep'><properties><test>"
                       "<name value='c'/></test></properties></test></test>"
                       "</items>";
    Tree t;
    readXml(xml, [&](korr::Archive& a) { t.model.serialize(a); });
    EXPECT_EQ(shape(t.model), "a g(c)");
}

TEST(SequencerModelTest, ReadingRefusesDeepNestingAndKeepsWhatItRead)
{
    std::string xml = "<items><test class='TestStep'/>";
    for (int i = 0; i < SequencerModel::kMaxDepth + 1; ++i)
        xml += "<test class='SeqItemGroup'>";
    for (int i = 0; i < SequencerModel::kMaxDepth + 1; ++i)
        xml += "</test>";
    xml += "</items>";
    Tree t;
    EXPECT_THROW(readXml(String::fromUtf8(xml), [&](korr::Archive& a) { t.model.serialize(a); }),
                 korr::ArchiveException);
    EXPECT_EQ(t.model.rowCount(), 2);
}

TEST(SequencerModelTest, WritingAnUnregisteredKindFails)
{
    txcore::SequencerEnv env;
    txcore::SeqItemKindRegistry none;
    SequencerModel model(&env, &none);
    model.appendItem(ModelIndex::root(), new TestStep(&model));
    try {
        writeXml([&](korr::Archive& a) { model.serialize(a); });
        ADD_FAILURE();
    } catch (const korr::ArchiveException& e) {
        EXPECT_TRUE(String(e.what()).StartsWith("Unrecognized type when writing, '"));
    }
}

TEST(SequencerModelTest, CopyAndPaste)
{
    Tree t;
    auto* g = t.add<SeqItemGroup>(ModelIndex::root(), "g");
    TestStep* c1 = t.add(t.at(g), "c1");
    TestStep* c2 = t.add(t.at(g), "c2");
    t.add(ModelIndex::root(), "b");
    ModelSelection copied;
    copied.add(t.at(c1));
    copied.add(t.at(g));
    const String xml = writeXml([&](korr::Archive& a) { t.model.writeItems(a, copied); });

    // Before a selected child, inside its group; without a row at the end.
    readXml(xml, [&](korr::Archive& a) { t.model.readItems(a, t.at(c2)); });
    EXPECT_EQ(shape(t.model), "g(c1 g(c1 c2) c2) b");
    readXml(xml, [&](korr::Archive& a) { t.model.readItems(a, ModelIndex()); });
    EXPECT_EQ(shape(t.model), "g(c1 g(c1 c2) c2) b g(c1 c2)");
}

TEST(SequencerModelTest, MovesAndRemovals)
{
    Tree t;
    auto* g = t.add<SeqItemGroup>(ModelIndex::root(), "g");
    TestStep* c1 = t.add(t.at(g), "c1");
    TestStep* c2 = t.add(t.at(g), "c2");
    TestStep* b = t.add(ModelIndex::root(), "b");
    TestStep* d = t.add(ModelIndex::root(), "d");

    // Onto itself or into its own child: refused.
    EXPECT_FALSE(
        t.model.moveItems(SequencerModel::MoveInto, t.at(c1), ModelSelection(t.at(g)), nullptr));
    EXPECT_FALSE(
        t.model.moveItems(SequencerModel::MoveBefore, t.at(g), ModelSelection(t.at(g)), nullptr));
    EXPECT_EQ(shape(t.model), "g(c1 c2) b d");

    ModelSelection moved;
    EXPECT_TRUE(
        t.model.moveItems(SequencerModel::MoveAfter, t.at(c2), ModelSelection(t.at(b)), &moved));
    EXPECT_EQ(shape(t.model), "g(c1 c2 b) d");
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(t.model.item(moved.first()), b);
    EXPECT_TRUE(
        t.model.moveItems(SequencerModel::MoveBefore, t.at(c1), ModelSelection(t.at(d)), nullptr));
    EXPECT_EQ(shape(t.model), "g(d c1 c2 b)");
    EXPECT_TRUE(
        t.model.moveItems(SequencerModel::MoveInto, t.at(c1), ModelSelection(t.at(b)), nullptr));
    EXPECT_EQ(shape(t.model), "g(d c1(b) c2)");

    t.model.insertItemBefore(new TestStep(&t.model), t.at(c2));
    t.model.item(t.model.index(2, 0, t.at(g)))->setName("new");
    t.model.insertItemBefore(new TestStep(&t.model), ModelIndex());
    t.model.item(t.model.index(1, 0))->setName("end");
    EXPECT_EQ(shape(t.model), "g(d c1(b) new c2) end");

    ModelSelection gone;
    gone.add(t.at(b));
    gone.add(t.at(c1));
    gone.add(t.at(d));
    EXPECT_TRUE(t.model.removeItems(gone));
    EXPECT_EQ(shape(t.model), "g(new c2) end");
    EXPECT_FALSE(t.at(b).isValid());
}

TEST(SequencerModelTest, FindsAndSelectsByName)
{
    Tree t;
    auto* g = t.add<SeqItemGroup>(ModelIndex::root(), "g");
    auto* h = t.add<SeqItemGroup>(t.at(g), "h");
    TestStep* deepX = t.add(t.at(h), "x");
    auto* k = t.add<SeqItemGroup>(ModelIndex::root(), "k");
    TestStep* shallowX = t.add(t.at(k), "x");
    // A level's own children before their subtrees, each subtree in turn.
    EXPECT_EQ(t.model.findItemByName("x"), deepX);
    TestStep* topX = t.add(ModelIndex::root(), "x");
    EXPECT_EQ(t.model.findItemByName("x"), topX);
    EXPECT_EQ(t.model.findItemByName("X"), nullptr);
    EXPECT_EQ(t.model.selectItemsByName("x"),
              (std::vector<ModelIndex>{t.at(deepX), t.at(shallowX), t.at(topX)}));
    EXPECT_TRUE(t.model.selectItemsByName("X").empty());
    EXPECT_TRUE(t.model.selectItemsByName("none").empty());
}

TEST(SequencerModelTest, CellsShowTheSteps)
{
    Tree t;
    t.env.setVariable("x", korr::Variant(5));
    auto* g = t.add<SeqItemGroup>(ModelIndex::root(), "g");
    TestStep* s = t.add(ModelIndex::root(), "s");
    s->setDescription("x=$(x)");
    const ModelIndex name = t.at(s);
    const ModelIndex description = t.model.index(name.row(), 1);
    const ModelIndex status = t.model.index(name.row(), 2);
    EXPECT_EQ(t.model.columnCount(), 3);
    EXPECT_EQ(t.model.columnTitle(2), "Status");
    EXPECT_EQ(t.model.flags(name).bits(), 39u);
    EXPECT_EQ(t.model.flags(status).bits(), 7u);
    EXPECT_EQ(t.model.text(description, korr::DisplayRole), "x=5");
    EXPECT_EQ(t.model.text(t.model.index(0, 1), korr::DisplayRole), "Group");
    EXPECT_EQ(t.model.text(status, korr::DisplayRole), "Stopped");
    EXPECT_TRUE(t.model.canExpand(t.at(g)));
    EXPECT_FALSE(t.model.hasChildren(t.at(g)));

    korr::RgbaColour colour;
    EXPECT_FALSE(t.model.colour(status, korr::BackgroundColourRole, colour));
    s->setState(SeqItemState::Skipped);
    ASSERT_TRUE(t.model.colour(status, korr::BackgroundColourRole, colour));
    EXPECT_EQ(colour, (korr::RgbaColour{170, 170, 255, 255}));
    ASSERT_TRUE(t.model.colour(status, korr::TextColourRole, colour));
    EXPECT_EQ(colour, (korr::RgbaColour{0, 0, 0, 255}));
    s->setState(SeqItemState::Canceled);
    ASSERT_TRUE(t.model.colour(status, korr::TextColourRole, colour));
    EXPECT_EQ(colour, (korr::RgbaColour{255, 255, 255, 255}));
    EXPECT_FALSE(t.model.colour(name, korr::BackgroundColourRole, colour));

    int changes = 0;
    t.model.changed.connect([&] { ++changes; });
    EXPECT_EQ(t.model.data(name, korr::CheckStateRole).toInt(), 1);
    EXPECT_TRUE(t.model.setData(name, korr::Variant(0), korr::CheckStateRole));
    EXPECT_FALSE(s->isEnabled());
    EXPECT_EQ(changes, 1);
}

// The objects chosen for a new calibration aspect: moves between the lists,
// a choice preloaded from an aspect file and the aspect built from it.
#include "app/calmodel/AspectItemSelection.h"
#include "core/foundation/base/String.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace korr::calmodel_test::aspect_selection {

using Selection = AspectItemSelection;
using List = std::vector<int>;

class Settings : public IAspectSelectionSettings
{
public:
    void aspectLoaded(const String& file) override { loaded.push_back(file); }
    std::vector<String> loaded;
};

class AspectItemSelectionTest : public ::testing::Test
{
protected:
    AspectItemSelectionTest()
    {
        for (int i = 0; i < 2; ++i)
            vdf->createOption()->setName(String(String("Option %0").arg(i)));
        vdf->createTable()->setName("Trim");
        for (int i = 0; i < 10; ++i)
            vdf->createMap()->setName(String(String("Map %0").arg(i)));
        ecu.setDefinition(vdf.get());
    }
    ~AspectItemSelectionTest() override
    {
        ecu.setCalibration(nullptr);
        ecu.setDefinition(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // An aspect file naming the objects of each kind.
    String aspectFile(const std::vector<std::pair<int, const char*>>& entries)
    {
        vellora::CalibrationAspect aspect;
        for (const auto& [kind, name] : entries)
            aspect.createItem(kind, String(name));
        std::filesystem::create_directories(folder);
        const std::filesystem::path path = folder / "chosen.aspectx";
        std::ofstream(path) << aspect.xmlText().toUtf8();
        return String(path.string());
    }

    std::unique_ptr<vellora::Vdf> vdf = std::make_unique<vellora::Vdf>();
    vellora::Ecu ecu{nullptr};
    Settings settings;
    std::vector<String> reports;
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("aspect-selection-" + std::to_string(::getpid()));
};

TEST_F(AspectItemSelectionTest, EveryObjectStartsAvailable)
{
    Selection selection(ecu, &settings);
    EXPECT_EQ(selection.available(Selection::kOptions), (List{0, 1}));
    EXPECT_EQ(selection.available(Selection::kTables), (List{0}));
    EXPECT_EQ(selection.available(Selection::kMaps).size(), 10u);
    EXPECT_TRUE(selection.chosen(Selection::kMaps).empty());
    // Only the three kinds have lists.
    EXPECT_FALSE(Selection::isSupportedKind(8));
    EXPECT_TRUE(selection.available(8).empty());
    selection.include(8, {0});
    EXPECT_TRUE(selection.chosen(8).empty());
}

TEST_F(AspectItemSelectionTest, ChosenIndexesStaySortedAndMoveOnce)
{
    Selection selection(ecu, &settings);
    int changes = 0;
    selection.listsChanged.connect([&] { ++changes; });
    selection.include(Selection::kMaps, {5});
    selection.include(Selection::kMaps, {2, 9});
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{2, 5, 9}));
    EXPECT_EQ(changes, 2);
    // Choosing one already chosen changes nothing.
    selection.include(Selection::kMaps, {5});
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{2, 5, 9}));
    EXPECT_EQ(selection.available(Selection::kMaps), (List{0, 1, 3, 4, 6, 7, 8}));
    EXPECT_TRUE(selection.isIncluded(Selection::kMaps, 9));
    selection.exclude(Selection::kMaps, {5, 4});
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{2, 9}));
    EXPECT_EQ(selection.available(Selection::kMaps), (List{0, 1, 3, 4, 5, 6, 7, 8}));
}

TEST_F(AspectItemSelectionTest, AnAspectFileChoosesTheObjectsTheDefinitionHas)
{
    Selection selection(ecu, &settings, [this](const String& text) { reports.push_back(text); });
    selection.include(Selection::kOptions, {0});
    const String file =
        aspectFile({{10, "Map 7"}, {10, "No such map"}, {10, "Map 3"}, {7, "Option 1"}});
    ASSERT_TRUE(selection.loadTemplate(file));
    EXPECT_EQ(settings.loaded, std::vector<String>{file});
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{3, 7}));
    // The lists were filled again first.
    EXPECT_EQ(selection.chosen(Selection::kOptions), (List{1}));
    EXPECT_TRUE(selection.chosen(Selection::kTables).empty());
}

TEST_F(AspectItemSelectionTest, AFileThatIsNoAspectLeavesTheChoice)
{
    Selection selection(ecu, &settings, [this](const String& text) { reports.push_back(text); });
    selection.include(Selection::kMaps, {1});
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "broken.aspectx";
    std::ofstream(path) << "<?xml version=\"1.0\"?><layout/>";
    EXPECT_FALSE(selection.loadTemplate(String(path.string())));
    EXPECT_FALSE(reports.empty());
    EXPECT_TRUE(settings.loaded.empty());
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{1}));
}

TEST_F(AspectItemSelectionTest, TheAspectHoldsTheChosenObjects)
{
    vellora::Calibration image(*vdf);
    ecu.setCalibration(&image);
    Selection selection(ecu, &settings);
    EXPECT_NE(selection.buildAspect(), nullptr);
    selection.include(Selection::kMaps, {4, 1});
    selection.include(Selection::kTables, {0});
    const std::unique_ptr<vellora::CalibrationAspect> aspect = selection.buildAspect();
    ASSERT_NE(aspect, nullptr);
    EXPECT_NE(aspect->item(10, "Map 1"), nullptr);
    EXPECT_NE(aspect->item(10, "Map 4"), nullptr);
    EXPECT_EQ(aspect->item(10, "Map 0"), nullptr);
    EXPECT_NE(aspect->item(9, "Trim"), nullptr);
    EXPECT_EQ(aspect->identities().size(), 1u);

    // Without include-all the choice starts from the image's aspect.
    image.setAspect(aspect.get());
    Selection current(ecu, &settings, {}, false);
    EXPECT_EQ(current.chosen(Selection::kMaps), (List{1, 4}));
    EXPECT_EQ(current.chosen(Selection::kTables), (List{0}));
    image.setAspect(nullptr);
}

TEST_F(AspectItemSelectionTest, MoveCommandsRecordWhatMovedWithTheirNames)
{
    CommandHistory history;
    Selection selection(ecu, &settings, {}, true, &history);
    using In = Selection::MoveCommand<1>;
    using Out = Selection::MoveCommand<0>;
    selection.include(Selection::kMaps, {2});
    const auto in = [&](List rows) { return std::make_unique<In>(selection, Selection::kMaps, rows); };
    const auto out = [&](List rows) {
        return std::make_unique<Out>(selection, Selection::kMaps, rows);
    };
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<Command>(bool& empty)> make;
        const char* description; // null: the command is empty
    };
    const auto of = [](auto made, bool& empty) {
        empty = made->isEmpty();
        return std::unique_ptr<Command>(std::move(made));
    };
    const Case cases[] = {
        // A stale selection of a row already included moves nothing.
        {"stale", [&](bool& e) { return of(in({2}), e); }, nullptr},
        {"one in", [&](bool& e) { return of(in({3, 2}), e); }, "Added Map 3"},
        {"several in", [&](bool& e) { return of(in({4, 5}), e); }, "Added Multiple Items"},
        {"one out", [&](bool& e) { return of(out({2, 7}), e); }, "Removed Map 2"},
        {"several out", [&](bool& e) { return of(out({4, 5}), e); }, "Remove Multiple Items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool empty = false;
        std::unique_ptr<Command> command = c.make(empty);
        EXPECT_EQ(empty, c.description == nullptr);
        if (empty)
            continue;
        EXPECT_EQ(command->description(), String(c.description));
        selection.execute(std::move(command));
    }
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{3}));
    EXPECT_EQ(history.position(), 4);
    history.undo();
    history.undo();
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{2, 3, 4, 5}));

    // A whole list is recorded even when it is empty.
    selection.execute(std::make_unique<Selection::MoveAllCommand<1>>(selection, Selection::kTables));
    auto all = std::make_unique<Selection::MoveAllCommand<1>>(selection, Selection::kTables);
    EXPECT_TRUE(all->isEmpty());
    EXPECT_EQ(all->description(), String("Added Multiple Items"));
    const int before = history.position();
    selection.execute(std::move(all));
    EXPECT_EQ(history.position(), before + 1);
}

TEST_F(AspectItemSelectionTest, UndoTellsTheKindItMoved)
{
    CommandHistory history;
    Selection selection(ecu, &settings, {}, true, &history);
    std::vector<int> kinds;
    selection.kindChanged.connect([&](int kind) { kinds.push_back(kind); });
    selection.execute(std::make_unique<Selection::MoveAllCommand<1>>(selection, Selection::kTables));
    selection.execute(std::make_unique<Selection::MoveCommand<1>>(selection, Selection::kMaps,
                                                                  List{1}));
    kinds.clear();
    history.undo();
    history.undo();
    EXPECT_EQ(kinds, (std::vector<int>{Selection::kMaps, Selection::kTables}));
    EXPECT_TRUE(selection.chosen(Selection::kTables).empty());
    history.redo();
    EXPECT_EQ(selection.chosen(Selection::kTables), (List{0}));
}

TEST_F(AspectItemSelectionTest, AddObjectIncludesDefinitionItemsOfTheAspectKinds)
{
    CommandHistory history;
    Selection selection(ecu, &settings, {}, true, &history);
    selection.addObject(*vdf->mapAt(6));
    selection.addObject(*vdf->mapAt(6)); // already included: not recorded again
    selection.addObject(*vdf->createUserScalar());
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{6}));
    EXPECT_EQ(history.position(), 1);
    EXPECT_EQ(history.text(history.index(1, 0), 5), String("Added Map 6"));
}

TEST_F(AspectItemSelectionTest, ATemplateWithoutItemsChangesNothing)
{
    CommandHistory history;
    Selection selection(ecu, &settings, {}, true, &history);
    selection.execute(std::make_unique<Selection::MoveCommand<1>>(selection, Selection::kMaps,
                                                                  List{1}));
    EXPECT_FALSE(selection.loadTemplate(aspectFile({})));
    EXPECT_EQ(history.position(), 1);
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{1}));
    EXPECT_TRUE(settings.loaded.empty());
    // A template with items is not undoable: the history is cleared.
    EXPECT_TRUE(selection.loadTemplate(aspectFile({{10, "map 8"}})));
    EXPECT_EQ(history.position(), 0);
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{8}));
}

// An object whose dependencies are given, to build any graph.
class Linked : public vellora::Option
{
public:
    using vellora::Option::Option;
    int dependencyCount() const override { return int(links.size()); }
    vellora::MetaObject* getDependency(int index, vellora::ICalibration* = nullptr) const override
    {
        return index >= 0 && index < int(links.size()) ? links[index] : nullptr;
    }
    std::vector<vellora::MetaObject*> links;
};

class LinkedScalar : public vellora::UserScalar
{
public:
    using vellora::UserScalar::UserScalar;
    int dependencyCount() const override { return int(links.size()); }
    vellora::MetaObject* getDependency(int index, vellora::ICalibration* = nullptr) const override
    {
        return index >= 0 && index < int(links.size()) ? links[index] : nullptr;
    }
    std::vector<vellora::MetaObject*> links;
};

TEST(CalAspectDependencies, EachObjectIsWalkedOnceAndUserScalarsGiveTheirScaling)
{
    Linked a(String("A"), nullptr), b(String("B"), nullptr), c(String("C"), nullptr),
        scale(String("Scale"), nullptr);
    LinkedScalar scalar(String("Units"), nullptr), inner(String("Inner"), nullptr);
    // A cycle A -> B -> C -> A, C scaled by a user scalar that depends on
    // the option "Scale" (which leads back to A, and to itself through
    // another user scalar).
    a.links = {&b};
    b.links = {&c, &a};
    c.links = {&a, &scalar};
    scalar.links = {&scale, &inner};
    inner.links = {&scale, &scalar};
    scale.links = {&a, &scale};
    std::vector<vellora::MetaObject*> scaling;
    const std::vector<vellora::MetaObject*> got =
        CalAspectCreator::collectWithDependencies({&a, nullptr, &a}, scaling);
    EXPECT_EQ(got, (std::vector<vellora::MetaObject*>{&a, &b, &c}));
    // What the user scalar depends on, once each; A, B and C are options
    // here and so are reached under the scalar too.
    EXPECT_EQ(scaling.front(), &scale);
    EXPECT_EQ(std::count(scaling.begin(), scaling.end(), &scale), 1);
    EXPECT_EQ(std::count(scaling.begin(), scaling.end(), &scalar), 0);
    EXPECT_EQ(std::count(scaling.begin(), scaling.end(), &inner), 0);
}

} // namespace korr::calmodel_test::aspect_selection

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
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
    selection.choose(8, {0});
    EXPECT_TRUE(selection.chosen(8).empty());
}

TEST_F(AspectItemSelectionTest, ChosenIndexesStaySortedAndMoveOnce)
{
    Selection selection(ecu, &settings);
    int changes = 0;
    selection.changed.connect([&] { ++changes; });
    selection.choose(Selection::kMaps, {5});
    selection.choose(Selection::kMaps, {2, 9});
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{2, 5, 9}));
    EXPECT_EQ(changes, 2);
    // Choosing one already chosen changes nothing.
    selection.choose(Selection::kMaps, {5});
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{2, 5, 9}));
    EXPECT_EQ(selection.available(Selection::kMaps), (List{0, 1, 3, 4, 6, 7, 8}));
    EXPECT_TRUE(selection.isChosen(Selection::kMaps, 9));
    selection.unchoose(Selection::kMaps, {5, 4});
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{2, 9}));
    EXPECT_EQ(selection.available(Selection::kMaps), (List{0, 1, 3, 4, 5, 6, 7, 8}));
}

TEST_F(AspectItemSelectionTest, AnAspectFileChoosesTheObjectsTheDefinitionHas)
{
    Selection selection(ecu, &settings, [this](const String& text) { reports.push_back(text); });
    selection.choose(Selection::kOptions, {0});
    const String file =
        aspectFile({{10, "Map 7"}, {10, "No such map"}, {10, "Map 3"}, {7, "Option 1"}});
    ASSERT_TRUE(selection.loadAspect(file));
    EXPECT_EQ(settings.loaded, std::vector<String>{file});
    EXPECT_EQ(selection.chosen(Selection::kMaps), (List{3, 7}));
    // The lists were filled again first.
    EXPECT_EQ(selection.chosen(Selection::kOptions), (List{1}));
    EXPECT_TRUE(selection.chosen(Selection::kTables).empty());
}

TEST_F(AspectItemSelectionTest, AFileThatIsNoAspectLeavesTheChoice)
{
    Selection selection(ecu, &settings, [this](const String& text) { reports.push_back(text); });
    selection.choose(Selection::kMaps, {1});
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "broken.aspectx";
    std::ofstream(path) << "<?xml version=\"1.0\"?><layout/>";
    EXPECT_FALSE(selection.loadAspect(String(path.string())));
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
    selection.choose(Selection::kMaps, {4, 1});
    selection.choose(Selection::kTables, {0});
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

} // namespace korr::calmodel_test::aspect_selection

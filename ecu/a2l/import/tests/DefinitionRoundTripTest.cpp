// A definition imported from an A2L description, saved and read back: every
// object keeps its raw type and size, and every axis its kind, count and
// values (the breakpoints of a fixed axis given as a list included), in the
// in-memory image and in a file of the newest version.
#include "core/units/UnitSystem.h"
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/a2l/import/tests/A2lImportTestSupport.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/values/Var.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace definition_round_trip_test {

using vellora::Axis;
using vellora::EcuObject;
using vellora::Vdf;

// Imports description files, saves each definition as an image and as a file, loads both back and
// compares the objects one by one. The fixture list feeds the import helper, and one comparison
// routine serves both forms, told by a flag whether listed breakpoints can be expected. A second
// test follows a single curve in detail.
constexpr std::int32_t kNewestFileVersion = 35; // V3.34

// Gathers the description files of the data directory plus two by name from the reader's tests.
// The result is sorted because directory iteration has no fixed order, and the failure traces
// should come in the same order on every run.
std::vector<std::filesystem::path> fixtures()
{
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(korr::testing::dataPath()))
        if (entry.path().extension() == ".a2l")
            out.push_back(entry.path());
    const std::filesystem::path reader = korr::testing::dataPath() / "../../../tests/data";
    for (const char* name : {"ecu_full.a2l", "xcp_can.a2l"})
        out.push_back(std::filesystem::weakly_canonical(reader / name));
    std::sort(out.begin(), out.end());
    return out;
}

// The reporter lives only as long as this call, so the messages are dropped and callers see only
// the definition, or null when the import gave none.
std::shared_ptr<Vdf> import(const std::filesystem::path& path)
{
    a2limporttest::CollectingReporter reporter;
    vellora::LoaderA2L::Options options;
    options.reporter = &reporter;
    options.units = korr::units::UnitSystem::createDefault();
    return vellora::importA2lFile(korr::String::fromUtf8(path.string()), options);
}

// The axes of a table or map.
std::vector<const Axis*> axesOf(EcuObject& object)
{
    if (vellora::Table* table = object.asTable())
        return {&table->xAxis()};
    if (vellora::Map* map = object.asMap())
        return {&map->axisObject(0), &map->axisObject(1)};
    return {};
}

// `withListedAxes`: whether the explicit axes' breakpoints are expected back
// (a file's axis record has no room for them).
void expectSameObjects(const Vdf& before, const Vdf& after, bool withListedAxes = true)
{
    const std::vector<EcuObject*> objects = before.ecuObjects();
    const std::vector<EcuObject*> loadedObjects = after.ecuObjects();
    ASSERT_FALSE(objects.empty());
    // Objects are paired by position, so order counts as well as content. The sizes must agree
    // before the loop indexes both lists.
    ASSERT_EQ(loadedObjects.size(), objects.size());
    for (std::size_t n = 0; n < objects.size(); ++n) {
        EcuObject* object = objects[n];
        EcuObject* loaded = loadedObjects[n];
        SCOPED_TRACE(object->name().toUtf8());
        EXPECT_EQ(loaded->name(), object->name());
        EXPECT_EQ(loaded->rawType(), object->rawType());
        EXPECT_EQ(loaded->elementSize(), object->elementSize());
        EXPECT_EQ(loaded->dataType(), object->dataType());
        const std::vector<const Axis*> axes = axesOf(*object), loadedAxes = axesOf(*loaded);
        ASSERT_EQ(loadedAxes.size(), axes.size());
        for (std::size_t i = 0; i < axes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(loadedAxes[i]->kind(), axes[i]->kind());
            EXPECT_EQ(loadedAxes[i]->count(), axes[i]->count());
            // Only the values of listed axes are left out for a file; their kind and count are
            // still compared above.
            if (withListedAxes || !axes[i]->isExplicit()) {
                EXPECT_EQ(loadedAxes[i]->values(), axes[i]->values());
            }
        }
    }
}

TEST(A2lDefinitionRoundTrip, ImportedObjectsKeepTheirTypesAndAxesThroughASave)
{
    const std::vector<std::filesystem::path> files = fixtures();
    // A lower limit on the number of fixtures keeps the test from passing when the data directory
    // holds next to nothing.
    ASSERT_GE(files.size(), 8u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::shared_ptr<Vdf> vdf = import(file);
        if (!vdf)
            continue; // a fixture of refusals
        {
            SCOPED_TRACE("image");
            const vellora::VdfBytes bytes = vellora::vdfImageBytes(*vdf);
            const std::unique_ptr<Vdf> loaded = vellora::loadVdfImage(bytes.data(), bytes.size());
            ASSERT_NE(loaded, nullptr);
            expectSameObjects(*vdf, *loaded);
        }
        {
            SCOPED_TRACE("file");
            std::vector<korr::String> reports;
            const vellora::VdfBytes bytes =
                vellora::vdfFileBytes(*vdf, kNewestFileVersion, &reports, true);
            const std::unique_ptr<Vdf> loaded = vellora::loadVdfBytes(bytes.data(), bytes.size());
            ASSERT_NE(loaded, nullptr);
            expectSameObjects(*vdf, *loaded, false);
            // A listed axis that the file cannot hold is reported.
            bool listed = false;
            // Looks for at least one listed axis with values in the imported definition. The
            // const_cast is needed because axesOf takes a changeable object, though it only reads
            // it.
            for (const EcuObject* object : vdf->ecuObjects())
                for (const Axis* axis : axesOf(*const_cast<EcuObject*>(object)))
                    listed = listed || (axis->isExplicit() && !axis->values().empty());
            const bool reported = std::any_of(reports.begin(), reports.end(), [](const auto& r) {
                return r.toUtf8().find("Explicit axis values") != std::string::npos;
            });
            // Checked in both directions: a lost list must be reported, and a definition without
            // one must not bring up the message.
            EXPECT_EQ(reported, listed);
        }
    }
}

// The fixture's curves on fixed axes: the listed breakpoints and the 16-bit
// values come back as imported.
TEST(A2lDefinitionRoundTrip, AListedFixedAxisAndA16BitCurveComeBack)
{
    const std::filesystem::path file = std::filesystem::weakly_canonical(
        korr::testing::dataPath() / "../../../tests/data/ecu_full.a2l");
    const std::shared_ptr<Vdf> vdf = import(file);
    ASSERT_NE(vdf, nullptr);
    vellora::Table* curve = vdf->findTable("Curve.List");
    ASSERT_NE(curve, nullptr);
    ASSERT_TRUE(curve->xAxis().isExplicit());
    const std::vector<double> values = curve->xAxis().values();
    ASSERT_FALSE(values.empty());
    // With breakpoints that were all zero, a loader that only restored the count could pass the
    // comparison below.
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](double v) { return v != 0.0; }));
    EXPECT_EQ(curve->rawType(), vellora::VarType::UInt16);
    const vellora::VdfBytes bytes = vellora::vdfImageBytes(*vdf);
    const std::unique_ptr<Vdf> loaded = vellora::loadVdfImage(bytes.data(), bytes.size());
    ASSERT_NE(loaded, nullptr);
    vellora::Table* back = loaded->findTable("Curve.List");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->xAxis().isExplicit());
    // Compared with the copy taken before saving, so an equal count with other numbers fails.
    EXPECT_EQ(back->xAxis().values(), values);
    EXPECT_EQ(back->rawType(), vellora::VarType::UInt16);
    EXPECT_EQ(back->elementSize(), 2u);
}

} // namespace definition_round_trip_test

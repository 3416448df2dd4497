/*
 * Reads the demo unit's JSON text from the source tree, builds a definition from it and ties the
 * two to a calibration for the lifetime of one struct, whose constructor then writes the base
 * values.
 */
#pragma once
// The demo unit (resources/demo/demo-unit.json) over a calibration in memory
// holding its base values, for the tests of its telemetry setup.
#include "app/simulator/DemoUnit.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace korr::test {

inline std::filesystem::path sourceRoot()
{
    return korr::testing::sourceTree();
}

inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct DemoUnit
{
    txcore::DemoUnitSource source =
        txcore::readDemoUnitSource(fileText(sourceRoot() / "resources/demo/demo-unit.json"));
    // Built from source and handed to memory as a raw pointer, so these three members must stay
    // declared in this order.
    std::shared_ptr<vellora::Vdf> vdf = txcore::buildDemoDefinition(source);
    vellora::test::MemoryCalibration memory{0x4000, 0x2100, vdf.get()};

    DemoUnit()
    {
        vdf->attachCalibration(&memory);
        txcore::writeDemoBaseValues(source, memory);
    }
    // Detaches while memory still exists, since another owner of the shared definition could
    // outlive it.
    ~DemoUnit() { vdf->attachCalibration(nullptr); }
    DemoUnit(const DemoUnit&) = delete;
    DemoUnit& operator=(const DemoUnit&) = delete;
};

} // namespace korr::test

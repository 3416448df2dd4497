// Untrusted calibration values and live inputs through the axis lookup. The
// first byte chooses the object (bits 0-1: a table whose axis takes its
// breakpoints from another table, a computed axis, an axis of listed values,
// a map), the lookup mode (bits 2-3), raw or scaled input (bit 4) and the
// axis index less one (bits 5-6); the second byte the breakpoint count (low
// four bits). Then come the input's eight bytes and its type (one byte), and
// the rest as 32-bit floats: the cells and breakpoints, or a computed axis's
// start and step. Every input is asked twice; nothing may crash or hang, and
// a position found never has a NaN fraction.
#include "app/calmodel/AxisLookup.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/Var.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct World
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;

    World()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
    }
};

// Little-endian 32-bit floats at `address`.
void placeFloats(vellora::test::MemoryCalibration& cal, std::uint32_t address,
                 const std::vector<float>& values)
{
    if (values.empty())
        return;
    std::vector<std::uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    cal.poke(address, bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 11)
        return 0;
    const std::uint8_t control = data[0];
    const int count = data[1] & 15;
    std::uint64_t payload = 0;
    std::memcpy(&payload, data + 2, 8);
    const std::uint8_t typeChoice = data[10];
    std::vector<float> values;
    for (std::size_t at = 11; at + 4 <= size && values.size() < 64; at += 4) {
        float v = 0;
        std::memcpy(&v, data + at, 4);
        values.push_back(v);
    }
    auto value = [&](std::size_t i) { return i < values.size() ? values[i] : 0.0f; };

    World w;
    vellora::MetaObject* object = nullptr;
    switch (control & 3) {
    case 0: {
        vellora::Table* breakpoints = w.vdf.createTable();
        breakpoints->setDataType(1);
        breakpoints->setAddress(0x100, 4);
        breakpoints->xAxis().setCount(count);
        std::vector<float> own(values.begin(),
                               values.begin() +
                                   std::min<std::size_t>(values.size(), std::size_t(count)));
        placeFloats(w.cal, 0x100, own);
        vellora::Table* table = w.vdf.createTable();
        table->setDataType(1);
        table->setAddress(0x200, 4);
        table->xAxis().setCount(count);
        table->xAxis().setKind(vellora::Axis::kCodeIndirect);
        table->xAxis().setChannelIndex(breakpoints->vdfIndex());
        object = table;
        break;
    }
    case 1: {
        vellora::Table* table = w.vdf.createTable();
        table->setDataType(1);
        table->setAddress(0x200, 4);
        table->xAxis().setCount(count);
        table->xAxis().setStartAndStep(value(0), value(1));
        placeFloats(w.cal, 0x200,
                    std::vector<float>(values.begin() + std::min<std::size_t>(2, values.size()),
                                       values.end()));
        object = table;
        break;
    }
    case 2: {
        vellora::Table* table = w.vdf.createTable();
        table->setDataType(1);
        table->setAddress(0x200, 4);
        table->xAxis().setCount(count);
        std::vector<vellora::Var> listed;
        for (int i = 0; i < count; ++i)
            listed.push_back(vellora::Var::ofFloat(value(std::size_t(i))));
        table->xAxis().setExplicitValues(listed);
        placeFloats(w.cal, 0x200, values);
        object = table;
        break;
    }
    default: {
        vellora::Map* map = w.vdf.createMap();
        map->setDataType(1);
        map->setAddress(0x300, 4);
        map->axisObject(0).setCount(count);
        map->axisObject(1).setCount(count / 2 + 1);
        placeFloats(w.cal, 0x300, values);
        object = map;
        break;
    }
    }

    korr::MetaObjectModel model(object, &w.session);
    korr::AxisLookup lookup(&model, ((control >> 5) & 3) - 1);
    lookup.setMode(korr::AxisLookupMode(((control >> 2) & 3) % 3));
    vellora::Var input;
    switch (typeChoice & 3) {
    case 0:
        input = vellora::Var(payload, vellora::VarType::Double);
        break;
    case 1:
        input = vellora::Var::ofFloat(float(std::int32_t(payload)));
        break;
    case 2:
        input = vellora::Var::ofInt32(std::int32_t(payload));
        break;
    default:
        input = vellora::Var::ofUInt64(payload);
        break;
    }
    const bool raw = (control & 16) != 0;
    for (int ask = 0; ask < 2; ++ask) {
        int index = -1;
        double fraction = 0.0;
        const bool found = raw ? lookup.positionFromRaw(input, &index, &fraction)
                               : lookup.positionFromReal(input, &index, &fraction);
        if (found && std::isnan(fraction))
            std::abort();
    }
    return 0;
}

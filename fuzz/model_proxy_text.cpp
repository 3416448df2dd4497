// Reads untrusted typed text as a view's model proxy reads a cell entry:
// the first byte chooses the proxy's orientation (bits 0-2), raw mode (bit
// 3), difference mode (bit 4) and decimal places (bits 5-7, 7 automatic);
// the rest is the text. A text that parses is written to a cell of a small
// map through the proxy and the cell's texts are read back. Nothing may
// crash, hang or grow without bound.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A 3 x 2 map of 16-bit cells scaled by 0.25.
struct World
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;
    vellora::Map* map = nullptr;

    World()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        map = vdf.createMap();
        map->setName("map");
        map->setDataType(7);
        map->setAddress(0x100, 2);
        map->setFactor(0.25);
        map->axisObject(0).setCount(3);
        map->axisObject(1).setCount(2);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    static World world;
    const std::uint8_t mode = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    korr::MetaObjectModel model(world.map, &world.session);
    korr::MetaObjectModelProxy proxy;
    proxy.setSource(&model, mode & 0x7);
    proxy.setRawMode((mode & 0x8) != 0);
    proxy.setDifferenceMode((mode & 0x10) != 0);
    const int places = mode >> 5;
    proxy.setDecimalPlaces(places == 7 ? -1 : places);

    bool ok = false;
    const vellora::Var value = proxy.parseScaled(korr::String::fromUtf8(text), ok);
    const korr::ModelIndex cell = proxy.makeIndex(proxy.rowCount() - 1, 0);
    if (ok)
        proxy.setScaled(value, cell, 2);
    for (int r = 0; r < proxy.rowCount(); ++r)
        for (int c = 0; c < proxy.columnCount(); ++c) {
            int state = 0;
            (void)proxy.text(proxy.makeIndex(r, c), korr::DisplayRole);
            (void)proxy.cellText(proxy.makeIndex(r, c), state);
        }
    (void)proxy.formatScaled(value);
    return 0;
}

// The session's part of a tab layout over untrusted XML: the models
// ("models" or "models_ex"), the view catalogue's "views" and the
// "base_units" table, read into a session of a small definition; and the
// base-unit table's binary form over the same bytes.
// Any bytes either read or raise korr::Exception. What a session read it
// writes so that a second session reads the same base units and the same
// catalogue content back, and writes the same text again.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/transactions/Ecu.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The definition, with a small unit system of its own (the sessions copy
// it), and the settings; an ECU of its own for each run.
struct World
{
    World()
    {
        vdf.setName(korr::String("FUZZ"));
        vdf.createMap()->setName(korr::String("Fuel"));
        vdf.createParameter()->setName(korr::String("RPM"));
        vdf.createUserScalar()->setName(korr::String("Pressure"));
        auto units = std::make_shared<korr::units::UnitSystem>();
        korr::units::UnitQuantityData pressure;
        pressure.id = korr::String("pressure");
        pressure.name = korr::String("Pressure");
        units->addUserQuantity(pressure);
        vdf.setUnitSystem(units);
    }
    // The program's object models, for the process's life.
    const korr::ModelCreatorHook::Scope modelCreator{korr::makeMetaObjectModel};
    vellora::Vdf vdf;
    korr::UserSettings settings;
    txcore::SessionServices services{settings};
};

World& world()
{
    static World instance;
    return instance;
}

korr::String write(txcore::Session& session)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", archive);
        session.serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

void read(txcore::Session& session, const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"template", archive);
    session.serialize(archive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vellora::Ecu ecu(nullptr);
    ecu.setDefinition(&w.vdf);
    try {
        txcore::Session first(&ecu, nullptr, 0, w.services);
        read(first, korr::String::fromUtf8(bytes));
        const korr::String once = write(first);
        txcore::Session second(&ecu, nullptr, 0, w.services);
        read(second, once);
        if (second.baseUnits() != first.baseUnits() ||
            second.viewItemModel()->keptContent() != first.viewItemModel()->keptContent() ||
            second.viewItemModel()->showUserFolderOnly() !=
                first.viewItemModel()->showUserFolderOnly() ||
            write(second) != once)
            std::abort();
    } catch (const korr::Exception&) {
    }
    try {
        std::istringstream stream(bytes);
        korr::Archive binary(stream, korr::ArchiveRead);
        korr::units::BaseUnitMap units;
        txcore::transferBaseUnits(binary, units);
    } catch (const korr::Exception&) {
    }
    return 0;
}

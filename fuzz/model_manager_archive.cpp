// The model manager's archive (and an object id beside it) over untrusted
// XML, against a session with a small definition: any bytes either read or
// raise korr::Exception; what was read saves, and the saved text reads back
// to no more user objects than were read.
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectID.h"
#include "app/calmodel/MetaObjectModelPlaceholder.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class FuzzSession : public korr::ISession
{
public:
    FuzzSession()
    {
        vdf_.createMap()->setName("Fuel");
        vdf_.createParameter()->setName("RPM");
        vdf_.createLogMap()->setName("Lambda");
        creator_.emplace(
            [](korr::ISession& session, vellora::MetaObject&) -> korr::IMetaObjectModel* {
                return new korr::MetaObjectModelPlaceholder(korr::ModelIdentity(), &session);
            });
    }
    vellora::Ecu* ecu() const override { return nullptr; }
    vellora::Vdf* vdf() const override { return const_cast<vellora::Vdf*>(&vdf_); }
    korr::ModelManager* modelManager() const override { return manager_.get(); }
    korr::units::UnitPreferences* units() const override { return nullptr; }
    void markLayoutChanged() override {}
    korr::RangeMode rangeModePreference() const override { return korr::RangeMode::defaultMode; }
    void renewManager()
    {
        manager_.reset();
        manager_ = std::make_unique<korr::ModelManager>(*this);
    }

private:
    std::optional<korr::ModelCreatorHook::Scope> creator_;
    vellora::Vdf vdf_;
    std::unique_ptr<korr::ModelManager> manager_;
};

FuzzSession& session()
{
    static FuzzSession instance;
    return instance;
}

void load(const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::SessionArchiveScope scope(archive, &session());
    korr::ArchiveElement root(L"models_ex", archive);
    if (!root)
        return;
    session().modelManager()->serialize(archive);
    // An object id stored beside it, as a property keeps one: it resolves
    // to an object of the session's definition or to nothing.
    korr::MetaObjectIDPropertyPolicy<vellora::Map> policy;
    policy.definition = session().vdf();
    korr::TMetaObjectID<vellora::Map> id;
    korr::ArchiveElement property(L"property", archive);
    if (property) {
        policy.serialize(archive, id);
        if (id.object() && id.object()->vdf() != session().vdf())
            std::abort();
        (void)id.isMissing();
    }
}

korr::String save()
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"models_ex", archive);
        session().modelManager()->serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

std::vector<std::pair<std::string, korr::String>> userObjects()
{
    std::vector<vellora::MetaObject*> objects;
    session().modelManager()->userObjects(objects);
    std::vector<std::pair<std::string, korr::String>> out;
    for (vellora::MetaObject* object : objects) {
        if (!object)
            std::abort();
        out.emplace_back(typeid(*object).name(), object->name());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    session().renewManager();
    try {
        load(korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
    } catch (const korr::Exception&) {
        return 0;
    }
    const auto read = userObjects();
    const korr::String text = save();
    session().renewManager();
    load(text);
    // Read back, equivalent copies may fall together; no more objects appear.
    if (userObjects().size() > read.size())
        std::abort();
    return 0;
}

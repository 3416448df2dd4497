// The readers of object identities, object references, user objects, model
// ranges and the model manager's "model_specific" settings over untrusted
// XML, against a session with a small definition.
// Any bytes either read or raise korr::Exception; an identity read must write
// back and read again to itself, and a reference resolves to an object of the
// session or to nothing.
#include "app/calmodel/ISession.h"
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

namespace {

// One instance serves all runs: its definition and its three named objects stay as built, while
// the manager is replaced by renewManager(). Until the first such call modelManager() returns
// null.
class FuzzSession : public korr::ISession
{
public:
    FuzzSession()
    {
        vdf_.createMap()->setName("Fuel");
        vdf_.createParameter()->setName("RPM");
        vdf_.createLogMap()->setName("Lambda");
        // Set up only after the definition is filled. Whatever object the hook is called for, it
        // answers with a placeholder model holding an empty identity, so no real model kind is
        // needed.
        creator_.emplace(
            [](korr::ISession& session, vellora::MetaObject&) -> korr::IMetaObjectModel* {
                return new korr::MetaObjectModelPlaceholder(korr::ModelIdentity(), &session);
            });
    }
    vellora::Ecu* ecu() const override { return nullptr; }
    // Inside a const method vdf_ is const, but the interface hands out a mutable pointer; the one
    // session is not const, so the cast is legal.
    vellora::Vdf* vdf() const override { return const_cast<vellora::Vdf*>(&vdf_); }
    korr::ModelManager* modelManager() const override { return manager_.get(); }
    korr::units::UnitPreferences* units() const override { return nullptr; }
    void markLayoutChanged() override {}
    korr::RangeMode rangeModePreference() const override { return korr::RangeMode::defaultMode; }
    // A manager of the run's own.
    void renewManager()
    {
        // Destroys the old manager before the new one is built; assignment alone would have both
        // alive on the same session for a moment.
        manager_.reset();
        manager_ = std::make_unique<korr::ModelManager>(*this);
    }

private:
    // Members are destroyed in reverse order: the manager first, while the definition still
    // exists, and the creator hook last.
    std::optional<korr::ModelCreatorHook::Scope> creator_;
    vellora::Vdf vdf_;
    std::unique_ptr<korr::ModelManager> manager_;
};

FuzzSession& session()
{
    static FuzzSession instance;
    return instance;
}

korr::String written(korr::ModelIdentity identity)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The inner block ends the root element before the text is taken from the archive.
        korr::ArchiveElement root(L"root", archive);
        identity.serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

korr::ModelIdentity readBack(const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"root", archive);
    korr::ModelIdentity identity;
    identity.serialize(archive);
    return identity;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The readers share one root element and run in sequence, so the first to raise ends the run
    // and the later ones are not reached.
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(
            korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
        korr::SessionArchiveScope scope(archive, &session());
        korr::ArchiveElement root(L"root", archive);

        korr::ModelIdentity identity;
        identity.serialize(archive);
        if (!(readBack(written(identity)) == identity))
            std::abort();
        (void)korr::identityKey(identity);

        korr::ModelNameIdentity shortIdentity;
        shortIdentity.serialize(archive);

        vellora::MetaObject* object = nullptr;
        korr::serializeObjectReference(archive, object);
        // Null means the reference resolved to nothing, which is accepted.
        if (object && object->vdf() != session().vdf())
            std::abort();

        vellora::MetaObject* user = nullptr;
        korr::serializeUserObject(archive, user);
        // Takes ownership of the object read, so it is freed even when the range or manager reader
        // below raises.
        std::unique_ptr<vellora::MetaObject> owned(user);

        korr::RangeRecord range;
        korr::serializeRange(archive, range);

        // Models read from an earlier input must not carry over into this read.
        session().renewManager();
        session().modelManager()->serialize(archive);
    } catch (const korr::Exception&) {
    }
    return 0;
}

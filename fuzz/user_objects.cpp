// The session's user objects (user log maps and function objects) over
// untrusted calibration files, in both archive forms: the first byte picks
// the text form (even) or the binary one (odd), the rest is the file. Any
// bytes either read or raise korr::Exception; a function object's script is
// bounded (a longer one is reported and left out); what was read saves, and
// the saved form reads back to the same objects with the same names,
// scripts and base maps. The objects are then asked for what every model
// asks (their script state is absent here, so no script runs).
#include "app/calmodel/FxObject.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectModelPlaceholder.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/calmodel/UserLogMap.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class FuzzSession : public korr::ISession
{
public:
    FuzzSession()
    {
        vdf_.createMap()->setName("Fuel");
        vdf_.createParameter()->setName("RPM");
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

void readText(const std::string& bytes)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(korr::String::fromUtf8(bytes));
    korr::SessionArchiveScope scope(archive, &session());
    korr::ArchiveElement root(L"models_ex", archive);
    if (root)
        session().modelManager()->serialize(archive);
}

void readBinary(const std::string& bytes)
{
    std::istringstream in(bytes);
    korr::Archive archive(in, korr::ArchiveRead | korr::ArchiveNoByteOrderMark);
    korr::SessionArchiveScope scope(archive, &session());
    session().modelManager()->serialize(archive);
}

std::string write(bool binary)
{
    if (binary) {
        std::ostringstream out;
        {
            korr::Archive archive(out, korr::ArchiveWrite | korr::ArchiveNoByteOrderMark);
            session().modelManager()->serialize(archive);
        }
        return out.str();
    }
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"models_ex", archive);
        session().modelManager()->serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text.toUtf8();
}

struct Seen
{
    std::string kind;
    korr::String name;
    korr::String script;
    int baseMap = -2;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> userObjects()
{
    std::vector<vellora::MetaObject*> objects;
    session().modelManager()->userObjects(objects);
    std::vector<Seen> out;
    for (vellora::MetaObject* object : objects) {
        if (!object)
            std::abort();
        Seen seen{korr::kindNameOf(object).toUtf8(), object->name(), {}, -2};
        if (auto* function = dynamic_cast<korr::FxObject*>(object)) {
            seen.script = function->script();
            if (seen.script.size() > korr::kMaxFxScriptLength)
                std::abort();
            // What a model asks: without a script state every answer is a
            // default.
            if (function->axisCount() != 0 || function->siteCount() != 1 ||
                function->isWritable() || function->getRaw(0, nullptr).isDefined())
                std::abort();
            vellora::Var minimum, maximum;
            function->rawRange(minimum, maximum);
        } else if (auto* logMap = dynamic_cast<korr::UserLogMap*>(object)) {
            seen.baseMap = logMap->baseMapIndex();
            (void)logMap->baseMapId();
            (void)logMap->axisCount();
        }
        out.push_back(std::move(seen));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool binary = (data[0] & 1) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    session().renewManager();
    try {
        binary ? readBinary(bytes) : readText(bytes);
    } catch (const korr::Exception&) {
        return 0;
    }
    const std::vector<Seen> read = userObjects();
    const std::string saved = write(binary);
    session().renewManager();
    binary ? readBinary(saved) : readText(saved);
    if (userObjects() != read)
        std::abort();
    return 0;
}

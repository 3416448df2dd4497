#pragma once
// korr::UserLogMap: a log map the user made (not one of the definition's),
// kept with the session's user objects: everything a log map keeps, its
// session, a unique default name ("LogMap n"), the identifiers of its four
// linked objects for the property pages, and a check, whenever an archive
// has read or written it, that its base map exists ("Invalid base map for
// user log map '%0'" to the archive's report; the map stays in the session).
// Main thread only.
#include "app/calmodel/MetaObjectID.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/LogMap.h"

namespace korr {

class Archive;
class ISession;

class UserLogMap : public vellora::LogMap
{
public:
    UserLogMap() = default;
    UserLogMap(const String& name, vellora::Vdf* vdf) : vellora::LogMap(name, vdf) {}
    // A log map on the session's definition named "LogMap n", n the
    // smallest number no user log map of the session has.
    explicit UserLogMap(ISession& session);
    // A copy starts without the original's listeners.
    UserLogMap(const UserLogMap& other) : vellora::LogMap(other), session_(other.session_) {}

    bool accept(Visitor& visitor) override
    {
        return vellora::acceptAs<UserLogMap, vellora::LogMap>(this, visitor);
    }
    std::unique_ptr<vellora::MetaObject> clone() const override
    {
        return std::make_unique<UserLogMap>(*this);
    }
    const char* className() const override { return "UserLogMap"; }

    ISession* session() const { return session_; }

    // Renames, then tells nameChanged when the name differs.
    void setName(const String& text) override
    {
        const bool differs = text != name();
        vellora::LogMap::setName(text);
        if (differs)
            nameChanged();
    }

    // The linked objects as identifiers, rebuilt only when the log map now
    // points at another object; setting one stores its object's index (-1
    // when the identifier names none; the secondary and tertiary parameters
    // are in use exactly when their index is not -1).
    const TMetaObjectID<vellora::Map>& baseMapId();
    const TMetaObjectID<vellora::Parameter>& loggedParameterId();
    const TMetaObjectID<vellora::Parameter>& secondaryParameterId();
    const TMetaObjectID<vellora::Parameter>& tertiaryParameterId();
    void setBaseMapId(const TMetaObjectID<vellora::Map>& id);
    void setLoggedParameterId(const TMetaObjectID<vellora::Parameter>& id);
    void setSecondaryParameterId(const TMetaObjectID<vellora::Parameter>& id);
    void setTertiaryParameterId(const TMetaObjectID<vellora::Parameter>& id);

    using vellora::LogMap::serialize;
    // The log map's archive form, then the base-map check.
    void serialize(Archive& archive);

    Signal<> nameChanged;

private:
    template <class T>
    struct CachedId
    {
        TMetaObjectID<T> id;
        const vellora::MetaObject* madeFrom = nullptr;
        bool refreshed = false;
    };
    template <class T>
    const TMetaObjectID<T>& cached(CachedId<T>& cache, T* current);
    std::int32_t indexOfId(vellora::VdfObjectId kind, const String& name) const;

    ISession* session_ = nullptr;
    CachedId<vellora::Map> baseMapId_;
    CachedId<vellora::Parameter> loggedId_;
    CachedId<vellora::Parameter> secondaryId_;
    CachedId<vellora::Parameter> tertiaryId_;
};

} // namespace korr

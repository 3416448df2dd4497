/*
 * Turns calibration objects into identities and archived references, and turns those back into
 * objects. For writing, fillIdentity copies name, kind name and identifier text from the live
 * object and the record writes itself as attributes. For reading, the same serialize function
 * fills the record, and findObject resolves it against the session taken from the archive. Both
 * directions share one function throughout, with archive.loading() choosing the branch, so a
 * change to an attribute name or its condition affects reading and writing together.
 */
#include "app/calmodel/ModelIdentity.h"

#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/MetaObject.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace korr {

namespace {

// A text attribute; reading, an absent one gives the empty text (the
// writers leave out an empty uuid), so that a record read in place holds
// what was written and nothing of what it held before.
void transferText(Archive& archive, const wchar_t* name, String& text)
{
    if (!transferAttribute(archive, name, text) && archive.loading())
        text.clear();
}

// "uuid" is looked for whenever the archive reads, and written only when
// there is one.
void transferUuid(Archive& archive, String& uuid)
{
    if (archive.loading() || !uuid.empty())
        transferText(archive, L"uuid", uuid);
}

String runTimeTypeName(const std::type_info& type)
{
    // The demangled text is allocated with malloc, which is why the holder frees it with std::free
    // and not delete. If demangling fails, the mangled name is returned instead.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return String::fromUtf8(status == 0 && name ? name.get() : type.name());
}

} // namespace

void ModelIdentity::serialize(Archive& archive)
{
    transferText(archive, L"name", name);
    transferText(archive, L"type", type);
    transferUuid(archive, uuid);
}

void ModelNameIdentity::serialize(Archive& archive)
{
    transferText(archive, L"name", name);
    transferUuid(archive, uuid);
}

void fillIdentity(ModelIdentity& identity, const vellora::MetaObject* object)
{
    if (!object) {
        identity = ModelIdentity();
        return;
    }
    identity.name = object->name();
    // The name comes from the object's dynamic type. findObject starts from this text, so an
    // object whose class has no registered kind cannot be found again by its name or uuid alone.
    identity.type = kindNameOf(object);
    identity.uuid = object->text(vellora::MetaObject::TextKind::ClassText);
}

String identityKey(const ModelIdentity& identity)
{
    ArchiveXml archive(ArchiveWrite);
    {
        // The inner block closes the element before the text is taken; serialize is not const
        // because it also reads, hence the copy. An identity with name "A", type "Map" and no uuid
        // gives an element with two attributes, so the same object with a uuid has a different
        // key.
        ArchiveElement element(L"id", archive);
        ModelIdentity copy = identity;
        copy.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

void serializeObjectReference(Archive& archive, vellora::MetaObject*& object)
{
    ModelIdentity identity;
    ISession* session = nullptr;
    if (archive.loading()) {
        // Taken before the element is opened, so a missing session raises even when the archive
        // holds no reference.
        session = sessionFromArchive(archive);
        if (!session)
            throw Exception(String(translate(String("Bad Session"))));
    } else if (object) {
        fillIdentity(identity, object);
    } else {
        return;
    }
    {
        ArchiveElement element(L"object", archive);
        if (element)
            identity.serialize(archive);
    }
    if (!archive.loading())
        return;
    // Overwrites whatever the caller passed in. If the element was absent, the identity is still
    // empty, so the result is null and the empty name keeps the report quiet.
    object = findObject(*session, identity);
    if (!object && !identity.name.empty())
        archive.report(String(translate(String("Could not find object '%1' of type '%2'")))
                           .arg(identity.name)
                           .arg(identity.type));
}

void serializeUserObject(Archive& archive, vellora::MetaObject*& object)
{
    if (!archive.loading()) {
        String kind = object ? kindNameOf(object) : String();
        const ModelKindCallbacks* entry =
            kind.empty() ? nullptr : ModelKindRegistry::instance().callbacks(kind);
        // Checked before the first attribute goes out, so a failed write leaves no "class" behind.
        if (!entry || !entry->write)
            throw ArchiveException(
                String(translate(String("Unrecognized type when writing, '%1'")))
                    .arg(object ? runTimeTypeName(typeid(*object)) : String("null")));
        transferAttribute(archive, L"class", kind);
        entry->write(archive, *object);
        return;
    }
    // Cleared before the first early return, so the caller never keeps its old pointer after a
    // read.
    object = nullptr;
    String kind;
    if (!transferAttribute(archive, L"class", kind) || kind.empty())
        return;
    const ModelKindCallbacks* entry = ModelKindRegistry::instance().callbacks(kind);
    ISession* session = sessionFromArchive(archive);
    if (!entry || !entry->create || !entry->write || !session)
        return;
    vellora::MetaObject* created = entry->create(*session);
    if (!created)
        return;
    try {
        // The callback named write works in both directions: the archive is loading here, so it
        // fills the new object from the archive.
        entry->write(archive, *created);
    } catch (...) {
        // The caller's pointer is still null at this point, so nobody else could free the partly
        // read object.
        delete created;
        throw;
    }
    object = created;
}

bool serializeRange(Archive& archive, RangeRecord& range)
{
    if (!archive.loading() && range.mode == 0 && range.userMinimum == 0.0 &&
        range.userMaximum == 0.0)
        return false;
    ArchiveElement element(L"range", archive);
    if (!element)
        return false;
    // An absent mode leaves the value the record came in with, whereas an absent limit becomes 0
    // below. A record with mode 0 and limits 0 and 120 writes "umax" alone.
    if (archive.loading() || range.mode != 0)
        transferAttribute(archive, L"mode", range.mode);
    for (auto [name, value] :
         {std::pair{L"umin", &range.userMinimum}, std::pair{L"umax", &range.userMaximum}}) {
        if (archive.loading()) {
            // A limit that is no number (the text form has "nan" and
            // "inf") would leave the views without a scale: 0, as absent.
            if (!transferAttribute(archive, name, *value) || !std::isfinite(*value))
                *value = 0.0;
        } else if (*value != 0.0) {
            transferAttribute(archive, name, *value);
        }
    }
    return archive.loading();
}

} // namespace korr

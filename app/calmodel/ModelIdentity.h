#pragma once
// How saved layouts, work pages and tools name a calibration object: by
// identity, not by pointer. An identity is the object's name, the registered
// kind name of its class (empty when the class is not registered) and its
// identifier text (the text of kind ClassText; empty for definition items).
//
// In archives the identity is three attributes: "name" and "type" always,
// "uuid" only when not empty (a reader always looks for it). An object
// reference is an element "object" holding those attributes; a reader
// resolves it against the session on the archive's context stack
// (SessionArchiveScope.h): by uuid first, then by name, and reports an
// object it cannot find through the archive's report channel, leaving the
// pointer null. Readers take their input from layout files: nothing read
// here is trusted, and unknown kinds, names or uuids give null. Main thread
// only.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

namespace korr {
class Archive;
}
namespace vellora {
class MetaObject;
}

namespace korr {

struct ModelIdentity
{
    String name;
    String type;
    String uuid;

    void serialize(Archive& archive);
    bool operator==(const ModelIdentity&) const = default;
};

// The shorter record: a name and a uuid, under the same rule for "uuid".
struct ModelNameIdentity
{
    String name;
    String uuid;

    void serialize(Archive& archive);
    bool operator==(const ModelNameIdentity&) const = default;
};

// The exception type of archives that miss an object.
KORR_DECLARE_EXCEPTION(ArchiveMissingObjectException, Exception);

// Name, kind name and uuid of the object; a null object clears all three.
void fillIdentity(ModelIdentity& identity, const vellora::MetaObject* object);

// The text of an in-memory XML archive holding one element "id" with the
// identity's attributes: the key under which the model manager keeps the
// placeholder of an identity.
String identityKey(const ModelIdentity& identity);

// Archives a reference to an object. Writing a null pointer writes nothing.
// Reading takes the session from the archive and raises korr::Exception
// "Bad Session" without one; an object that is not found is reported ("Could
// not find object '%1' of type '%2'") unless the name is empty, and the
// pointer is left null.
void serializeObjectReference(Archive& archive, vellora::MetaObject*& object);

// A user object archived with its class: the writer puts the kind name in
// the attribute "class" and lets the kind's write callback archive the
// object; a class that is not registered raises korr::ArchiveException
// "Unrecognized type when writing, '%1'". The reader creates the object
// through the kind's create callback for the archive's session and lets the
// write callback read it; an unknown class, or a kind without those
// callbacks, gives null. The caller owns what is read.
void serializeUserObject(Archive& archive, vellora::MetaObject*& object);

// The user part of a model's colour range: mode and user limits.
struct RangeRecord
{
    int mode = 0;
    double userMinimum = 0.0;
    double userMaximum = 0.0;
};

// The element "range" of a model: nothing is written when all three are 0;
// "mode" only when not 0 (read only when present), "umin" and "umax" only
// when not 0 (read as 0 when absent). Returns whether a "range" element was
// read; the model then stores the values, marks its range dirty and resets.
bool serializeRange(Archive& archive, RangeRecord& range);

} // namespace korr

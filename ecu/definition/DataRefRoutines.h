#pragma once
// Small routines over data references and definitions that the ECU object,
// calibrations, transactions and editors share: the common part and the
// overlap of references, a definition holder's identity and its match with
// another identity, an object's value read through a calibration, the
// "Name" and "Version" members of an identity, and the exception for an
// object whose definition is gone.
//
// A reference without an address (0xFFFFFFFF) or with no bytes is invalid
// and overlaps nothing; the invalid reference these routines build is the
// default EcuDataRef (no address, one byte, page 0). Plain functions; any
// thread, as far as the objects passed allow.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/values/Var.h"

#include <concepts>
#include <vector>

namespace vellora {

class Vdf;
class EcuObject;
class ICalibration;

// Raised when an object's definition is no longer there ("Ecu object VDF
// pointer expired").
class NullVdfException : public korr::Exception
{
public:
    explicit NullVdfException(const korr::String& message) : korr::Exception(message) {}
    NullVdfException(const NullVdfException&) = default;
};

// The bytes a and b share, in their common page; the invalid reference
// when they share none or lie in different pages.
EcuDataRef intersect(const EcuDataRef& a, const EcuDataRef& b);
// Same page, both valid, and at least one byte in common.
bool overlaps(const EcuDataRef& a, const EcuDataRef& b);
// Whether the reference overlaps any entry (stops at the first).
bool overlapsAny(const EcuDataRef& reference, const std::vector<EcuDataRef>& list);
// The object's whole range (its start, page and byte size) against the list.
bool objectOverlapsAny(const std::vector<EcuDataRef>& list, const EcuObject& object);

// Anything that may hold a definition (answers it, or null, from vdf()).
template <class T>
concept DefinitionHolder = requires(const T& holder)
{
    holder.vdf();
};

// The definition's identity; korr::Exception "Invalid ECU definition
// pointer" without a definition.
const EcuIdentity& definitionIdentity(const Vdf* definition);
template <DefinitionHolder Holder>
const EcuIdentity& definitionIdentity(const Holder& holder)
{
    return definitionIdentity(static_cast<const Vdf*>(holder.vdf()));
}

// Whether there is a definition and its identity matches the given one
// (EcuIdentity::matches).
bool definitionMatches(const EcuIdentity& identity, const Vdf* definition);
template <DefinitionHolder Holder>
bool definitionMatches(const EcuIdentity& identity, const Holder& holder)
{
    return definitionMatches(identity, static_cast<const Vdf*>(holder.vdf()));
}

// The object's value of one element, read from the calibration: the raw
// bytes of the element's reference converted by the object. Undefined when
// the calibration holds no bytes there.
Var readObjectValue(ICalibration& calibration, EcuObject& object, int element);

// Set the member "Version" or "Name" of an identity.
void setVersion(EcuIdentity& identity, const korr::String& text);
void setName(EcuIdentity& identity, const korr::String& text);

} // namespace vellora

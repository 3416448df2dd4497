/*
 * Finishes a newly imported object and lists the table by name; the hashed table is not kept in
 * name order, so the listing sorts pointers to its entries and leaves the table as it is.
 */
#include "ecu/a2l/import/A2lImportedObjects.h"

#include "ecu/a2l/import/A2lSourcePositions.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/EcuObject.h"

#include <algorithm>

namespace vellora {

void A2lImportedObjects::placeNew(EcuObject& created, const A2L::Object& object)
{
    positions_.setSourcePosition(created, object);
    // A kind without a fixed category adds none here.
    if (category_)
        created.addCategory(category_->vdfIndex());
}

std::vector<const A2lImportedObjects::Entry*> A2lImportedObjects::byName() const
{
    std::vector<const Entry*> entries;
    entries.reserve(objects_.size());
    for (const Entry& entry : objects_.entries())
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const Entry* a, const Entry* b) { return a->name < b->name; });
    return entries;
}

} // namespace vellora

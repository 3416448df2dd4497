#pragma once
// vellora::EcuItemCollection: the owning, position-indexed list of the items
// of one kind of a definition, with a name index rebuilt lazily after every
// change. Position i holds the item whose index is i; removing an item moves
// the following ones down and renumbers them.
//
// erase() of an item whose index does not point back at it throws
// korr::Exception "EcuItemCollection::erase: Object index was not valid.".
//
// The profile and category collections have an archive form of their own:
// a u32 count, then each item's record. Reading refuses a count the bytes
// left cannot hold (VdfArchiveCorruptedException), empties the collection
// and reads the count of new items, each bound to the definition.
// Main thread only.
#include "ecu/definition/VdfNameIndex.h"
#include "ecu/objects/VdfItem.h"

#include <functional>
#include <memory>
#include <vector>

namespace vellora {

class VdfArchive;

class EcuItemCollection
{
public:
    EcuItemCollection() = default;
    EcuItemCollection(const EcuItemCollection&) = delete;
    EcuItemCollection& operator=(const EcuItemCollection&) = delete;

    std::uint32_t count() const { return std::uint32_t(items_.size()); }
    // The item at a position, or null outside 0 .. count - 1.
    VdfItem* at(std::int64_t index) const
    {
        return index >= 0 && std::uint64_t(index) < items_.size() ? items_[std::size_t(index)].get()
                                                                  : nullptr;
    }

    // Gives the item the next index, appends it and returns it.
    VdfItem* add(std::unique_ptr<VdfItem> item);
    void clear();
    // Clears the target and fills it with clones bound to `vdf`.
    void copyTo(EcuItemCollection& target, Vdf* vdf) const;
    // Rebuilds the name index first when it is stale.
    VdfItem* find(const korr::String& name, bool exactCase, bool withOldNames,
                  bool exactDisplayName = false) const;
    void erase(VdfItem* item);
    // Destroys the item at the index (nothing outside the range) and
    // renumbers the following ones; the index is marked stale either way.
    void removeAt(std::uint32_t index);
    void markStale() { indexStale_ = true; }

    // The archive forms of a collection of profiles and of categories.
    void readWriteProfiles(VdfArchive& ar, Vdf* vdf);
    void readWriteCategories(VdfArchive& ar, Vdf* vdf);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    // The count, then each record; reading makes each item with `make`.
    void transferItems(VdfArchive& ar, std::size_t minimumRecordBytes,
                       const std::function<std::unique_ptr<VdfItem>()>& make);

    std::vector<std::unique_ptr<VdfItem>> items_;
    mutable bool indexStale_ = true;
    mutable VdfNameIndex nameIndex_;
};

} // namespace vellora

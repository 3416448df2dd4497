/*
 * Owns the items in a vector and keeps each item's stored index equal to its position. add() and
 * removeAt() restore that rule and mark the name index stale; find() then refills the index from
 * raw item pointers. Both archive forms run through transferItems, which differs between them only
 * in the record size and the item it makes.
 */
#include "ecu/definition/EcuItemCollection.h"

#include "core/foundation/base/Exception.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/VdfArchive.h"

namespace vellora {

VdfItem* EcuItemCollection::add(std::unique_ptr<VdfItem> item)
{
    VdfItem* raw = item.get();
    raw->setVdfIndex(std::int32_t(items_.size()));
    items_.push_back(std::move(item));
    indexStale_ = true;
    return raw;
}

void EcuItemCollection::clear()
{
    // Emptied first, because it was filled with pointers to the items destroyed next.
    nameIndex_.clear();
    items_.clear();
    indexStale_ = true;
}

void EcuItemCollection::copyTo(EcuItemCollection& target, Vdf* vdf) const
{
    target.clear();
    target.items_.reserve(items_.size());
    for (const auto& item : items_) {
        std::unique_ptr<MetaObject> copy = item->clone();
        VdfItem* asItem = copy->asVdfItem();
        // Ownership moves from the MetaObject pointer to the VdfItem pointer; without the release
        // both would delete the clone.
        copy.release();
        std::unique_ptr<VdfItem> owned(asItem);
        owned->setVdf(vdf);
        target.add(std::move(owned));
    }
    target.indexStale_ = true;
}

VdfItem* EcuItemCollection::find(const korr::String& name, bool exactCase, bool withOldNames,
                                 bool exactDisplayName) const
{
    if (indexStale_) {
        nameIndex_.clear();
        for (const auto& item : items_)
            nameIndex_.add(item.get());
        indexStale_ = false;
    }
    return nameIndex_.find(name, exactCase, withOldNames, exactDisplayName);
}

void EcuItemCollection::erase(VdfItem* item)
{
    // A null item gets -1 and is refused. Comparing the pointers also catches an item of another
    // collection whose index happens to be in range here.
    const std::int32_t index = item ? item->vdfIndex() : -1;
    if (index < 0 || std::size_t(index) >= items_.size() ||
        items_[std::size_t(index)].get() != item)
        throw korr::Exception(
            korr::translate("EcuItemCollection::erase: Object index was not valid."));
    removeAt(std::uint32_t(index));
}

void EcuItemCollection::removeAt(std::uint32_t index)
{
    indexStale_ = true;
    if (index >= items_.size())
        return;
    items_.erase(items_.begin() + std::ptrdiff_t(index));
    // Removing position 1 of five items moves 2, 3 and 4 to 1, 2 and 3, so renumbering starts at
    // the removed position.
    for (std::size_t i = index; i < items_.size(); ++i)
        items_[i]->setVdfIndex(std::int32_t(i));
}

void EcuItemCollection::transferItems(VdfArchive& ar, std::size_t minimumRecordBytes,
                                      const std::function<std::unique_ptr<VdfItem>()>& make)
{
    std::uint32_t n = count();
    // Loading replaces n. The count is checked here, before the reserve, so a corrupt one cannot
    // demand a huge allocation.
    ar.count(n, minimumRecordBytes);
    if (ar.loading()) {
        clear();
        items_.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            // Added before its record is read, so the item already has its index then; if reading
            // throws, the items so far stay in the collection.
            VdfItem* item = add(make());
            ar.beginRecord();
            item->serializeRecord(ar);
        }
        return;
    }
    for (const auto& item : items_) {
        ar.beginRecord();
        item->serializeRecord(ar);
    }
}

void EcuItemCollection::readWriteProfiles(VdfArchive& ar, Vdf* vdf)
{
    // A profile record is at least a text's count.
    transferItems(ar, 4, [vdf] { return std::make_unique<Profile>(korr::String(), vdf); });
}

void EcuItemCollection::readWriteCategories(VdfArchive& ar, Vdf* vdf)
{
    // The item part's category count, then the name's and the title's counts.
    transferItems(ar, 12, [vdf] { return std::make_unique<Category>(korr::String(), vdf); });
}

} // namespace vellora

#include "app/item_lists/OptionGridModel.h"

#include "app/calmodel/ISession.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>

namespace txcore {

using korr::ModelIndex;
using korr::String;

void watchOptions(vellora::Ecu* ecu, const std::vector<vellora::MetaObject*>& options,
                  std::vector<std::unique_ptr<EcuObjectMonitor>>& watches,
                  std::function<void()> changed)
{
    watches.clear();
    if (!ecu || !ecu->isOnline())
        return;
    for (vellora::MetaObject* object : options) {
        vellora::EcuObject* ecuObject = object ? object->asEcuObject() : nullptr;
        if (!ecuObject || !object->address(0).hasAddress())
            continue;
        auto watch = std::make_unique<EcuObjectMonitor>();
        watch->bind(&ecu->commsApi(), ecuObject, [changed](double) {
            if (changed)
                changed();
        });
        watches.push_back(std::move(watch));
    }
}

OptionGridModel::OptionGridModel() = default;

OptionGridModel::~OptionGridModel()
{
    definitionConnection_.disconnect();
}

OptionGridModel::Entry OptionGridModel::entryFor(vellora::Option* option)
{
    Entry entry;
    entry.name = option->text(vellora::MetaObject::TextKind::Name);
    entry.type = option->text(vellora::MetaObject::TextKind::TypeName);
    entry.object = option;
    entry.resolved = true;
    return entry;
}

void OptionGridModel::resolve(Entry& entry) const
{
    entry.object = nullptr;
    entry.resolved = true;
    vellora::Vdf* vdf = source() ? source()->vdf() : nullptr;
    if (vdf && !entry.name.empty())
        entry.object = vdf->findOption(entry.name);
}

void OptionGridModel::rebindAll()
{
    for (Entry& entry : entries_)
        resolve(entry);
    rebuildLive();
    emitReset();
}

bool OptionGridModel::insertRow(int row, const ModelIndex&)
{
    const int size = itemCount();
    const int at = row < 0 || row > size ? size : row;
    entries_.insert(entries_.begin() + at, Entry{});
    emitRowsInserted(ModelIndex::root(), at, at);
    refreshLive();
    emitReset();
    return true;
}

bool OptionGridModel::insertItems(int row, int count)
{
    if (count <= 0)
        return false;
    const int size = itemCount();
    const int at = row < 0 ? size : std::min(row, size);
    entries_.insert(entries_.begin() + at, static_cast<std::size_t>(count), Entry{});
    emitRowsInserted(ModelIndex::root(), at, at + count - 1);
    refreshLive();
    emitReset();
    return true;
}

void OptionGridModel::clearItems()
{
    if (entries_.empty())
        return;
    const int last = itemCount() - 1;
    entries_.clear();
    emitRowsRemoved(ModelIndex::root(), 0, last);
    refreshLive();
    emitReset();
}

void OptionGridModel::setItemAt(int row, vellora::MetaObject* object)
{
    vellora::Option* option = object ? object->asOption() : nullptr;
    if (option) {
        if (row >= 0 && row < itemCount()) {
            entries_[static_cast<std::size_t>(row)] = entryFor(option);
            return;
        }
        entries_.push_back(entryFor(option));
        emitRowsInserted(ModelIndex::root(), itemCount() - 1, itemCount() - 1);
        return;
    }
    if (row >= 0 && row < itemCount()) {
        entries_.erase(entries_.begin() + row);
        emitRowsRemoved(ModelIndex::root(), row, row);
    }
}

vellora::MetaObject* OptionGridModel::itemAt(int row) const
{
    if (row < 0 || row >= itemCount() || !source() || !source()->vdf())
        return nullptr;
    return entries_[static_cast<std::size_t>(row)].object;
}

String OptionGridModel::itemName(int row) const
{
    if (row < 0 || row >= itemCount())
        return {};
    const Entry& entry = entries_[static_cast<std::size_t>(row)];
    return entry.object ? entry.object->text(vellora::MetaObject::TextKind::Name) : entry.name;
}

void OptionGridModel::append(vellora::MetaObject* object)
{
    vellora::Option* option = object ? object->asOption() : nullptr;
    if (!option)
        return;
    entries_.push_back(entryFor(option));
    emitRowsInserted(ModelIndex::root(), itemCount() - 1, itemCount() - 1);
    refreshLive();
    emitReset();
}

void OptionGridModel::appendAll(const std::vector<vellora::MetaObject*>& objects)
{
    const int first = itemCount();
    for (vellora::MetaObject* object : objects)
        if (vellora::Option* option = object ? object->asOption() : nullptr)
            entries_.push_back(entryFor(option));
    if (itemCount() == first)
        return;
    emitRowsInserted(ModelIndex::root(), first, itemCount() - 1);
    refreshLive();
    emitReset();
}

void OptionGridModel::serializeItems(korr::Archive& archive)
{
    // A layout names at most this many options; further entries are skipped.
    constexpr std::size_t kMaxEntries = 100000;
    std::vector<Entry> stored;
    if (!archive.loading())
        stored = entries_;
    korr::transferElementList(archive, L"entry", stored, [&archive](korr::Archive& a, Entry& e) {
        korr::transferElement(a, L"name", e.name);
        if (archive.loading())
            korr::transferElement(a, L"type", e.type);
        if (archive.loading() || !e.uuid.empty())
            korr::transferElement(a, L"uuid", e.uuid);
    });
    if (!archive.loading())
        return;
    clearItems();
    if (stored.size() > kMaxEntries)
        stored.resize(kMaxEntries);
    for (Entry& entry : stored) {
        entry.object = nullptr;
        entry.resolved = false;
        if (!entry.name.empty())
            resolve(entry);
        entries_.push_back(std::move(entry));
    }
    rebuildLive();
    emitReset();
}

void OptionGridModel::rebuildLive()
{
    std::vector<vellora::MetaObject*> objects;
    for (const Entry& entry : entries_)
        if (entry.object)
            objects.push_back(entry.object);
    watchOptions(ecu(), objects, live_, [this] { markDirty(); });
}

bool OptionGridModel::reorderItems(const std::vector<int>& order)
{
    if (!isRowPermutation(order, itemCount()))
        return false;
    std::vector<Entry> moved;
    moved.reserve(entries_.size());
    for (int row : order)
        moved.push_back(entries_[static_cast<std::size_t>(row)]);
    entries_ = std::move(moved);
    rebuildLive();
    emitReset();
    contentChanged.emit();
    return true;
}

void OptionGridModel::refreshLive()
{
    VdfItemGridModel::refreshLive();
    rebuildLive();
}

void OptionGridModel::setSource(korr::ISession* session)
{
    definitionConnection_.disconnect();
    live_.clear();
    VdfItemGridModel::setSource(session);
    if (vellora::Ecu* e = ecu())
        definitionConnection_ = e->definitionReset.connect(this, [this] { rebindAll(); });
}

} // namespace txcore

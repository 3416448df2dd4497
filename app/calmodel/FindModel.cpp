#include "app/calmodel/FindModel.h"

#include "ecu/memory/EcuDataRef.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfItem.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <unordered_set>

namespace korr {

namespace {

const wchar_t* const kColumnTitles[] = {L"Name", L"Type", L"Address", L"Size"};
constexpr int kColumns = 4;

} // namespace

FindRecord::FindRecord(vellora::MetaObject& object)
    : name_(object.displayName()), type_(&typeid(object)),
      typeName_(object.text(vellora::MetaObject::TextKind::TypeName))
{
    const vellora::EcuDataRef ref = object.wholeDataRef();
    if (ref.hasAddress()) {
        addressLow_ = ref.address;
        addressHigh_ = 0;
        size_ = int(ref.size);
    }
}

RCPtr<FindRecord> FindRecord::fileRecord(const String& path)
{
    RCPtr<FindRecord> record = makeRC<FindRecord>();
    record->name_ = path;
    return record;
}

FindRecord::~FindRecord()
{
    // Without recursion, since a branch may be as deep as the record limit:
    // a record about to go hands its own children over to this loop first.
    std::vector<RCPtr<FindRecord>> pending = std::move(children_);
    for (const RCPtr<FindRecord>& child : pending)
        if (child->parent_ == this)
            child->parent_ = nullptr;
    while (!pending.empty()) {
        RCPtr<FindRecord> record = std::move(pending.back());
        pending.pop_back();
        if (record->refCount() != 1)
            continue; // still held elsewhere: it keeps its children
        for (RCPtr<FindRecord>& child : record->children_) {
            if (child->parent_ == record.get())
                child->parent_ = nullptr;
            pending.push_back(std::move(child));
        }
        record->children_.clear();
    }
}

String FindRecord::kindName() const
{
    if (!type_)
        return {};
    if (const String* registered = vellora::registeredObjectTypeName(*type_))
        return *registered;
    return typeName_;
}

String hexAddressText(std::uint64_t value)
{
    const int digits = value < 0x100 ? 2 : value < 0x10000 ? 4 : value < 0x100000000ull ? 8 : 16;
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*" PRIX64, digits, value);
    return String(text);
}

String FindRecord::addressText() const
{
    return hasAddress() ? hexAddressText(address()) : String();
}

FindRecord* FindRecord::child(int row) const
{
    return row >= 0 && row < childCount() ? children_[std::size_t(row)].get() : nullptr;
}

int FindRecord::row() const
{
    if (!parent_)
        return -1;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return -1;
}

void FindRecord::addChild(const RCPtr<FindRecord>& child)
{
    if (!child)
        return;
    child->parent_ = this;
    children_.push_back(child);
}

void FindRecord::addDependents(vellora::MetaObject& object)
{
    // Depth first without recursion: a chain in the definition may be as
    // long as the definition. Each open level remembers its next dependency.
    struct Level
    {
        FindRecord* record;
        vellora::MetaObject* object;
        int next;
        int count;
    };
    std::vector<Level> open{{this, &object, 0, object.dependencyCount()}};
    // The objects of the open levels: a dependency on one of them would
    // repeat the branch without end.
    std::unordered_set<const vellora::MetaObject*> path{&object};
    int budget = kMaxDependentRecords;
    while (!open.empty() && budget > 0) {
        Level& level = open.back();
        if (level.next >= level.count) {
            path.erase(level.object);
            open.pop_back();
            continue;
        }
        vellora::MetaObject* dependency = level.object->getDependency(level.next++);
        if (!dependency || path.count(dependency))
            continue;
        RCPtr<FindRecord> record = makeRC<FindRecord>(*dependency);
        level.record->addChild(record);
        --budget;
        path.insert(dependency);
        open.push_back({record.get(), dependency, 0, dependency->dependencyCount()});
    }
}

FindModel::FindModel() : root_(makeRC<FindRecord>()) {}

FindRecord* FindModel::record(const ModelIndex& index) const
{
    if (index.isRoot())
        return root_.get();
    auto* parent = dynamic_cast<FindRecord*>(index.privateData());
    // An index made before clear() names a record of the old tree.
    return inTree(parent) ? parent->child(index.row()) : nullptr;
}

bool FindModel::inTree(const FindRecord* record) const
{
    if (!record)
        return false;
    while (record->parent())
        record = record->parent();
    return record == root_.get();
}

void FindModel::addRecord(const RCPtr<FindRecord>& record)
{
    if (!record)
        return;
    root_->addChild(record);
    const int row = root_->childCount() - 1;
    emitRowsInserted(ModelIndex::root(), row, row);
}

void FindModel::clear()
{
    const int count = root_->childCount();
    // A new root: indexes still held keep the old records alive but no
    // longer reach this model's rows.
    root_ = makeRC<FindRecord>();
    if (count > 0)
        emitRowsRemoved(ModelIndex::root(), 0, count - 1);
    emitStructureReset();
}

int FindModel::rowCount(const ModelIndex& parent) const
{
    const FindRecord* r = record(parent);
    return r ? r->childCount() : 0;
}

int FindModel::columnCount(const ModelIndex&) const
{
    return kColumns;
}

String FindModel::columnTitle(int column, const ModelIndex&) const
{
    return column >= 0 && column < kColumns ? String(kColumnTitles[column]) : String();
}

ModelFlags FindModel::flags(const ModelIndex&) const
{
    return ModelFlags::fromBits(5);
}

ModelIndex FindModel::index(int row, int column, const ModelIndex& parent) const
{
    FindRecord* p = record(parent);
    if (!p || row < 0 || row >= p->childCount())
        return ModelIndex::invalid();
    return ModelIndex(row, column, p);
}

ModelIndex FindModel::parent(const ModelIndex& index) const
{
    auto* p = dynamic_cast<FindRecord*>(index.privateData());
    if (!p || p == root_.get() || !p->parent() || !inTree(p))
        return ModelIndex::invalid();
    return ModelIndex(p->row(), 0, p->parent());
}

bool FindModel::hasChildren(const ModelIndex& index) const
{
    const FindRecord* r = record(index);
    return r && r->childCount() > 0;
}

String FindModel::text(const ModelIndex& index, int role) const
{
    const FindRecord* r = record(index);
    if (!r || role != DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return r->name();
    case 1:
        return r->kindName();
    case 2:
        return r->addressText();
    case 3:
        return String(std::to_string(r->size()));
    default:
        return {};
    }
}

int FindModel::columnSpan(const ModelIndex& index) const
{
    const FindRecord* r = record(index);
    if (!r || r->type())
        return 1;
    switch (index.column()) {
    case 0:
        return 3;
    case 1:
    case 2:
        return 0;
    default:
        return 1;
    }
}

} // namespace korr

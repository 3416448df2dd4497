#pragma once
// FindModel: the results of a search in ECU definitions: a row per
// definition file searched (its path over three columns, the number of
// objects found in it as its size), the objects found in it below, each with
// its name, kind, address and size, and, when the search asked for them, the
// objects that depend on it as child rows, to any depth. A search of the
// current definition lists its objects at the top level. The find window runs
// the search and adds the records.
//
// Records are made where the search runs (a search thread too) and handed
// to the main thread whole; they copy what they show and keep nothing of the
// definition.
//
// An index carries the record of its parent row as its payload (the root
// record for top-level rows), so it keeps that record alive. A dependency
// that is already one of the record's own ancestors is left out, so that a
// definition whose items depend on each other in a loop still gives a
// finite tree, and one object's dependents are capped, so that a
// definition whose dependencies branch at every level cannot grow the tree
// without bound. Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/Model.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

namespace vellora {
class MetaObject;
} // namespace vellora

namespace korr {

// "0x" and the value in upper-case hexadecimal, zero-filled to 2 digits up
// to 255, 4 up to 65535, 8 up to 2^32 - 1 and 16 beyond.
String hexAddressText(std::uint64_t value);

class FindRecord : public ModelPrivate
{
public:
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;
    // The most records one addDependents call adds; dependents beyond them
    // are left out.
    static constexpr int kMaxDependentRecords = 1 << 14;

    // The root record: no name, type or address.
    FindRecord() = default;
    // A record of the object: its display name, its kind and its whole
    // memory at the default site.
    explicit FindRecord(vellora::MetaObject& object);
    // A file record: the definition file's path as its name, no type.
    static RCPtr<FindRecord> fileRecord(const String& path);
    // Children that outlive the record (an index still holds them) are left
    // without a parent.
    ~FindRecord() override;
    FindRecord(const FindRecord&) = delete;
    FindRecord& operator=(const FindRecord&) = delete;

    const String& name() const { return name_; }
    // The object's run-time type; null for the root record.
    const std::type_info* type() const { return type_; }
    // The registered display name of the type, else its class name; empty
    // for the root record.
    String kindName() const;
    bool hasAddress() const { return addressLow_ != kNoAddress || addressHigh_ != kNoAddress; }
    std::uint64_t address() const { return (std::uint64_t(addressHigh_) << 32) | addressLow_; }
    int size() const { return size_; }
    // A file record's number of objects found.
    void setSize(int size) { size_ = size; }
    // hexAddressText of the address; empty without an address.
    String addressText() const;

    FindRecord* parent() const { return parent_; }
    int childCount() const { return int(children_.size()); }
    FindRecord* child(int row) const;
    // The record's row under its parent; -1 without one.
    int row() const;

    // Makes this record the child's parent and appends it.
    void addChild(const RCPtr<FindRecord>& child);
    // Appends a record for each dependency of the object, each with its own
    // dependents, depth first and in dependency order, at most
    // kMaxDependentRecords records.
    void addDependents(vellora::MetaObject& object);

private:
    String name_;
    const std::type_info* type_ = nullptr;
    String typeName_;
    std::uint32_t addressLow_ = kNoAddress;
    std::uint32_t addressHigh_ = kNoAddress;
    int size_ = 0;
    FindRecord* parent_ = nullptr;
    std::vector<RCPtr<FindRecord>> children_;
};

// The result of searching one definition: its records in the order found.
class FindRecords : public RCObject
{
public:
    std::vector<RCPtr<FindRecord>> records;
};

class FindModel : public Model
{
public:
    FindModel();

    FindRecord* root() const { return root_.get(); }
    // The record of an index; the root record for the root index, null for
    // an index this model did not make or whose row has gone.
    FindRecord* record(const ModelIndex& index) const;

    // Appends the record as a top-level row and announces it.
    void addRecord(const RCPtr<FindRecord>& record);
    // Releases every top-level record, announces their removal (when there
    // were any) and resets the model.
    void clear();

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String columnTitle(int column, const ModelIndex& parent = ModelIndex::root()) const override;
    ModelFlags flags(const ModelIndex& index) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& index) const override;
    // Role 5: name, kind name, address text, size in decimal.
    String text(const ModelIndex& index, int role) const override;
    // Records with a type: 1. Without: 3 in column 0, 0 in columns 1 and 2.
    int columnSpan(const ModelIndex& index) const override;

private:
    // Whether the record belongs to the tree under the current root.
    bool inTree(const FindRecord* record) const;

    RCPtr<FindRecord> root_;
};

} // namespace korr

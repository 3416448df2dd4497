#pragma once
// vellora::Category: a group of definition items for browsing. Categories
// form a tree through their parent index (-1: top level); the name is the
// unique dotted identifier, the title what the user sees. An out-of-range
// parent index is stored as -1. Main thread only.
#include "ecu/objects/VdfItem.h"

namespace vellora {

class Category : public VdfItem
{
public:
    Category() = default;
    Category(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) {}
    Category(const Category&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<Category, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<Category>(*this); }
    Category* asCategory() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::Category; }
    const char* className() const override { return "vellora::Category"; }
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override
    {
        return VarType::UInt32;
    }
    int dependencyCount() const override { return 2; }
    // 0 as VdfItem, 1 the parent; std::out_of_range
    // "Category::getDependency" above.
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override;

    // The VdfItem part, the name (text), the title (text) and the parent
    // index (32-bit), in both forms.
    void serializeRecord(VdfArchive& ar) override { serialize(ar); }
    void serialize(VdfArchive& ar) override;

    const korr::String& title() const { return title_; }
    void setTitle(const korr::String& title) { title_ = title; }
    // Below -1, or (with a definition) at or beyond its category count: -1.
    void setParent(std::int32_t index);
    std::int32_t parentIndex() const { return parent_; }
    // Null for a negative index or without a definition.
    Category* parent() const;

private:
    korr::String title_;
    std::int32_t parent_ = -1;
};

} // namespace vellora

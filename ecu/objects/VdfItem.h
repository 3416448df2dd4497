#pragma once
// vellora::VdfItem: what every item of an ECU definition has beyond a
// MetaObject: its index within its kind and its owning definition (not
// owned), description and tool tip, categories, old names, a dynamic name,
// identifiers, attributes and the cache of its display units.
//
// An item is made by its definition (or free, without one) and lives as
// long as the definition. Renaming an attached item makes the definition
// re-index it. Main thread only.
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfObjectId.h"

#include <map>
#include <vector>

namespace vellora {

class VdfArchive;

// The index spaces of a definition whose entries items refer to by number;
// removing an entry renumbers the rest and tells every item.
enum class IndexKind : std::int32_t
{
    Parameter,
    Option,
    Table,
    Map,
    UserScalar,
    Enumeration,
    Category,
    ParameterTable,
    LogMap,
    // Every value object of the definition in creation order (the source
    // of dynamic names).
    ValueObject,
};

class VdfItem : public MetaObject
{
public:
    VdfItem() = default;
    VdfItem(const korr::String& name, Vdf* vdf) : name_(name), vdf_(vdf) {}
    VdfItem(const VdfItem& other) = default;

    bool accept(korr::Visitor& visitor) override;
    VdfItem* asVdfItem() override { return this; }
    using MetaObject::asVdfItem;

    // DisplayName, Description, TypeName, Name and ValueAttribute; any other
    // kind an empty text.
    korr::String text(TextKind kind) const override;
    int axisCount(ICalibration* calibration = nullptr) const override { return 0; }
    int siteCount(ICalibration* calibration = nullptr) const override { return 0; }
    bool isWritable(ICalibration* calibration = nullptr) const override { return false; }
    MetaObject* axis(int index, ICalibration* calibration = nullptr) const override
    {
        return nullptr;
    }
    Var getRaw(int element, std::uint8_t* status, ICalibration* calibration = nullptr) override;
    Var peekRaw(int element, ICalibration* calibration = nullptr) override { return Var(); }
    bool setRaw(const Var& raw, int element, ICalibration* calibration = nullptr) override
    {
        return false;
    }
    Var adjustRaw(const Var& raw, double amount) override
    {
        return MetaObject::adjustReal(raw, amount);
    }
    Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) override { return raw; }
    Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) override { return Var(); }
    korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) override
    {
        return {};
    }
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override
    {
        ok = false;
        return Var();
    }
    void rawRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) override {}
    void realRange(Var& minimum, Var& maximum, int flag,
                   ICalibration* calibration = nullptr) override
    {}
    int dependencyCount() const override { return 1; }
    // 0: the dynamic name source; any other index null.
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    void setName(const korr::String& text) override;
    korr::String units(ICalibration* calibration = nullptr) override;
    bool isInCategory(const Category* category) const override;
    Vdf* vdf() const override { return vdf_; }
    int categoryCount() const override { return int(categories_.size()); }
    Category* category(int index) const override;
    int vdfIndex() const override { return index_; }
    int oldNameCount() const override { return int(oldNames_.size()); }
    korr::String oldName(int index) const override;
    bool hasAttribute(const korr::String& key) const override
    {
        return attributes_.count(key) != 0;
    }
    korr::String attribute(const korr::String& key) const override;
    // The dynamic name when the item has one, else name().
    korr::String displayName(ICalibration* calibration = nullptr) override;
    korr::String name() const final { return name_; }
    // What name() answers, without the copy.
    const korr::String& storedName() const { return name_; }
    ICalibration* calibration() const override;
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override { return 0; }

    virtual VdfObjectId objectId() const = 0;
    virtual void refresh() {}
    virtual void setVdf(Vdf* vdf) { vdf_ = vdf; }
    // True for an empty list or one holding -1 or -2.
    virtual bool matchesFilter(const std::vector<std::int32_t>& indices) const;
    virtual void resetCache() {}
    // An entry of an index space moved from `oldIndex` to `newIndex` (-1:
    // removed). Items that hold such an index follow it; the item's own
    // dynamic name source follows the value objects.
    virtual void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex);
    // The class's own type name, used when no display name is registered.
    virtual const char* className() const { return "vellora::VdfItem"; }

    // The index of the item within its kind, set by its collection.
    void setVdfIndex(std::int32_t index) { index_ = index; }
    void setAttribute(const korr::String& key, korr::String value);
    void removeAttribute(const korr::String& key) { attributes_.erase(key); }
    const std::map<korr::String, korr::String>& attributes() const { return attributes_; }
    void setDescription(const korr::String& text) { description_ = text; }
    const korr::String& description() const { return description_; }
    void setToolTip(const korr::String& text) { toolTip_ = text; }
    const korr::String& toolTip() const { return toolTip_; }
    void setIdentifiers(korr::String identifier, korr::String longIdentifier,
                        korr::String displayIdentifier);
    const korr::String& identifier() const { return identifier_; }
    const korr::String& longIdentifier() const { return longIdentifier_; }
    const korr::String& displayIdentifier() const { return displayIdentifier_; }
    korr::String valueAttribute() const { return attribute("_v"); }
    korr::String equationAttribute() const { return attribute("_e"); }
    bool hasConvertLerp() const { return hasAttribute("convert_lerp"); }
    bool hasConvertStatic() const { return hasAttribute("convert_static"); }
    bool hasConvertRaw() const { return hasAttribute("convert_raw"); }

    const std::vector<korr::String>& oldNames() const { return oldNames_; }
    void addOldName(const korr::String& name) { oldNames_.push_back(name); }
    void setOldNames(std::vector<korr::String> names) { oldNames_ = std::move(names); }
    // The name or one of the old names equals the text, ignoring case.
    bool matchesName(const korr::String& text) const;

    const std::vector<std::int32_t>& categories() const { return categories_; }
    // Adds the index unless it is there already; negative indices are ignored.
    void addCategory(std::int32_t index);
    void replaceCategory(std::int32_t oldIndex, std::int32_t newIndex);
    std::int32_t categoryAt(int i) const
    {
        return i >= 0 && i < int(categories_.size()) ? categories_[std::size_t(i)] : -1;
    }

    // The value object whose current value names this item (-1: none).
    std::int32_t dynamicNameSource() const { return dynamicNameSource_; }
    void setDynamicNameSource(std::int32_t index);
    bool hasDynamicName() const { return dynamicNameSource_ >= 0; }

    // ---- Definition records ----
    // The class's record in a definition file of the archive's version: the
    // versioned form up to V3.34, serialize() for V4.00 images. Items whose
    // class has no record of its own store their name (a fixed text of 32
    // before V3.23) and the VdfItem part.
    virtual void serializeRecord(VdfArchive& ar);
    // The current-form record: the name as a text and the VdfItem part.
    virtual void serialize(VdfArchive& ar);
    // The VdfItem part of the record of items that are not ECU objects:
    // categories from V3.22, the description from V3.23, the dynamic name
    // source from V3.28, the three identifiers and the attributes from V3.32.
    // Saving into an older version reports non-empty identifiers, and the
    // attributes of an item that is not an ECU object, whatever the
    // report-downgrade flag says.
    void serializeVdfItemPart(VdfArchive& ar);

    // The registered display name of the item's class, else its own.
    korr::String typeName() const;
    // True when the item has the attribute "fuel", or its display name is
    // "fuel" or "fuel throttle" in any letter case.
    bool isFuelMap();

protected:
    // One field each, for the records of the subclasses.
    void transferCategories(VdfArchive& ar);
    void transferDescription(VdfArchive& ar);
    void transferDynamicNameSource(VdfArchive& ar);
    void transferIdentifiers(VdfArchive& ar);
    void transferAttributes(VdfArchive& ar);
    // The attribute keys alone (loading gives each an empty value).
    void transferAttributeKeys(VdfArchive& ar);
    void transferOldNames(VdfArchive& ar);
    // Marks the definition's name indexes stale after a record set the name.
    void nameLoaded();

    korr::String name_;
    Vdf* vdf_ = nullptr;
    std::int32_t index_ = -1;

private:
    std::vector<korr::String> oldNames_;
    std::vector<std::int32_t> categories_;
    korr::String description_;
    korr::String toolTip_;
    std::int32_t dynamicNameSource_ = -1;
    korr::String dynamicNameCache_;
    Var dynamicNameValue_;
    korr::String identifier_;
    korr::String longIdentifier_;
    korr::String displayIdentifier_;
    std::map<korr::String, korr::String> attributes_;
    UnitsRecord unitsCache_;
    korr::String unitsText_;
    bool unitsCached_ = false;
};

// The display names of object classes by their type (the object-type
// registry). Registration happens at start-up on the main thread.
void registerObjectTypeName(const std::type_info& type, const korr::String& name);
// The registered name of the object's class, or null when none.
const korr::String* registeredObjectTypeName(const std::type_info& type);

} // namespace vellora

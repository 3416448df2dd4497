#pragma once
// vellora::CalibrationAspect: a named subset of a calibration: options,
// channels (parameters), tables, maps and ECU strings with their values,
// the ECU identities they were taken from, notes and a layout text. Objects
// are captured from a calibration, saved, loaded and applied to another
// calibration of a compatible ECU.
//
// Two file forms, chosen by the extension (any letter case): "aspectx",
// "nuvcalaspectx" and "JevAspectx" are XML; "aspect", "nuvcalaspect" and
// "JevAspect" are the calibration container (file kind "aspect"), whose
// option, table and map groups name the Items. Loading takes a name ending
// in a lower-case "x" as XML, anything else through the calibration-file
// reader, which still recognises XML.
//
// Values text of an Item: one value alone; one dimension "[ 1 2 3 ]"; two or
// more "[ 1 2;\n  3 4 ]", one block per slice of the third dimension. Text
// values are quoted with C escapes, other characters below 32 or above 127
// as \xHHHH. Reading is bounded by the Item's dims: a hostile dims attribute
// is refused, values past the element count are ignored, and an unexpected
// token stops that Item's values (those read so far stay).
//
// Errors while reading XML go to the reporter and the child is skipped.
// Saving to an unknown extension throws korr::Exception "CalibrationAspect::
// save: target file extension not handled"; the container form throws
// korr::Exception when no installed definition matches the identities.
//
// Applying: an Item whose units differ from its object's, where the units
// model knows no conversion between them, has its numeric values skipped
// (written in the wrong units they would corrupt the calibration) and is
// reported; when either side has no units the values go by their text.
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/units/UnitRef.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/services/EcuServices.h"
#include "ecu/values/Dimensions.h"
#include "ecu/values/Var.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace korr {
class ArchiveXml;
}
struct ZP5_Item;

namespace vellora {

class Calibration;
class ICalibration;
class MetaObject;
class Vdf;

class CalibrationAspect : public std::enable_shared_from_this<CalibrationAspect>
{
public:
    // The most elements an Item's dims may ask for.
    static constexpr std::uint64_t kMaxElements = 1u << 20;
    // The container groups of the kinds kept there: option, table, map.
    static constexpr std::uint16_t kOptionGroup = 179;
    static constexpr std::uint16_t kTableGroup = 128;
    static constexpr std::uint16_t kMapGroup = 129;
    // The value key of an Item's name in a group item.
    static constexpr std::uint16_t kNameKey = 1002;

    struct Item
    {
        korr::String name;
        korr::units::UnitRef units;
        std::vector<korr::String> alternatives;
        Dimensions dims;
        // One per element, the first dimension varying fastest; a value of
        // type 0 marks a text value.
        std::vector<Var> values;
        std::vector<korr::String> texts;

        // The text of element `index`: a numeric value as it is, a text value
        // escaped and quoted. korr::Exception "CalibrationAspect::Item::
        // valueTextEscaped overrun" past the end.
        korr::String valueTextEscaped(std::size_t index) const;
        korr::String valuesText() const;
        // Sizes values and texts to the dims and reads the values text.
        // False when an unexpected token stopped the reading (what was read
        // stays).
        bool parseValuesText(const korr::String& text);
    };
    using ItemPtr = std::shared_ptr<Item>;

    struct KindEntry
    {
        std::map<korr::String, ItemPtr> names;
        std::map<korr::String, ItemPtr> alternativeNames;
    };

    // The aspect builds its calibration for the definition that the
    // services' lookup finds for its identities, made with those services
    // (null: the defaults).
    explicit CalibrationAspect(EcuServicesPtr services = nullptr);
    ~CalibrationAspect();
    CalibrationAspect(const CalibrationAspect&) = delete;
    CalibrationAspect& operator=(const CalibrationAspect&) = delete;

    void load(const korr::String& path, korr::parsers::Reporter* reporter = nullptr);
    void save(const korr::String& path, korr::parsers::Reporter* reporter = nullptr);
    void loadXml(const korr::String& path, korr::parsers::Reporter* reporter = nullptr);
    void saveXml(const korr::String& path, korr::parsers::Reporter* reporter = nullptr);
    // The XML form from and to a text (the file forms use these).
    void readXmlText(const korr::String& text, korr::parsers::Reporter* reporter = nullptr);
    korr::String xmlText() const;

    // Captures the object under its kind and display name, replacing an
    // Item of that name; null for an object that is no definition item.
    ItemPtr addObject(MetaObject& object, Calibration& calibration);
    ItemPtr findItem(MetaObject& object) const;
    bool contains(MetaObject& object) const { return findItem(object) != nullptr; }
    void removeItem(std::int32_t kind, const ItemPtr& item);
    // The Item of a kind by name, or null.
    ItemPtr item(std::int32_t kind, const korr::String& name) const;
    // A new empty Item entered under the kind and name (replacing one).
    ItemPtr createItem(std::int32_t kind, const korr::String& name);
    const std::map<std::int32_t, KindEntry>& objects() const { return objects_; }

    const EcuIdentityList& identities() const { return identities_; }
    void setIdentities(const EcuIdentityList& identities) { identities_ = identities; }
    const korr::String& layout() const { return layout_; }
    void setLayout(const korr::String& text);
    const korr::String& notes() const { return notes_; }
    void setNotes(const korr::String& text);

    // Writes every Item into the calibration, dependencies first: a file
    // image, or the connected ECU that holds one (whose writes reach the
    // unit). Items whose numeric values were skipped for a units mismatch
    // are reported to the reporter and listed by skippedItems().
    void applyTo(ICalibration& calibration, korr::parsers::Reporter* reporter = nullptr);
    const std::vector<korr::String>& skippedItems() const { return skipped_; }
    // Layout and notes from the aspect's calibration, every Item recaptured.
    void refreshFromCalibration();
    // The aspect's own calibration (null until built).
    Calibration* calibration() const { return calibration_.get(); }

    // The element names of the XML form: "option" 7, "channel" 8, "table"
    // 9, "map" 10, "ecu_string" 11; null for other kinds.
    static const char* elementName(std::int32_t kind);
    // Capture of one object into an Item.
    static void capture(Item& item, MetaObject& object, Calibration& calibration);
    // The value text of one element: for a floating-point object the fewest
    // significant digits of the general form that give the raw value back
    // (17 when none do), written with that many decimals in fixed notation
    // when the value lies between 1 and 100000.
    static korr::String valueText(MetaObject& object, int element, Calibration& calibration);
    static korr::String escapeText(const korr::String& text);

    // ---- The aspect record of a container file (the calibration file
    // calls these with the record's item) ----
    // Writes one child per option, table and map Item, of the group's type
    // (kOptionGroup, kTableGroup, kMapGroup), holding the Item's name under
    // kNameKey (UTF-16). ECU strings and channels are not listed there.
    void writeRecord(ZP5_Item* record) const;
    // Gives the aspect one empty Item per named child of the three groups;
    // children without a name are passed over.
    void readRecord(ZP5_Item* record);

private:
    void writeXml(korr::ArchiveXml& ar) const;
    void buildCalibration();
    void applyItem(std::int32_t kind, const ItemPtr& item, ICalibration& calibration,
                   korr::parsers::Reporter* reporter);

    EcuServicesPtr services_;
    std::map<std::int32_t, KindEntry> objects_;
    EcuIdentityList identities_;
    korr::String layout_;
    korr::String notes_;
    std::unique_ptr<Calibration> calibration_;
    std::set<const Item*> applied_;
    std::vector<korr::String> skipped_;
};

} // namespace vellora

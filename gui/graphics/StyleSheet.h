#pragma once
// A layout style sheet: style keys mapped to texts such as "12px", "1.5em" or
// "30vw", with an optional parent sheet whose values it inherits on lookup.
//
// Length and factor keys keep the number and unit read from their text
// (readStyleLength); a text that does not read keeps the previous number and
// unit and is still stored as typed, with `numeric` false. Only find() walks the parents; every
// write goes to this sheet. changed is emitted when a text really changes;
// fromJson emits nothing. fromJson throws korr::Exception "Expected a value"
// at a member that is not a string (the members before it stay) and the
// JSON reader's message for a text that is not a JSON object.
//
// toJson writes the sheet's own entries ordered by key name, so a sheet
// gives the same text however it was filled. serialize stores them as one
// UTF-8 text holding that JSON object, at archive version 0 (the archive's
// version is put back afterwards, also when the transfer throws); a sheet
// without entries writes nothing; "<", ">" and "&" are written as JSON
// escapes, since text archives write version-0 texts without escaping them.
// Loading reads the text through fromJson, with its errors.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/StyleKeyTable.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace korr {
class Archive;
}

namespace korr::gui::wx {

enum class StyleUnit : int
{
    None = 0,
    Dp = 1,
    Px = 2,
    Ch = 3,
    Em = 4,
    Rem = 5,
    Vw = 6,
    Vh = 7,
    Vmin = 8,
    Vmax = 9,
    Percent = 10,
};
constexpr int styleUnitCount = 11;

struct StyleValue
{
    std::string text; // UTF-8, as entered
    double number = 0;
    StyleUnit unit = StyleUnit::None;
    // Whether `text` itself read as a number (number and unit may be those
    // of an earlier text).
    bool numeric = false;
};

// Reads a length or factor text into value.number and value.unit: trims it,
// splits off the suffix after the last digit, "." or ",", parses the number
// with the program's number parser and selects the unit by the suffix. An
// empty suffix keeps the unit; a number that does not parse or an unknown
// suffix leave both unchanged. Returns whether the number was stored.
bool readStyleLength(std::string_view text, StyleValue& value);

class StyleSheet : public GuardedObject
{
public:
    StyleSheet() = default;
    explicit StyleSheet(const StyleSheet* parent) : parent_(parent) {}
    ~StyleSheet() override;

    // A parent that is destroyed first no longer counts: lookups stop here.
    const StyleSheet* parent() const { return parent_.get(); }
    // Refuses (false, the parent unchanged) a parent whose chain leads back
    // to this sheet: lookups would go round for ever.
    bool setParent(const StyleSheet* parent);

    // The entry with a non-empty text here or along the parents, or null.
    const StyleValue* find(const StyleKey* key) const;
    const StyleValue* findLocal(const StyleKey* key) const;
    bool isUnset(const StyleKey* key) const;

    // Unknown names are ignored (false). An empty text removes the entry.
    bool setProperty(std::string_view name, std::string_view text);
    // Sets the entry's text (created when missing); true when it changed.
    bool setText(const StyleKey* key, std::string_view text);
    bool setText(const StyleKey* key, const char* first, const char* last)
    {
        return setText(key, std::string_view(first, std::size_t(last - first)));
    }
    // Leaves an empty entry, which counts as unset.
    bool reset(const StyleKey* key);
    // Sets the text of a known name, keeping an entry for an empty text;
    // false, and nothing changes, for an unknown name or the same text.
    bool set(std::string_view name, std::string_view value);

    std::string toJson() const;
    void fromJson(std::string_view text);
    void serialize(Archive& archive);

    std::size_t size() const { return entries_.size(); }

    Signal<> changed;

private:
    std::unordered_map<const StyleKey*, StyleValue> entries_;
    GuardedPtr<const StyleSheet> parent_;
};

// The property set of a style object: its sheet.
using StyleProperties = StyleSheet;

} // namespace korr::gui::wx

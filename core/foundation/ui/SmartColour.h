#pragma once
// korr::gui::wx::SmartColour as the core holds it: a colour word
// (0xAABBGGRR, see ColourHsv.h) that may be unset, made from a preference
// key or a value, whose value can be replaced; the colour observers
// registered with it are told when it changes.
//
// A preference key ("Preferences/LayerDefault3") is resolved through the
// preference colour source that the settings install at start-up
// (readPreferenceColoursFromUserSettings); without one, and for a key the
// source does not know, the colour is unset.
//
// Observers are held in a list, the one added last at the front; one added
// twice is held (and told) twice, and one removeObserver removes it wholly.
// An observer may add or remove observers while it is told; one removed
// meanwhile is not told any more. A colour that goes tells the observers
// still registered that their source was replaced.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourHsv.h"
#include "core/foundation/ui/IColourObserver.h"

#include <functional>
#include <optional>
#include <vector>

namespace korr::gui::wx {

// The colour stored for a preference key, or none.
using PreferenceColourSource = std::function<std::optional<ColourWord>(const String& key)>;
// Installs the source and returns the previous one.
PreferenceColourSource setPreferenceColourSource(PreferenceColourSource source);
// The installed source's answer; none without a source.
std::optional<ColourWord> preferenceColour(const String& key);

class SmartColour
{
public:
    // Unset.
    SmartColour() = default;
    explicit SmartColour(ColourWord value) : value_(value), set_(true) {}
    // The preference's colour when the key holds one, else unset.
    explicit SmartColour(const String& preferenceKey);
    // A copy takes the value, not the observers.
    SmartColour(const SmartColour& other) : value_(other.value_), set_(other.set_) {}
    // Takes the value; the observers are told when it differs.
    SmartColour& operator=(const SmartColour& other);
    ~SmartColour();

    // False while no colour was given (or the preference held none).
    bool isSet() const { return set_; }
    // The colour word; opaque black while unset.
    ColourWord value() const { return set_ ? value_ : kOpaqueBlack; }
    // Replaces the value; the observers are told when the colour changes
    // (an unset colour changes by any value).
    void setValue(ColourWord value);

    void addObserver(IColourObserver* observer);
    void removeObserver(const IColourObserver* observer);
    bool hasObserver(const IColourObserver* observer) const;

private:
    void notify();

    ColourWord value_ = kOpaqueBlack;
    bool set_ = false;
    std::vector<IColourObserver*> observers_;
};

} // namespace korr::gui::wx

#pragma once
// korr::gui::wx::SmartColour as the core holds it: a colour word
// (0xAABBGGRR, see ColourHsv.h) bound to a source, whose observers are told
// when its value changes. The source is one of:
//   - none: the colour is unset (opaque black when read);
//   - a fixed colour (a value given, or a preference's stored colour);
//   - an entry of the system colour group (ui::systemColour, numbered like
//     wxSystemColour), read again whenever refreshSystemColours runs;
//   - the blend of two system colour entries with a fraction (per byte
//     first + (second - first) * fraction, truncated), read again likewise;
//   - another smart colour, whose value it takes whenever that one changes.
//     When the followed colour goes, this one keeps its last value as a
//     fixed colour.
//
// A preference key ("Preferences/LayerDefault3") is resolved through the
// preference colour source that the settings install at start-up
// (readPreferenceColoursFromUserSettings); without one, and for a key the
// source does not know, the colour is unset.
//
// Observers are held in a list, the one added last at the front; one added
// twice is held (and told) twice, and one removeObserver removes it wholly.
// An observer may add or remove observers while it is told; one removed
// meanwhile is not told any more. A colour that goes, or that stops
// following another colour because that one went, tells the observers still
// registered that their source was replaced.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourHsv.h"
#include "core/foundation/ui/IColourObserver.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korr::gui::wx {

// The colour stored for a preference key, or none.
using PreferenceColourSource = std::function<std::optional<ColourWord>(const String& key)>;
// Installs the source and returns the previous one.
PreferenceColourSource setPreferenceColourSource(PreferenceColourSource source);
// The installed source's answer; none without a source.
std::optional<ColourWord> preferenceColour(const String& key);

// Thrown when a colour would come to follow itself.
class CircularReferenceError : public std::logic_error
{
public:
    CircularReferenceError() : std::logic_error("SmartColour: Circular reference detected.") {}
};

// Per byte (red, green, blue and alpha) first + (second - first) * fraction,
// truncated to a byte.
ColourWord blendColourWords(ColourWord first, ColourWord second, double fraction);

class SmartColour : private IColourObserver
{
public:
    // Unset.
    SmartColour() = default;
    // A fixed colour.
    explicit SmartColour(ColourWord value) : value_(value), set_(true), kind_(Kind::Fixed) {}
    // The preference's colour when the key holds one (as a fixed colour),
    // else unset.
    explicit SmartColour(const String& preferenceKey);
    // Following an entry of the system colour group.
    static SmartColour system(int entry);
    // Following the blend of two system colour entries.
    static SmartColour blend(int firstEntry, int secondEntry, double fraction);

    // A copy follows the other colour's source and takes its value; never
    // its observers.
    SmartColour(const SmartColour& other);
    // Follows the other colour's source and takes its value; the observers
    // are told when the value differs. CircularReferenceError when the other
    // colour follows this one.
    SmartColour& operator=(const SmartColour& other);
    ~SmartColour() override;

    // False while the colour has no source (or the preference held none).
    bool isSet() const { return set_; }
    // The colour word; opaque black while unset.
    ColourWord value() const { return set_ ? value_ : kOpaqueBlack; }
    // A fixed colour from now on; the observers are told when the colour
    // changes (an unset colour changes by any value).
    void setValue(ColourWord value);
    // Follows a system colour entry from now on.
    void followSystemColour(int entry);
    // Follows the blend of two system colour entries from now on.
    void followBlend(int firstEntry, int secondEntry, double fraction);
    // Follows the other colour itself (not its source) from now on.
    // CircularReferenceError when that colour is this one or follows it.
    void followColour(const SmartColour& other);

    // The followed system colour entry; -1 when the source is another kind.
    int systemEntry() const { return kind_ == Kind::System ? entries_[0] : -1; }
    // The followed colour, or null.
    const SmartColour* followed() const { return kind_ == Kind::Colour ? followed_ : nullptr; }

    void addObserver(IColourObserver* observer);
    void removeObserver(const IColourObserver* observer);
    bool hasObserver(const IColourObserver* observer) const;

private:
    enum class Kind
    {
        None,
        Fixed,
        System,
        Blend,
        Colour,
    };
    friend void refreshSystemColours();

    // IColourObserver, for the followed colour.
    void colourChanged() override;
    void colourSourceReplaced() override;

    // Leaves the current source (stops observing it, leaves the system list).
    void detach();
    // Takes the other colour's source (not its value).
    void attachLike(const SmartColour& other);
    void attachSystem(Kind kind, int first, int second, double fraction);
    // Takes the value the source gives now; tells the observers when the
    // colour changed.
    void refresh();
    // Stores the value (and whether it is set); tells the observers when the
    // colour changed.
    void update(ColourWord value, bool set);
    void notify(bool sourceReplaced);

    ColourWord value_ = kOpaqueBlack;
    bool set_ = false;
    Kind kind_ = Kind::None;
    int entries_[2] = {0, 0};
    double fraction_ = 0.0;
    SmartColour* followed_ = nullptr;
    std::vector<IColourObserver*> observers_;
};

// Reads every colour that follows a system colour entry (or a blend of two)
// again and tells the observers of those whose value changed. The
// application runs it when the platform's colours or the theme's colour
// source change.
void refreshSystemColours();

} // namespace korr::gui::wx

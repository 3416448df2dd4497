#pragma once
// korr::gui::wx::SmartColour: a colour value that follows a source (a system
// colour, a named colour, a preference, a tint or another smart colour) and
// tells its own observers when its value changes, so that windows repaint.
//
// It is SmartValue (SmartValue.h) over ColourTraits, with the colour's own
// constructors, names (colour, defaultColour, setColour) and text form. A
// smart colour caches its value: reading it never walks a chain. A change
// is pushed once along the chain and stops where a value does not change;
// only resetToDefault tells the observers whatever the value (and a reset to
// the unset default leaves the colour following nothing).
//
// It is registered as observer with its source and with its default source,
// once when they are the same object, and never with itself. It owns neither.
// When the colour is destroyed its observers are handed its own source, so a
// chain A -> B -> C becomes A -> C when B goes; the other sources hand over
// null, after which a follower keeps its last value and follows nothing.
//
// Following a source that is the colour itself or follows it throws
// CircularReferenceError "SmartColour: Circular reference detected."
// (translated) and changes nothing.
//
// Text form: the source's qualified name ("System/Window", "Named/Red",
// "Preferences/TachoBackground") or, for a colour that holds a literal
// value, its hexadecimal text ("#RRGGBB", "#AARRGGBB" alpha first). parse
// reads both forms back (and bare entry names, and decimal "r, g, b[, a]").
//
// InvalidColourSource::instance() is the process-wide unset source: a colour
// following it shows opaque black and has empty texts.
//
// Main thread only.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourHsv.h"
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/SmartColourBase.h"

#include <cstdint>
#include <utility>

class wxColour;

namespace korr::gui::wx {

// The unset source: opaque black, empty texts, never changes, never ends.
class InvalidColourSource final : public SmartColourBase
{
public:
    static InvalidColourSource& instance();

    // Nobody needs telling by a source that never changes nor ends.
    void addObserver(IColourObserver*) override {}
    void removeObserver(IColourObserver*) override {}

    ColourRgba colour() const override { return ColourRgba{}; }
    String name() const override { return String(); }
    String qualifiedName() const override { return String(); }
    bool refersTo(const IColourSource* other) const override { return other == this; }
    IColourSource* source() const override { return nullptr; }

private:
    InvalidColourSource() = default;
};

extern template class SmartValue<ColourTraits>;

class SmartColour : public SmartValue<ColourTraits>
{
public:
    // Unset: source and default source are the unset source.
    SmartColour() = default;
    // A literal value; it is also the default.
    explicit SmartColour(const ColourRgba& colour) : SmartValue(colour) {}
    // Follows the System entry (0 to 30, numbered like wxSystemColour), which
    // is also the default source.
    explicit SmartColour(int systemColourIndex);
    // A colour word is no system colour index.
    SmartColour(unsigned) = delete;
    // A wxColour (anything with Red, Green, Blue and Alpha) as a literal
    // value through ColourRgba::fromWxColour.
    template <class Colour, class = decltype(std::declval<const Colour&>().Alpha())>
    explicit SmartColour(const Colour& colour) : SmartColour(ColourRgba::fromWxColour(colour))
    {}
    // Follows the source (null: the unset source), which is also the default.
    explicit SmartColour(IColourSource* source) : SmartValue(source) {}
    // A colour literal ("#RRGGBB", "#AARRGGBB", "r, g, b[, a]") becomes value
    // and default; any other text is parsed, without a default.
    explicit SmartColour(const String& text);
    explicit SmartColour(const char* text);
    // Takes the other's source and colour, default source and default colour;
    // never its observers. Destroying a colour hands its observers its source.
    SmartColour(const SmartColour& other) = default;

    // Follows the other's source and takes its value (the observers are told
    // when it differs); the default stays. Nothing for the colour itself.
    SmartColour& operator=(const SmartColour& other) = default;
    // setSource, nothing when the source is this colour.
    SmartColour& operator=(IColourSource* source);

    ColourRgba defaultColour() const { return defaultValue(); }
    // Holds the literal value; the observers are told when it changes.
    void setColour(const ColourRgba& colour) { setValue(colour); }

    // Reads the text form. A text beginning with "#" or holding a comma is a
    // literal. "Group/Entry" looks the entry up in that group only; any other
    // text is looked up as an entry name in every group in registry order.
    // False, with the colour unset (its default kept), when nothing reads.
    // CircularReferenceError passes through.
    bool parse(const String& text);

    // The attribute "value": the qualified name when writing; when reading,
    // its text (empty when absent) is parsed. Any korr::Archive.
    template <class Archive>
    void serialize(Archive& archive)
    {
        String text;
        if (!archive.loading())
            text = qualifiedName();
        transferAttribute(archive, L"value", text);
        if (archive.loading())
            parse(text);
    }

    // The current value as a wxColour (any type made from four channels).
    template <class Colour = wxColour>
    Colour toWxColour() const
    {
        const ColourRgba& c = value();
        return Colour(c.red, c.green, c.blue, c.alpha);
    }
};

} // namespace korr::gui::wx

// Arbitrary bytes, read as UTF-8 XML, as the stored form of a colour property
// and of a gradient property of a view with a parent property (as layouts
// and workspace files hold them). Bad XML ends in an exception of the korr
// family; whatever reads leaves the property checked exactly when the
// "value" element was missing, and a colour that writes back and reads again
// to the same value.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/controls/SmartGradientProperty.h"
#include "gui/graphics/PresetGradients.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace korr;
using gui::wx::SmartColour;
using gui::wx::SmartGradient;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool read(const String& text, Property& property)
{
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    ArchiveElement root(L"p", in);
    const bool hasValue = in.hasElement(L"value");
    property.serialize(in);
    return hasValue;
}

String write(Property& property)
{
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"p", out);
        property.serialize(out);
    }
    String text;
    out.writeToString(text, false);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool presets = (gui::wx::addPresetGradients(), true);
    (void)presets;
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));

    SmartColour parentColour(ColourRgba{1, 2, 3, 255});
    SmartColour colour(ColourRgba{9, 9, 9, 255});
    RCPtr<SmartColourProperty> parent(
        new SmartColourProperty(String("parent"), String("Parent"), parentColour));
    RCPtr<SmartColourProperty> property(
        new SmartColourProperty(String("colour"), String("Colour"), colour));
    property->inheritFrom(parent.get());
    property->setChecked(false);
    try {
        const bool hasValue = read(text, *property);
        require(property->isChecked() == !hasValue);
    } catch (const Exception&) {
        return 0;
    }
    property->setChecked(false);
    SmartColour again;
    RCPtr<SmartColourProperty> copy(new SmartColourProperty(String("c"), String("C"), again));
    read(write(*property), *copy);
    // A colour following its parent's writes the parent's text: the value
    // comes back, not the parent object.
    require(again.colour() == colour.colour());

    SmartGradient parentGradient;
    SmartGradient gradient;
    RCPtr<SmartGradientProperty> gradientParent(
        new SmartGradientProperty(String("pg"), String("Parent"), parentGradient));
    RCPtr<SmartGradientProperty> gradientProperty(
        new SmartGradientProperty(String("g"), String("Gradient"), gradient));
    gradientProperty->inheritFrom(gradientParent.get());
    try {
        const bool hasValue = read(text, *gradientProperty);
        require(gradientProperty->isChecked() == !hasValue);
    } catch (const Exception&) {
        return 0;
    }
    (void)gradient.gradient().colourAt(0.5);
    return 0;
}

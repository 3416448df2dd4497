#include "core/foundation/ui/SmartColour.h"

#include "core/foundation/ui/ColourGroup.h"
#include "core/foundation/ui/ColourGroups.h"

#include <list>

namespace korr::gui::wx {

CircularReferenceError::CircularReferenceError()
    : NonFatalException(translate("SmartColour: Circular reference detected."))
{}

InvalidColourSource& InvalidColourSource::instance()
{
    // Never destroyed: colours with static storage may still follow it at exit.
    static InvalidColourSource* const source = new InvalidColourSource;
    return *source;
}

IColourSource* ColourTraits::unset()
{
    return &InvalidColourSource::instance();
}

CircularReferenceError ColourTraits::circularReference()
{
    return CircularReferenceError();
}

template class SmartValue<ColourTraits>;

namespace {

IColourSource* unset()
{
    return ColourTraits::unset();
}

IColourSource* systemEntryOrUnset(int index)
{
    IColourSource* entry = ColourGroupSystem::instance().entry(index);
    return entry ? entry : unset();
}

} // namespace

SmartColour::SmartColour(int systemColourIndex) : SmartValue(systemEntryOrUnset(systemColourIndex))
{}

SmartColour::SmartColour(const String& text) : SmartValue(ColourRgba{})
{
    ColourRgba literal;
    if (parseColour(text, literal)) {
        setValue(literal);
        makeCurrentDefault();
        return;
    }
    parse(text);
}

SmartColour::SmartColour(const char* text) : SmartColour(String(text ? text : "")) {}

SmartColour& SmartColour::operator=(IColourSource* source)
{
    if (source != this)
        setSource(source);
    return *this;
}

bool SmartColour::parse(const String& text)
{
    if (text.StartsWith("#") || text.Contains(",")) {
        ColourRgba literal;
        if (parseColour(text, literal)) {
            setColour(literal);
            return true;
        }
    } else {
        std::list<String> parts;
        split(parts, text, L'/', false);
        IColourSource* entry = nullptr;
        if (parts.size() == 2) {
            if (ColourGroup* group = ColourGroupRegistry::instance().find(parts.front()))
                entry = group->find(parts.back());
        } else if (!parts.empty()) {
            entry = ColourGroupRegistry::instance().findEntry(text);
        }
        if (entry) {
            setSource(entry);
            return true;
        }
    }
    setSource(unset());
    update(ColourRgba{});
    return false;
}

} // namespace korr::gui::wx

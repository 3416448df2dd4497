/*
 * Holds a list of entries, each tying a name to an owned smart gradient and to the source
 * published for it in the Preferences group, and moves these gradients to and from the settings
 * store as text. load and save walk the same list and agree on keys through settingsKey;
 * settingText and readSettingText are the two directions of the text form. Only defined names take
 * part, so a gradient must be defined before load can fill it.
 */
#include "gui/graphics/GradientSettings.h"

#include "gui/graphics/GradientGroups.h"
#include "gui/graphics/PresetGradients.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

namespace korr::gui::wx {

GradientSettings::GradientSettings()
{
    addPresetGradients();
}

GradientSettings::~GradientSettings()
{
    // This body runs before entries_ is destroyed, so a published source leaves the group while
    // the gradient it was made from still exists.
    for (const Entry& entry : entries_)
        GradientGroupPreferences::instance().remove(entry.published);
}

SmartGradient& GradientSettings::define(const String& name, const String& defaultText)
{
    if (SmartGradient* known = find(name))
        return *known;
    Entry entry;
    entry.name = name;
    entry.gradient = std::make_unique<SmartGradient>();
    entry.gradient->parse(defaultText);
    // The source just parsed is also the default, so save removes the key of a gradient nobody has
    // changed.
    entry.gradient->setDefaultSource(entry.gradient->source());
    entry.published = addPreferenceGradient(entry.gradient.get(), name);
    // Moving the entry moves only the pointer to the gradient; references from earlier define
    // calls stay valid when the vector grows.
    entries_.push_back(std::move(entry));
    return *entries_.back().gradient;
}

SmartGradient* GradientSettings::find(const String& name) const
{
    for (const Entry& entry : entries_) {
        if (entry.name == name)
            return entry.gradient.get();
    }
    return nullptr;
}

void GradientSettings::resetToDefaults()
{
    for (const Entry& entry : entries_)
        entry.gradient->resetToDefault();
}

void GradientSettings::load(const ISettings& settings)
{
    for (const Entry& entry : entries_) {
        const Variant stored = settings.value(settingsKey(entry.name));
        const bool text = stored.isString() || stored.isUtf8String();
        // A failed read leaves the gradient as it was, perhaps at a value from an earlier load, so
        // the default is set explicitly.
        if (!text || !readSettingText(stored.toString(), *entry.gradient))
            entry.gradient->resetToDefault();
    }
}

void GradientSettings::save(ISettings& settings) const
{
    for (const Entry& entry : entries_) {
        const String key = settingsKey(entry.name);
        if (entry.gradient->isDefault())
            settings.remove(key);
        else
            settings.setValue(key, Variant(settingText(*entry.gradient)));
    }
}

String GradientSettings::settingsKey(const String& name)
{
    return String("Preferences/Gradients/") + name;
}

String GradientSettings::settingText(const SmartGradient& gradient)
{
    const String name = gradient.qualifiedName();
    if (!name.IsEmpty())
        return name;
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"gradient", out);
        Gradient literal = gradient.gradient();
        literal.serialize(out);
    }
    String text;
    out.writeToString(text, false);
    return text;
}

bool GradientSettings::readSettingText(const String& text, SmartGradient& gradient)
{
    if (text.length() > maxSettingTextLength)
        return false;
    try {
        if (!text.StartsWith(L"<")) {
            // Parsing into a temporary keeps the target unchanged when the name does not resolve;
            // setSource comes last, and may still refuse a circular reference by throwing.
            SmartGradient read;
            if (!read.parse(text))
                return false;
            gradient.setSource(read.source());
            return true;
        }
        ArchiveXml in(ArchiveRead);
        in.readFromString(text);
        ArchiveElement root(L"gradient", in);
        if (!root)
            return false;
        Gradient literal;
        if (!literal.serialize(in))
            return false;
        gradient.setGradient(literal);
        return true;
    } catch (const Exception&) {
        // Bad XML, or a circular reference (CircularReferenceError).
        return false;
    }
}

} // namespace korr::gui::wx

#include "gui/graphics/GradientSettings.h"

#include "gui/graphics/GradientGroups.h"
#include "gui/graphics/PresetGradients.h"

namespace korr::gui::wx {

GradientSettings::GradientSettings()
{
    addPresetGradients();
}

GradientSettings::~GradientSettings()
{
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
    entry.gradient->setDefaultSource(entry.gradient->source());
    entry.published = addPreferenceGradient(entry.gradient.get(), name);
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

} // namespace korr::gui::wx

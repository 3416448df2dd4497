/*
 * Moves window state between a settings store and the callables that read and apply it. A list
 * walks its properties in the order it holds them, and each property does its own lookup or write
 * under its key, so an exception from one callable ends the walk and leaves the later properties
 * unprocessed.
 */
#include "core/models/properties/SettingsProperty.h"

#include <utility>

namespace korr {

SettingsProperty::SettingsProperty(String key, Variant defaultValue)
    : key_(std::move(key)), defaultValue_(std::move(defaultValue))
{}

SettingsProperty::~SettingsProperty() = default;

void SettingsProperty::load(ISettings& settings)
{
    const Variant value = settings.value(key_, defaultValue_);
    if (!value.isNull())
        apply(value);
}

void SettingsProperty::save(ISettings& settings)
{
    settings.setValue(key_, current());
}

SettingsPropertyLambda::SettingsPropertyLambda(String key, Getter getter, Setter setter,
                                               Variant defaultValue)
    : SettingsProperty(std::move(key), std::move(defaultValue)), getter_(std::move(getter)),
      setter_(std::move(setter))
{}

void SettingsPropertyList::add(const String& key, SettingsPropertyLambda::Getter getter,
                               SettingsPropertyLambda::Setter setter)
{
    // No default is passed, so the property gets the Null one: loading a key that is not stored
    // yet leaves its setter uncalled.
    push_back(std::make_shared<SettingsPropertyLambda>(key, std::move(getter), std::move(setter)));
}

void SettingsPropertyList::load(ISettings& settings)
{
    for (const auto& property : *this)
        property->load(settings);
}

void SettingsPropertyList::save(ISettings& settings)
{
    for (const auto& property : *this)
        property->save(settings);
}

void SettingsPropertyList::loadFromApp()
{
    load(userSettings());
}

void SettingsPropertyList::saveToApp()
{
    save(userSettings());
}

} // namespace korr

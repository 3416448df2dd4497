#pragma once
// Settings properties: a piece of a window's state kept between runs under a
// settings key ("sdlm/geometry", "LogFilenameFormat/gridcols"), with a default
// and a pair of callables that read the state as a Variant and apply a stored
// one. A window collects its properties in a list and loads them all from, or
// saves them all to, a settings store in one call.
#include "core/runtime/settings/Settings.h"
#include "core/foundation/values/Variant.h"

#include <functional>
#include <memory>
#include <vector>

namespace korr {

class SettingsProperty
{
public:
    explicit SettingsProperty(String key, Variant defaultValue = Variant(Variant::null));
    virtual ~SettingsProperty();

    // Puts a stored value into effect.
    virtual void apply(const Variant& value) = 0;
    // The state to be stored.
    virtual Variant current() const = 0;

    // Applies the stored value, or the default when the key is absent; a Null
    // value (a missing key with the Null default) applies nothing.
    void load(ISettings& settings);
    // Stores the current state (an equal value leaves the store unchanged).
    void save(ISettings& settings);

    const String& key() const { return key_; }
    const Variant& defaultValue() const { return defaultValue_; }

private:
    String key_;
    Variant defaultValue_;
};

// A property whose state is read and applied by two callables; calling an
// empty one raises std::bad_function_call.
class SettingsPropertyLambda : public SettingsProperty
{
public:
    using Getter = std::function<Variant()>;
    using Setter = std::function<void(const Variant&)>;

    SettingsPropertyLambda(String key, Getter getter, Setter setter,
                           Variant defaultValue = Variant(Variant::null));

    void apply(const Variant& value) override { setter_(value); }
    Variant current() const override { return getter_(); }

private:
    Getter getter_;
    Setter setter_;
};

// The properties of one window, loaded and saved in list order. The callables
// hold the window, so a list must not be used after its window is gone.
class SettingsPropertyList : public std::vector<std::shared_ptr<SettingsProperty>>
{
public:
    void add(const String& key, SettingsPropertyLambda::Getter getter,
             SettingsPropertyLambda::Setter setter);

    void load(ISettings& settings);
    void save(ISettings& settings);
    // The same with the application's user settings (korr::userSettings).
    void loadFromApp();
    void saveToApp();
};

} // namespace korr

#include "app/settings/KeyModeConfig.h"

#include "app/settings/UserSettings.h"

#include <memory>

namespace korr {

namespace {

std::unique_ptr<KeyModeConfig>& theInstance()
{
    static std::unique_ptr<KeyModeConfig> config;
    return config;
}

} // namespace

KeyModeConfig& KeyModeConfig::instance()
{
    std::unique_ptr<KeyModeConfig>& config = theInstance();
    if (!config)
        config = std::make_unique<KeyModeConfig>(UserSettings::instance());
    return *config;
}

void KeyModeConfig::destroyInstance()
{
    theInstance().reset();
}

KeyModeConfig::KeyModeConfig(UserSettings& settings)
    : settings_(settings), enabled_(settings.options().keymodeEnabled)
{}

KeyModeConfig::~KeyModeConfig() = default;

void KeyModeConfig::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    settings_.options().keymodeEnabled = on;
    GuardedPtr<KeyModeConfig> self(this);
    enabledChanged(on);
    if (self)
        settings_.save();
}

} // namespace korr

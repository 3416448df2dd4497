#pragma once
// A settings store with remembered folders, as the user settings have them,
// kept in the store's own file.
#include "core/runtime/settings/Settings.h"

namespace portsettingstest {

class FolderSettings : public korr::Settings
{
public:
    explicit FolderSettings(const korr::String& path) : korr::Settings(path) {}
    korr::String getLastFolder(const korr::String& key) override
    {
        return value(L"folders/" + key, korr::String()).toString();
    }
    void setLastFolder(const korr::String& key, const korr::String& folder) override
    {
        setValue(L"folders/" + key, folder);
    }
};

} // namespace portsettingstest

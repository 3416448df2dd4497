#pragma once
// A toolkit application object beside the test program's own wxApp, so that
// the application-wide event filters and the focus signal can be driven by
// handing events to FilterEvent. Its registry lives in a temporary folder.
#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/widgets/App.h"
#include "platform/process/ProcessId.h"
#include "platform/registry/Registry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <wx/app.h>

namespace korr::gui::wx::filtertest {

class FilterApp : public App
{
public:
    ISettings& settings() override { return settings_; }
    String helpIndexPath() const override { return String(); }

private:
    class NoSettings : public ISettings
    {
    public:
        bool setValue(const String&, const Variant&) override { return false; }
        Variant value(const String&, const Variant& defaultValue) const override
        {
            return defaultValue;
        }
        void remove(const String&) override {}
    };
    NoSettings settings_;
};

// Creates the application object (the GUI library's instance stays the test
// program's) and removes it with its registry folder again.
class ScopedFilterApp
{
public:
    explicit ScopedFilterApp(const char* name)
        : folder_(
              std::filesystem::temp_directory_path() /
              (std::string("korr-") + name + "-" + std::to_string(platform::currentProcessId())))
    {
        std::filesystem::create_directories(folder_);
        registry_.emplace(folder_.string());
        wxAppConsole* previous = wxAppConsole::GetInstance();
        app_ = new FilterApp;
        wxAppConsole::SetInstance(previous);
    }
    ~ScopedFilterApp()
    {
        wxAppConsole* previous = wxAppConsole::GetInstance();
        delete app_;
        wxAppConsole::SetInstance(previous);
        registry_.reset();
        std::filesystem::remove_all(folder_);
        MainThreadQueue::instance().open();
    }
    ScopedFilterApp(const ScopedFilterApp&) = delete;
    ScopedFilterApp& operator=(const ScopedFilterApp&) = delete;

    FilterApp* operator->() const { return app_; }
    FilterApp& operator*() const { return *app_; }

private:
    std::filesystem::path folder_;
    std::optional<platform::RegistryFolderScope> registry_;
    FilterApp* app_ = nullptr;
};

} // namespace korr::gui::wx::filtertest

#include "testing/TestSupport.h"

#include <cstdlib>
#include <random>
#include <wx/app.h>

namespace korr::testing {

std::filesystem::path dataPath(const std::string& name)
{
    const char* dir = std::getenv("KORR_TEST_DATA");
    std::filesystem::path base = dir ? dir : "data";
    return name.empty() ? base : base / name;
}

TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("korr-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path_))
            break;
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void pumpEvents()
{
    // wxAppConsole, not wxTheApp: core code and its tests link only the base
    // library, where the GUI application class does not exist.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

} // namespace korr::testing

#pragma once
// Small helpers shared by the test suites.
#include <filesystem>
#include <string>

namespace korr::testing {

// Folder of the test data that sits beside the suite (tests/data).
std::filesystem::path dataPath(const std::string& name = {});

// A fresh, empty temporary folder removed again at the end of the scope.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Runs the pending events of the application object (the main-thread queue).
void pumpEvents();

} // namespace korr::testing

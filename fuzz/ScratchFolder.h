// A folder of scratch files for a fuzz target: one per process, under the
// system's temporary folder, removed when the fuzzer exits.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fuzzscratch {

class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() /
                (prefix + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The process's scratch folder; the prefix of the first call names it.
inline const std::filesystem::path& folder(const std::string& prefix)
{
    static const ScratchFolder scratch(prefix);
    return scratch.path();
}

} // namespace fuzzscratch

#pragma once
// Files of the checkout or of the build named relative to the top of the
// build tree: what the test programs' and the benchmarks' compile
// definitions hold (korr_build_tree_path in cmake/KorrTargets.cmake), so that
// their compile commands are the same in every clone and a fresh clone's
// build is served by the compiler cache.
#include <filesystem>
#include <list>
#include <mutex>
#include <string>

namespace korr::testing {

// The file `relative` names below the top of the build tree, the nearest
// folder above the running program that holds CMakeCache.txt. The text lives
// as long as the program. Without a build tree above the program, the path
// is left relative.
inline const char* inBuildTree(const char* relative)
{
    static const std::filesystem::path top = [] {
        std::error_code error;
        std::filesystem::path folder =
            std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
        for (; !error && !folder.empty(); folder = folder.parent_path()) {
            if (std::filesystem::exists(folder / "CMakeCache.txt", error))
                return folder;
            if (folder == folder.root_path())
                break;
        }
        return std::filesystem::path();
    }();
    static std::mutex lock;
    static std::list<std::string> paths; // stays where it is as it grows
    const std::string path = (top / relative).lexically_normal().string();
    std::lock_guard<std::mutex> guard(lock);
    for (const std::string& known : paths)
        if (known == path)
            return known.c_str();
    return paths.emplace_back(path).c_str();
}

} // namespace korr::testing

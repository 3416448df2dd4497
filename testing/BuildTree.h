#pragma once
// Files of the checkout or of the build named relative to the top of the
// build tree: what the test programs' and the benchmarks' compile
// definitions hold (korr_build_tree_path in cmake/KorrTargets.cmake), so that
// their compile commands are the same in every clone and a fresh clone's
// build is served by the compiler cache.
#include <filesystem>
#include <mutex>
#include <set>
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
    static std::set<std::string> paths; // each text stays where it is
    const std::lock_guard<std::mutex> guard(lock);
    return paths.insert((top / relative).lexically_normal().string()).first->c_str();
}

} // namespace korr::testing

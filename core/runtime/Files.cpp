/*
 * Builds the folders the program keeps its data in: a special folder of the system, an override of
 * it or, when that is empty, the application folder, with the vendor and product names joined
 * below. The overrides and the application folder sit in one state behind a mutex that the setters
 * and getters share, so an override affects the paths asked for after it is set.
 */
#include "core/runtime/Files.h"

#include "core/foundation/Exception.h"
#include "platform/folders/SpecialFolders.h"

#include <filesystem>
#include <mutex>

namespace korr {

const wchar_t* const vendorFolderName = L"KORR";
const wchar_t* const appFolderName = L"TXv4";

namespace {

struct FolderState
{
    std::mutex lock;
    String roamingOverride;
    String documentsOverride;
    String applicationFolder;
    bool applicationFolderSet = false;
};

FolderState& folderState()
{
    // A function-local static is built at the first call, and once even when several threads race
    // for it.
    static FolderState state;
    return state;
}

std::filesystem::path toPath(const String& p)
{
    return std::filesystem::path(p.toStdWString());
}

String fromPath(const std::filesystem::path& p)
{
    return String(p.wstring());
}

} // namespace

String combinePath(const String& a, const String& b)
{
    if (a.empty())
        return b;
    // Joining an empty path with / would leave a trailing separator on a.
    if (b.empty())
        return a;
    return fromPath(toPath(a) / toPath(b));
}

bool createDirectories(const String& p)
{
    if (p.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(toPath(p), ec);
    // create_directories returns false for a folder that already exists, so its result is ignored
    // and the folder itself is tested.
    return !ec && std::filesystem::is_directory(toPath(p), ec);
}

String specialFolder(int kind)
{
    if (kind < 0 || kind > 8)
        throw Exception(String(translate("GetCSIDL(): Invalid path constant %1")).arg(kind));
    return String(platform::specialFolderPath(kind));
}

String programFolder(int kind, bool create)
{
    String folder = specialFolder(kind);
    {
        // This scope must end before applicationFolder() is called below: that function locks the
        // same std::mutex, which a thread must not lock twice.
        FolderState& state = folderState();
        std::lock_guard<std::mutex> guard(state.lock);
        const String& over = kind == 1 ? state.roamingOverride
                             : kind == 4 ? state.documentsOverride
                                         : String();
        if (!over.empty()) {
            createDirectories(over);
            folder = over;
        }
    }
    if (folder.empty())
        folder = applicationFolder();
    folder = combinePath(combinePath(folder, vendorFolderName), appFolderName);
    if (create)
        createDirectories(folder);
    return folder;
}

String specialFolderPath(int kind, bool create)
{
    return programFolder(kind, create);
}

void setRoamingDataOverride(const String& folder)
{
    FolderState& state = folderState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.roamingOverride = folder;
}

void setDocumentsOverride(const String& folder)
{
    FolderState& state = folderState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.documentsOverride = folder;
}

String executablePath()
{
    return String(platform::executablePath());
}

String applicationFolder()
{
    FolderState& state = folderState();
    std::lock_guard<std::mutex> guard(state.lock);
    // The flag, not an empty string, marks the folder as known, so an empty one given to
    // setApplicationFolder stays in force.
    if (!state.applicationFolderSet) {
        std::string exe = platform::executablePath();
        state.applicationFolder =
            exe.empty() ? String(platform::currentFolder())
                        : fromPath(std::filesystem::path(exe).parent_path());
        state.applicationFolderSet = true;
    }
    return state.applicationFolder;
}

void setApplicationFolder(const String& folder)
{
    FolderState& state = folderState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.applicationFolder = folder;
    state.applicationFolderSet = true;
}

} // namespace korr

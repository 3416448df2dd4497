/*
 * Keeps a list of favourites in step with the link files of one folder, and a separate in-memory
 * path of visited folders. Disk comes first: a row is added or removed only after its file was
 * written or deleted, so a failure leaves the list as it was. setFolder has to come before add,
 * because it names the folder that new links go to.
 */
#include "app/file_browser/FavouriteLinks.h"

#include "core/foundation/paths/NativePath.h"
#include "core/foundation/values/Uuid.h"
#include "core/runtime/files/Files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace txcore {

using korr::String;
namespace fs = std::filesystem;

String calFavouritesFolder()
{
    return korr::userDataPath(String("favourites/cal"), false);
}

String ShellLink::text() const
{
    return name.empty() ? target.fileSystemPath() : name;
}

ShellLinkTraits::ShellLinkTraits()
{
    Field& field = addField(korr::translate(String("Favourites")));
    field.displayTextFunction = [](const ShellLink& link) { return link.text(); };
    field.secondTextFunction = [](const ShellLink& link) { return link.text(); };
}

bool FavouriteLinks::setFolder(const String& folder)
{
    clear();
    // Remembered before the checks, so after a failure the list is empty but add can still try to
    // create the folder.
    folder_ = folder;
    if (folder.empty())
        return false;
    std::error_code error;
    const fs::path dir = korr::native_path::toPath(folder);
    fs::create_directories(dir, error);
    if (!fs::is_directory(dir, error))
        return false;
    std::vector<fs::path> files;
    // Stepping with an error code ends the loop on a failure where ++ would throw.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const fs::path& file = it->path();
        if (file.extension() == kFavouriteLinkExtension && it->is_regular_file(error))
            files.push_back(file);
        // Counts candidate files, including those that later fail to load.
        if (files.size() >= kMaxFavouriteLinks)
            break;
    }
    if (error)
        return false;
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const String name = korr::native_path::fromPath(file);
        korr::ShellPath target;
        if (!target.loadShellLink(name))
            continue;
        append(ShellLink{target, target.description(), name});
    }
    return true;
}

bool FavouriteLinks::add(const korr::ShellPath& target, const String& name)
{
    if (folder_.empty() || !target.isValid() || target.fileSystemPath().empty())
        return false;
    std::error_code error;
    const fs::path folder = korr::native_path::toPath(folder_);
    fs::create_directories(folder, error);
    const String file = korr::native_path::fromPath(
        folder / (korr::Uuid(1).toStdString() + std::string(kFavouriteLinkExtension)));
    // The name goes into a copy, so the row's target stays as given; setFolder later reads the
    // name back from the file.
    korr::ShellPath link = target;
    link.setDescription(name);
    if (!link.saveShellLink(file))
        return false;
    append(ShellLink{target, name, file});
    return true;
}

bool FavouriteLinks::removeLink(int row)
{
    if (!isValidRow(row))
        return false;
    std::error_code error;
    if (!fs::remove(korr::native_path::toPath(at(row).linkFile), error) || error)
        return false;
    removeRow(row, korr::ModelIndex::root());
    return true;
}

int FavouriteLinks::lastRowOf(const korr::ShellPath& path) const
{
    for (int row = count() - 1; row >= 0; --row)
        if (at(row).target.equals(path))
            return row;
    return -1;
}

void FolderHistory::push(const korr::ShellPath& path)
{
    if (!path.isValid())
        return;
    if (index_ >= 0 && entries_[static_cast<std::size_t>(index_)].equals(path))
        return;
    // Drops what lay ahead: with A, B, C and B current, pushing D gives A, B, D. On an empty
    // history index_ is -1 and the size stays 0.
    entries_.resize(static_cast<std::size_t>(index_ + 1));
    entries_.push_back(path);
    index_ = static_cast<int>(entries_.size()) - 1;
}

korr::ShellPath FolderHistory::back()
{
    if (!canGoBack())
        return korr::ShellPath();
    // Only the index moves; the entry left stays for forward.
    --index_;
    return entries_[static_cast<std::size_t>(index_)];
}

korr::ShellPath FolderHistory::forward()
{
    if (!canGoForward())
        return korr::ShellPath();
    ++index_;
    return entries_[static_cast<std::size_t>(index_)];
}

} // namespace txcore

#pragma once
// txcore::FavouriteLinks: the user's favourite folders of a file browser, one
// link file per favourite in a favourites folder. The set of favourites is
// exactly the set of link files in that folder that load; each file is named
// by a new random UUID in its lower-case text form followed by
// kFavouriteLinkExtension (".desktop": the links are the desktop's link
// entries, see core/runtime/shell/ShellLink.h, and that is the extension the
// desktop gives them). At most kMaxFavouriteLinks files of a folder are read,
// each through the bounded link reader.
//
// The rows show a favourite's name, or its target's path when the name is
// empty; they sort by that text without regard to case.
//
// txcore::FolderHistory: the back and forward list of visited folders.
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/runtime/shell/ShellPath.h"

#include <cstddef>
#include <vector>

namespace txcore {

inline constexpr const char* kFavouriteLinkExtension = ".desktop";
inline constexpr std::size_t kMaxFavouriteLinks = 1000;

// The folder of the calibration browser's favourites: "favourites/cal" of
// the user's application-data folder (not created here).
korr::String calFavouritesFolder();

// One favourite: the folder it leads to, its display name and its file.
struct ShellLink
{
    korr::ShellPath target;
    korr::String name;
    korr::String linkFile;

    // The name, or the target's file-system path for an empty name.
    korr::String text() const;
};

struct ShellLinkTraits : korr::FieldTraits<ShellLink>
{
    ShellLinkTraits();
};

class FavouriteLinks : public korr::DequeModel<ShellLink, ShellLinkTraits>
{
public:
    // Empties the list, remembers the folder, creates it with its parents and
    // appends every link file in it that loads (in file-name order). False
    // when the folder cannot be created or listed (the list stays empty).
    bool setFolder(const korr::String& folder);
    bool load(const korr::String& folder) { return setFolder(folder); }
    const korr::String& folder() const { return folder_; }

    // Writes a link to the target under the name into a new file of the
    // folder and appends it; false, and nothing added, when there is no
    // folder, the target has no file-system path or the file cannot be
    // written.
    bool add(const korr::ShellPath& target, const korr::String& name);
    bool addLink(const korr::ShellPath& target, const korr::String& name)
    {
        return add(target, name);
    }
    // Deletes the row's link file and then the row; false, and the row kept,
    // when the file cannot be deleted.
    bool removeLink(int row);

    // The last row whose target is the path; -1 when none is.
    int lastRowOf(const korr::ShellPath& path) const;

private:
    korr::String folder_;
};

// Folders visited, oldest first, and the current one. Pushing a folder other
// than the current one drops every entry after the current one.
class FolderHistory
{
public:
    // Nothing for an invalid path or the current folder again.
    void push(const korr::ShellPath& path);
    // The entry moved to; an invalid path when there is none.
    korr::ShellPath back();
    korr::ShellPath forward();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const
    {
        return index_ >= 0 && index_ + 1 < static_cast<int>(entries_.size());
    }
    int index() const { return index_; }
    const std::vector<korr::ShellPath>& entries() const { return entries_; }

private:
    int index_ = -1;
    std::vector<korr::ShellPath> entries_;
};

} // namespace txcore

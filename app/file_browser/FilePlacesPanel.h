#pragma once
// txcore::FilePlacesPanel: the list of places (favourite folders and the
// desktop's own locations) beside the file browser, one row per
// FilePlaceItem with its icon and name; the folder's path is the row's tool
// tip. Choosing a row emits placeSelected with the place's path. The row
// under the mouse is drawn in the hot state, and rows are selected whole.
//
// Every place shows the icon "folder.png" until its own arrives: the panel's
// FilePlacesIconThread works out the desktop icon of each added place on a
// worker thread and posts the name back; the main thread loads it from the
// icon theme (a theme without it keeps the folder) and repaints the list.
//
// The panel's best size: the widest name with its icon and a margin of 15,
// at least 200 pixels, by the rows' height plus 5 (an empty list: 200 by 5).
// Main thread only, but for the worker.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/runtime/shell/ShellPath.h"
#include "core/runtime/threads/Thread.h"
#include "gui/graphics/Icon.h"
#include "gui/grids/ModelGridAuto.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace korr::gui::wx {
class FileTypeIconTheme;
}

namespace txcore {

class FilePlaceItem : public korr::RefCountedGuardedObject
{
public:
    FilePlaceItem(const korr::ShellPath& path, std::optional<korr::String> name,
                  korr::gui::wx::Icon icon);

    // The name shown: the place's own, else its path's display name.
    korr::String displayName() const;
    // The path as text (its file-system form, else its display name).
    korr::String pathText() const;

    const korr::ShellPath& path() const { return path_; }
    const std::optional<korr::String>& name() const { return name_; }
    const korr::gui::wx::Icon& icon() const { return icon_; }
    void setIcon(const korr::gui::wx::Icon& icon) { icon_ = icon; }
    // Set while the place waits for its own icon.
    bool awaitingIcon = false;
    // The number the icon thread knows the place by.
    int requestId = 0;

private:
    korr::ShellPath path_;
    std::optional<korr::String> name_;
    korr::gui::wx::Icon icon_;
};

struct FilePlaceItemTraits : korr::FieldTraits<korr::RCPtr<FilePlaceItem>>
{
    FilePlaceItemTraits();
};

using FilePlacesModel = korr::DequeModel<korr::RCPtr<FilePlaceItem>, FilePlaceItemTraits>;

// The desktop's folders a place's icon is chosen by.
struct PlaceFolders
{
    korr::String home;
    korr::String desktop;
    korr::String documents;
    korr::String downloads;
    korr::String music;
    korr::String pictures;
    korr::String videos;

    // This user's folders.
    static PlaceFolders ofUser();
};

// The desktop icon name of a place's file-system path: "user-home",
// "user-desktop", "folder-documents", "folder-download", "folder-music",
// "folder-pictures", "folder-videos", "drive-harddisk" for the root, else
// "folder" (a path with a trailing separator counts as without).
korr::String placeIconName(const korr::String& path, const PlaceFolders& folders);

class FilePlacesIconThread : public korr::Thread
{
public:
    explicit FilePlacesIconThread(PlaceFolders folders = PlaceFolders::ofUser());
    ~FilePlacesIconThread() override;

    void start() override;
    // Queues the place's icon; any thread.
    void request(int id, const korr::String& path);
    void requestStop() override;

    // The icon name of a request, emitted on the main thread.
    korr::Signal<int, korr::String> iconReady;

protected:
    void run() override;

private:
    struct Request
    {
        int id;
        korr::String path;
    };
    const PlaceFolders folders_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> pending_;
    bool stopping_ = false;
};

class FilePlacesPanel : public korr::gui::wx::ModelGridAuto
{
public:
    explicit FilePlacesPanel(wxWindow* parent);
    ~FilePlacesPanel() override;

    void addPlace(const korr::ShellPath& path, const std::optional<korr::String>& name,
                  const korr::gui::wx::Icon& icon = korr::gui::wx::Icon());
    void addItem(const korr::RCPtr<FilePlaceItem>& item);

    FilePlacesModel& places() { return *model_; }
    FilePlacesIconThread* iconThread() const { return thread_.get(); }
    // The icon theme the places' own icons come from (the desktop's at
    // first); null: every place keeps the folder.
    void setIconTheme(std::shared_ptr<korr::gui::wx::FileTypeIconTheme> theme);
    // The best size's rule for names of the widest width and rows of a height.
    static wxSize fittedSize(int widestName, int rows, int rowHeight);
    // That size for the places listed (the best size of the cells).
    wxSize contentsSize() const;

    korr::Signal<korr::ShellPath> placeSelected;

protected:
    wxSize DoGetBestSize() const override;

private:
    void onActivated(const korr::ModelIndex& index);
    void onIconReady(int id, const korr::String& iconName);

    korr::RCPtr<FilePlacesModel> model_;
    std::unique_ptr<FilePlacesIconThread> thread_;
    std::shared_ptr<korr::gui::wx::FileTypeIconTheme> theme_;
    int nextId_ = 1;
};

} // namespace txcore

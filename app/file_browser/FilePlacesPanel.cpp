/*
 * Shows folders as grid rows with icon and name, and emits the path of an activated row. A row
 * added without an icon gets a stock folder icon at once, while a worker thread works out an icon
 * name from its path. That name returns through a SignalProxy to onIconReady, which looks it up in
 * the icon theme and finds the row by its request id. The request queue and the stop flag are
 * shared between the threads and guarded by one mutex.
 */
#include "app/file_browser/FilePlacesPanel.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/threads/SignalProxy.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/windows/FileListModelIcons.h"
#include "platform/folders/KnownFolders.h"

#include <algorithm>
#include <wx/dcclient.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

// The places' icons are drawn at this size (the reserved bitmap width).
constexpr int kIconSize = 16;
// Around the widest name, and below the last row.
constexpr int kWidthMargin = 15;
constexpr int kHeightMargin = 5;
constexpr int kLeastWidth = 200;

String withoutTrailingSeparator(String path)
{
    // The length test keeps the root: "/home/" becomes "/home", while "//" stops at "/".
    while (path.length() > 1 && path.endsWith(String("/")))
        path = path.mid(0, static_cast<std::ptrdiff_t>(path.length() - 1));
    return path;
}

} // namespace

// ---- items ----

FilePlaceItem::FilePlaceItem(const korr::ShellPath& path, std::optional<String> name, gw::Icon icon)
    : path_(path), name_(std::move(name)), icon_(std::move(icon))
{}

String FilePlaceItem::displayName() const
{
    // A given name wins even when it is empty; the path's own name serves only when none was
    // given.
    return name_ ? *name_ : path_.displayName();
}

String FilePlaceItem::pathText() const
{
    const String fileSystem = path_.fileSystemPath();
    // Places without a file system path show their display name here instead of an empty text.
    return fileSystem.empty() ? path_.displayName() : fileSystem;
}

FilePlaceItemTraits::FilePlaceItemTraits()
{
    Field& field = addField(korr::translate(String("Places")));
    field.displayTextFunction = [](const korr::RCPtr<FilePlaceItem>& item) {
        return item ? item->displayName() : String();
    };
    field.secondTextFunction = [](const korr::RCPtr<FilePlaceItem>& item) {
        return item ? item->pathText() : String();
    };
    field.dataFunctions[korr::ImageRole] = [](const korr::RCPtr<FilePlaceItem>& item) {
        return item && !item->icon().isEmpty() ? korr::Variant(item->icon()) : korr::Variant();
    };
    field.showsIcon = true;
}

// ---- icon names ----

PlaceFolders PlaceFolders::ofUser()
{
    namespace pf = korr::platform;
    // The folders' bytes as the system gives them.
    const auto text = [](const std::string& bytes) { return korr::pathFromNativeBytes(bytes); };
    PlaceFolders folders;
    folders.home = text(pf::homeFolder());
    folders.desktop = text(pf::xdgUserFolderPath("DESKTOP", "Desktop"));
    folders.documents = text(pf::xdgUserFolderPath("DOCUMENTS", "Documents"));
    folders.downloads = text(pf::xdgUserFolderPath("DOWNLOAD", "Downloads"));
    folders.music = text(pf::xdgUserFolderPath("MUSIC", "Music"));
    folders.pictures = text(pf::xdgUserFolderPath("PICTURES", "Pictures"));
    folders.videos = text(pf::xdgUserFolderPath("VIDEOS", "Videos"));
    return folders;
}

String placeIconName(const String& path, const PlaceFolders& folders)
{
    const String place = withoutTrailingSeparator(path);
    if (place == String("/"))
        return String("drive-harddisk");
    // The first match wins, so the order matters: when the desktop folder is the home folder
    // itself, the place gets "user-home".
    const std::pair<const String*, const char*> known[] = {{&folders.home, "user-home"},
                                                           {&folders.desktop, "user-desktop"},
                                                           {&folders.documents, "folder-documents"},
                                                           {&folders.downloads, "folder-download"},
                                                           {&folders.music, "folder-music"},
                                                           {&folders.pictures, "folder-pictures"},
                                                           {&folders.videos, "folder-videos"}};
    // Both sides lose their trailing separators, so "/home/u/" matches "/home/u". Empty entries
    // are skipped, as an unknown folder would otherwise match an empty path.
    for (const auto& [folder, name] : known)
        if (!folder->empty() && withoutTrailingSeparator(*folder) == place)
            return String(name);
    return String("folder");
}

// ---- icon thread ----

FilePlacesIconThread::FilePlacesIconThread(PlaceFolders folders) : folders_(std::move(folders)) {}

FilePlacesIconThread::~FilePlacesIconThread()
{
    // The worker uses the queue, the mutex and the folders, so it has to end before these members
    // are destroyed.
    stop();
}

void FilePlacesIconThread::request(int id, const String& path)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(Request{id, path});
    }
    wake_.notify_one();
}

void FilePlacesIconThread::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so that the change cannot fall between the worker's test of the
        // flag and its going to sleep, where the wake-up would be lost.
        stopping_ = true;
    }
    wake_.notify_all();
}

void FilePlacesIconThread::start()
{
    // Cleared before the worker runs: a stop asked for at once still holds.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }
    Thread::start();
}

void FilePlacesIconThread::run()
{
    const korr::SignalProxy<int, String> post(iconReady);
    for (;;) {
        Request next;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The condition is tested before sleeping, so a request queued before the worker got
            // here is not missed, and a spurious wake-up just waits again.
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            // A stop goes before waiting requests. They stay in the queue, and a later start takes
            // them up.
            if (stopping_)
                return;
            next = std::move(pending_.front());
            pending_.pop_front();
        }
        // Runs with the mutex released, so that request() does not have to wait for the lookup or
        // the posting.
        post(next.id, placeIconName(next.path, folders_));
    }
}

// ---- panel ----

FilePlacesPanel::FilePlacesPanel(wxWindow* parent)
    : ModelGridAuto(parent, wxVSCROLL | wxHSCROLL | wxBORDER_NONE), model_(new FilePlacesModel())
{
    setCellRenderer(new gw::BitmapGridCellRenderer(kIconSize));
    setModel(model_.get());
    activated.connect(this, [this](korr::ModelIndex index) { onActivated(index); });
    gw::attachHeaderView(this);
    theme_ = gw::desktopFileTypeIconTheme();
    thread_ = std::make_unique<FilePlacesIconThread>();
    // Connected before the thread starts, so no answer can be posted while nobody listens.
    thread_->iconReady.connect(this, [this](int id, const String& name) { onIconReady(id, name); });
    thread_->start();
    // The row under the mouse is drawn hot, across the whole row.
    setHoverHighlighting(true);
    setSelectionUnit(1);
    enableCellToolTips();
}

FilePlacesPanel::~FilePlacesPanel()
{
    // Stopped first, while the model and the other members that onIconReady uses still exist.
    if (thread_)
        thread_->stop();
}

void FilePlacesPanel::addPlace(const korr::ShellPath& path, const std::optional<String>& name,
                               const gw::Icon& icon)
{
    addItem(korr::RCPtr<FilePlaceItem>(new FilePlaceItem(path, name, icon)));
}

void FilePlacesPanel::addItem(const korr::RCPtr<FilePlaceItem>& item)
{
    if (!item)
        return;
    if (item->icon().isEmpty()) {
        // This icon stays for good when the thread is not running or the theme has no icon of the
        // reported name.
        item->setIcon(gw::loadIcon("folder.png"));
        if (thread_ && thread_->isRunning()) {
            item->awaitingIcon = true;
            // Answers are matched by this id and not by row number, so they still find their item
            // after rows have moved. An answer for an item no longer in the model changes nothing.
            item->requestId = nextId_++;
            thread_->request(item->requestId, item->path().fileSystemPath());
        }
    }
    model_->append(item);
    // The best size depends on the names and the row count, and wxWidgets caches it until told
    // otherwise.
    InvalidateBestSize();
}

void FilePlacesPanel::setIconTheme(std::shared_ptr<gw::FileTypeIconTheme> theme)
{
    // Used for answers that arrive from now on; icons already set are not looked up again. With a
    // null theme the items keep the icon they have.
    theme_ = std::move(theme);
}

void FilePlacesPanel::onIconReady(int id, const String& iconName)
{
    for (const korr::RCPtr<FilePlaceItem>& item : model_->items()) {
        if (!item || !item->awaitingIcon || item->requestId != id)
            continue;
        item->awaitingIcon = false;
        if (theme_) {
            const gw::Icon own = theme_->namedIcon(iconName);
            if (!own.isEmpty())
                item->setIcon(own);
        }
    }
    // The icons were changed inside the items, so the reset is what announces it. One after the
    // loop is enough for all rows.
    model_->emitReset();
}

void FilePlacesPanel::onActivated(const korr::ModelIndex& index)
{
    if (!model_->isValidRow(index.row()))
        return;
    const korr::RCPtr<FilePlaceItem> item = model_->at(index.row());
    if (item)
        placeSelected.emit(item->path());
}

wxSize FilePlacesPanel::fittedSize(int widestName, int rows, int rowHeight)
{
    // The least width holds for an empty list too. A widest entry of 190 gives 205, one of 150
    // gives 200; three rows of 20 give a height of 65.
    const int width = rows > 0 ? std::max(kLeastWidth, widestName + kWidthMargin) : kLeastWidth;
    return wxSize(width, rows * rowHeight + kHeightMargin);
}

wxSize FilePlacesPanel::DoGetBestSize() const
{
    return contentsSize();
}

wxSize FilePlacesPanel::contentsSize() const
{
    int widest = 0;
    wxClientDC dc(const_cast<FilePlacesPanel*>(this));
    dc.SetFont(GetFont());
    // Each name is measured in the panel's font with room for the icon and a gap of 4: a name 170
    // wide counts as 190, before fittedSize adds its margin.
    for (const korr::RCPtr<FilePlaceItem>& item : model_->items())
        if (item)
            widest = std::max(widest, dc.GetTextExtent(item->displayName()).x + kIconSize + 4);
    const int rows = model_->count();
    // The first row's height stands for every row, and is asked for only when there is a row.
    const int height = rows > 0 ? const_cast<FilePlacesPanel*>(this)->rowRect(0).height : 0;
    return fittedSize(widest, rows, height);
}

} // namespace txcore

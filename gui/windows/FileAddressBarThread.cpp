#include "gui/windows/FileAddressBarThread.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/shell/ShellFolder.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <algorithm>
#include <climits>
#include <wx/artprov.h>

namespace korr::gui::wx {

namespace {

bool cancelled(const std::function<bool()>& cancel)
{
    return cancel && cancel();
}

void appendSpecialFolderChildren(int csidl, std::vector<FileAddressBarItem>& items,
                                 const std::function<bool()>& cancel)
{
    const ShellPath folder = ShellPath::specialFolder(csidl);
    if (folder.isValid())
        listAddressSubFolders(folder, items, cancel);
}

bool listAroundFolder(const ShellPath& folder, std::vector<FileAddressBarItem>& items,
                      const std::function<bool()>& cancel)
{
    std::vector<FileAddressBarItem> children;
    std::vector<FileAddressBarItem> siblings;
    const bool desktop = folder.isDesktop();
    const ShellPath parent = desktop ? ShellPath() : folder.parent();
    if (!listAddressSubFolders(folder, children, cancel))
        return false;
    if (!desktop && parent.isValid() && !listAddressSubFolders(parent, siblings, cancel))
        return false;
    sortAddressItems(children);
    sortAddressItems(siblings);

    std::vector<FileAddressBarItem> out;
    auto own = std::find_if(siblings.begin(), siblings.end(),
                            [&](const FileAddressBarItem& s) { return s.path().equals(folder); });
    // A folder missing from its parent's listing (gone, hidden) keeps its
    // siblings after its own sub-folders.
    out.insert(out.end(), siblings.begin(), own);
    out.emplace_back(folder);
    out.insert(out.end(), children.begin(), children.end());
    if (own != siblings.end())
        ++own;
    out.insert(out.end(), own, siblings.end());

    if (!desktop && parent.isValid()) {
        std::vector<FileAddressBarItem> ancestors;
        ancestors.emplace_back(parent);
        int steps = 0;
        for (ShellPath p = parent; !p.isDesktop(); ++steps) {
            if (cancelled(cancel))
                return false;
            if (steps == ShellPath::kMaxDepth)
                throw ShellException("listAddressItems");
            p = p.parent();
            if (!p.isValid())
                break;
            ancestors.emplace_back(p);
        }
        out.insert(out.begin(), ancestors.rbegin(), ancestors.rend());
    }

    std::vector<FileAddressBarItem> specials;
    for (const ShellPath& special :
         {ShellPath::specialFolder(csidlDrives), ShellPath::specialFolder(csidlPersonal),
          ShellPath::specialFolder(csidlNetwork)}) {
        if (special.isValid())
            specials.emplace_back(special, 0);
    }
    out.insert(out.begin(), specials.begin(), specials.end());
    items = std::move(out);
    return true;
}

bool listCompletion(const String& typed, std::vector<FileAddressBarItem>& items,
                    const std::function<bool()>& cancel)
{
    String text = typed;
    text.Trim(true).Trim(false);
    if (text.empty()) {
        listAddressSubFolders(ShellPath::specialFolder(csidlDesktop), items, cancel);
        appendSpecialFolderChildren(csidlDrives, items, cancel);
        const ShellPath network = ShellPath::specialFolder(csidlNetwork);
        if (network.isValid())
            listAddressSubFolders(network, items, cancel);
        return !cancelled(cancel);
    }
    if (isUncPath(text)) {
        // A bare server name ("//server"): the network's machines.
        const String rest = text.Mid(2);
        if (rest.find_first_of(L"\\/") == String::npos) {
            const ShellPath network = ShellPath::specialFolder(csidlNetwork);
            if (network.isValid())
                listAddressSubFolders(network, items, cancel);
            return !cancelled(cancel);
        }
    }
    ShellPath folder = ShellPath::fromPath(text);
    if (cancelled(cancel))
        return false;
    if (!folder.isValid())
        folder = ShellPath::fromPath(parentPath(text));
    if (!folder.isValid())
        return true;
    return listAddressSubFolders(folder, items, cancel);
}

} // namespace

// ---- FileAddressBarItem ----------------------------------------------------

FileAddressBarItem::FileAddressBarItem(const ShellPath& path, int depth)
    : idList_(path.absoluteIdCopy()), path_(path), owner_(std::this_thread::get_id()),
      name_(path.node().displayName(shellNameInFolder)), addressBarName_(path.addressBarName()),
      depth_(depth), icon_(ShellNode::icon(path.absoluteIdCopy(), shellIconSmall))
{
    completionText_ = path.fileSystemPath();
    if (completionText_.empty())
        completionText_ = path.displayName();
}

FileAddressBarItem::FileAddressBarItem(const FileAddressBarItem& other)
    : idList_(other.idList_), name_(other.name_), addressBarName_(other.addressBarName_),
      completionText_(other.completionText_), depth_(other.depth_), icon_(other.icon_)
{}

FileAddressBarItem& FileAddressBarItem::operator=(const FileAddressBarItem& other)
{
    if (this != &other) {
        idList_ = other.idList_;
        path_.reset();
        name_ = other.name_;
        addressBarName_ = other.addressBarName_;
        completionText_ = other.completionText_;
        depth_ = other.depth_;
        icon_ = other.icon_;
        bitmap_ = wxBitmap();
        bitmapLoaded_ = false;
    }
    return *this;
}

ShellPath FileAddressBarItem::path() const
{
    const ShellIdList* list = idList_.get();
    if (!list)
        return ShellPath();
    if (!path_ || owner_ != std::this_thread::get_id()) {
        path_.emplace(*list);
        owner_ = std::this_thread::get_id();
    }
    return *path_;
}

int FileAddressBarItem::depth() const
{
    if (depth_ < 0)
        depth_ = path().getDepth();
    return depth_;
}

const wxBitmap& FileAddressBarItem::bitmap() const
{
    if (!bitmapLoaded_) {
        bitmapLoaded_ = true;
        const wxSize size(16, 16);
        if (!icon_.name().empty())
            bitmap_ = wxArtProvider::GetBitmap(icon_.name(), wxART_MENU, size);
        if (!bitmap_.IsOk())
            bitmap_ = wxArtProvider::GetBitmap(wxART_FOLDER, wxART_MENU, size);
    }
    return bitmap_;
}

// ---- Listing ---------------------------------------------------------------

bool listAddressSubFolders(const ShellPath& folder, std::vector<FileAddressBarItem>& items,
                           const std::function<bool()>& cancel)
{
    ShellPath base = folder.isValid() ? folder : ShellPath::specialFolder(csidlDesktop);
    const RCPtr<ShellFolder> bound = base.node().bindFolder();
    if (!bound)
        return !cancelled(cancel);
    std::vector<ShellIdList> children;
    if (!bound->enumerate(shellEnumFolders, children))
        return !cancelled(cancel);
    for (const ShellIdList& child : children) {
        if (cancelled(cancel))
            return false;
        std::uint32_t mask = shellAttrFolder | shellAttrFileSysAncestor;
        if (bound->attributesOf(child, mask) != shellOk || !(mask & shellAttrFileSysAncestor))
            continue;
        const ShellPath path(bound->location() + child);
        if (path.isValid())
            items.emplace_back(path);
    }
    return true;
}

void sortAddressItems(std::vector<FileAddressBarItem>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const FileAddressBarItem& a, const FileAddressBarItem& b) {
                         return a.name().CmpNoCase(b.name()) < 0;
                     });
}

bool listAddressItems(const FileAddressBarRequest& request, std::vector<FileAddressBarItem>& items,
                      const std::function<bool()>& cancel)
{
    const ShellIdList* id = request.folder.get();
    const ShellPath folder = id ? ShellPath(*id) : ShellPath::specialFolder(csidlDesktop);
    if (request.list) {
        if (!folder.isValid())
            return !cancelled(cancel);
        return listAroundFolder(folder, items, cancel);
    }
    if (request.completion)
        return listCompletion(request.text, items, cancel);
    // Menus: the sub-folders, and for the desktop Documents first.
    if (folder.isDesktop()) {
        const ShellPath documents = ShellPath::specialFolder(csidlPersonal);
        if (documents.isValid())
            items.emplace_back(documents, 0);
    }
    return listAddressSubFolders(folder, items, cancel);
}

// ---- FileAddressBarThread --------------------------------------------------

FileAddressBarThread::FileAddressBarThread()
{
    posted_.connect(this, &FileAddressBarThread::onPosted);
}

FileAddressBarThread::~FileAddressBarThread()
{
    stop();
}

int FileAddressBarThread::issue(FileAddressBarRequest request)
{
    int id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastId_ = lastId_ == INT_MAX ? 0 : lastId_ + 1;
        id = lastId_;
        request.id = id;
        pending_ = std::move(request);
        pendingId_ = id;
    }
    wake_.notify_all();
    return id;
}

int FileAddressBarThread::requestCompletion(const String& text)
{
    FileAddressBarRequest request;
    request.text = text;
    request.completion = true;
    return issue(std::move(request));
}

int FileAddressBarThread::requestList(const ShellIdList& folder)
{
    FileAddressBarRequest request;
    request.folder = ItemIdListHolder(folder);
    request.list = true;
    return issue(std::move(request));
}

bool FileAddressBarThread::takeResults(int id, std::vector<FileAddressBarItem>& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (id < 0 || id != finishedId_)
        return false;
    out = finishedItems_;
    return true;
}

void FileAddressBarThread::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
    }
    wake_.notify_all();
}

void FileAddressBarThread::run()
{
    for (;;) {
        FileAddressBarRequest request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return !isRunning() || pendingId_ != -1; });
            if (!isRunning())
                return;
            request = std::move(pending_);
            pending_ = FileAddressBarRequest();
            currentId_ = pendingId_;
            pendingId_ = -1;
            busy_ = true;
        }
        workingItems_.clear();
        const auto cancel = [this] {
            if (!isRunning())
                return true;
            std::lock_guard<std::mutex> lock(mutex_);
            return pendingId_ != -1 && pendingId_ != currentId_;
        };
        bool done = false;
        try {
            done = listAddressItems(request, workingItems_, cancel);
        } catch (const ShellException&) {
            // A namespace deeper than the walks go: nothing to offer.
            workingItems_.clear();
            done = true;
        }
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
            if (done && isRunning()) {
                std::swap(workingItems_, finishedItems_);
                finishedId_ = currentId_;
                postedIds_.push_back(currentId_);
                post = true;
            }
        }
        if (post)
            postSignalToMainThread(posted_);
    }
}

void FileAddressBarThread::onPosted()
{
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ids.swap(postedIds_);
    }
    GuardedPtr<FileAddressBarThread> self(this);
    for (int id : ids) {
        if (!self)
            return;
        finished(id);
    }
}

} // namespace korr::gui::wx

#include "core/runtime/shell/FileListThread.h"

#include "core/foundation/base/WildcardList.h"
#include "core/runtime/shell/ShellFolder.h"
#include "core/runtime/shell/ShellPath.h"
#include "core/runtime/threads/SignalProxy.h"

#include <limits>
#include <utility>

namespace korr {

namespace {

// Folder, file system, file-system ancestor and stream: what decides whether
// an item is listed and filtered.
constexpr std::uint32_t kListAttributes = 0x70400000u;
constexpr std::uint32_t kAttrStream = 0x00400000u;

} // namespace

String FileListItem::makeSortName(const String& name, bool folder)
{
    String sort = fileName(name).lower();
    if (sort.empty())
        sort = name.lower();
    if (folder)
        return String(L"\t") + sort;
    return sort;
}

void FileListRequest::flagsOfMode(int mode, bool& includeFolders, bool& foldersOnly)
{
    switch (mode) {
    case 0:
        includeFolders = false;
        foldersOnly = false;
        break;
    case 1:
        includeFolders = true;
        foldersOnly = true;
        break;
    default:
        includeFolders = true;
        foldersOnly = false;
        break;
    }
}

FileListThread::FileListThread() = default;

FileListThread::~FileListThread()
{
    stop();
}

int FileListThread::request(const FileListRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    lastId_ = lastId_ == std::numeric_limits<int>::max() ? 0 : lastId_ + 1;
    pending_ = request;
    pendingId_ = lastId_;
    wake_.notify_all();
    return lastId_;
}

bool FileListThread::takeResults(int id, std::vector<std::unique_ptr<FileListItem>>& items)
{
    std::vector<std::unique_ptr<FileListItem>> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (id < 0 || id != currentId_ || busy_)
            return false;
        // The finished list is never read by the worker again: it is handed
        // over rather than copied.
        old = std::move(items);
        items = std::move(finishedList_);
        finishedList_.clear();
        currentId_ = -1;
    }
    return true;
}

int FileListThread::currentId() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return currentId_;
}

void FileListThread::requestStop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pendingId_ = -1;
    wake_.notify_all();
}

bool FileListThread::newerPending(int id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingId_ != -1 && pendingId_ != id;
}

void FileListThread::run()
{
    setCurrentThreadName(L"File list");
    while (isRunning()) {
        FileListRequest request;
        int id = -1;
        std::vector<std::unique_ptr<FileListItem>> stale;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (pendingId_ == -1) {
                wake_.wait(lock, [&] { return pendingId_ != -1 || !isRunning(); });
                if (pendingId_ == -1)
                    continue;
            }
            request = pending_;
            id = pendingId_;
            currentId_ = id;
            stale = std::move(finishedList_);
            finishedList_.clear();
            busy_ = true;
            pendingId_ = -1;
        }
        stale.clear();
        const bool complete = enumerate(request, id);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
            if (!complete && currentId_ == id)
                currentId_ = -1;
        }
        if (complete) {
            const SignalProxy<int> post(finished);
            post(id);
        }
    }
}

bool FileListThread::enumerate(const FileListRequest& request, int id)
{
    const WildcardList filter(request.filter);
    RCPtr<ShellFolder> folder;
    if (!request.folder.holdsList() || request.folder.get()->isEmpty())
        folder = ShellFolder::root();
    else
        folder = ShellNode(*request.folder.get()).bindFolder();
    if (!folder)
        return false;

    unsigned flags = 0;
    if (request.includeFolders || request.foldersOnly)
        flags |= shellEnumFolders;
    if (!request.foldersOnly)
        flags |= shellEnumNonFolders;
    std::vector<ShellIdList> relatives;
    if (!folder->enumerate(flags, relatives))
        return false;

    const bool useFilter = !request.filter.empty();
    for (const ShellIdList& relative : relatives) {
        if (!isRunning() || newerPending(id))
            return false;
        String parsingName;
        folder->displayNameOf(relative, shellNameForParsing, parsingName);
        // In a file-system folder one status query gives the attributes and
        // the file information at once.
        FileInfo info;
        bool haveInfo = false;
        std::uint32_t mask = kListAttributes;
        if (!folder->isRoot()) {
            if (parsingName.empty() || !getFileInfo(parsingName, info))
                continue;
            haveInfo = true;
            mask = (info.attributes & fileAttributeDirectory)
                       ? shellAttrFileSystem | shellAttrFolder | shellAttrFileSysAncestor
                       : shellAttrFileSystem;
        } else if (folder->attributesOf(relative, mask) != shellOk) {
            continue;
        }
        if (!(mask & (shellAttrFileSystem | shellAttrFileSysAncestor)))
            continue;
        const bool isFolder = (mask & shellAttrFolder) && !(mask & kAttrStream);
        const bool keep =
            !useFilter || !(mask & shellAttrFileSystem) || isFolder || filter.matches(parsingName);
        if (!keep)
            continue;

        auto item = std::make_unique<FileListItem>();
        if (!folder->displayNameOf(relative, shellNameInFolder, item->name))
            return true; // what was gathered so far is delivered
        item->path = parsingName;
        item->idList = ItemIdListHolder(folder->location() + relative);
        if (haveInfo) {
            item->fileInfo = info;
            item->fileInfoFilled = true;
        } else if (!parsingName.empty() && getFileInfo(parsingName, item->fileInfo)) {
            item->fileInfoFilled = true;
        }
        if (!item->fileInfoFilled && isFolder)
            item->fileInfo.attributes |= fileAttributeDirectory;
        item->sortName = FileListItem::makeSortName(item->name, item->isFolder());
        std::lock_guard<std::mutex> lock(mutex_);
        finishedList_.push_back(std::move(item));
    }
    return true;
}

} // namespace korr

#include "core/runtime/shell/FileListThread.h"

#include "core/foundation/base/WildcardList.h"
#include "core/runtime/shell/ShellFolder.h"
#include "core/runtime/shell/ShellPath.h"
#include "core/runtime/threads/SignalProxy.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include <limits>
#include <system_error>
#include <thread>
#include <utility>

namespace korr {

namespace {

// Folder, file system, file-system ancestor and stream: what decides whether
// an item is listed and filtered.
constexpr std::uint32_t kListAttributes = 0x70400000u;
constexpr std::uint32_t kAttrStream = 0x00400000u;

// A folder of at least this many items is read by several threads, at most
// kListingThreads of them.
constexpr std::size_t kParallelListingItems = 2048;
constexpr std::size_t kListingThreads = 4;

void copyStatus(const platform::FileStatus& st, FileInfo& out)
{
    out.attributes = st.attributes;
    out.size = st.size;
    out.created = st.created;
    out.lastWrite = st.lastWrite;
    out.lastAccess = st.lastAccess;
}

// The file information of a path given as its native bytes.
bool fileInfoOfNativePath(const std::string& path, FileInfo& out)
{
    platform::FileStatus st;
    if (path.empty() || !platform::fileStatus(path, st))
        return false;
    copyStatus(st, out);
    return true;
}

// The file information of a folder's entry, by its name's bytes.
bool fileInfoOf(const platform::OpenFolder& folder, const std::string& name, FileInfo& out)
{
    platform::FileStatus st;
    if (!folder.status(name, st))
        return false;
    copyStatus(st, out);
    return true;
}

// A sort name's first nine code units packed into three words (21 bits each,
// larger units clamped, missing ones 0), with the item's position. Ordering
// by the words never contradicts the full comparison (names hold no NUL and
// the packing keeps order), so only equal words need the names themselves;
// the sort then rarely leaves the array.
struct SortKey
{
    std::uint64_t words[3] = {0, 0, 0};
    std::uint32_t index = 0;
};

SortKey sortKeyOf(const String& sortName, std::uint32_t index)
{
    SortKey key;
    key.index = index;
    const wchar_t* text = sortName.wc_str();
    const std::size_t length = sortName.length();
    for (std::size_t i = 0; i < 9; ++i) {
        std::uint64_t unit = 0;
        if (i < length)
            unit = std::min<std::uint64_t>(static_cast<std::uint32_t>(text[i]), 0x1FFFFF);
        std::uint64_t& word = key.words[i / 3];
        word = (word << 21) | unit;
    }
    return key;
}

// Orders the items by sort name, ascending and stable.
void sortBySortName(std::vector<std::unique_ptr<FileListItem>>& items)
{
    std::vector<SortKey> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keys.push_back(sortKeyOf(items[i]->sortName, static_cast<std::uint32_t>(i)));
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        for (int w = 0; w < 3; ++w)
            if (a.words[w] != b.words[w])
                return a.words[w] < b.words[w];
        const int c = String::compareSign(items[a.index]->sortName, items[b.index]->sortName);
        return c != 0 ? c < 0 : a.index < b.index;
    });
    std::vector<std::unique_ptr<FileListItem>> sorted;
    sorted.reserve(items.size());
    for (const SortKey& key : keys)
        sorted.push_back(std::move(items[key.index]));
    items = std::move(sorted);
}

// Frees a list on the job thread.
class FreeItems : public Runnable
{
public:
    explicit FreeItems(std::vector<std::unique_ptr<FileListItem>> items) : items_(std::move(items))
    {}
    void run() override { items_.clear(); }

private:
    std::vector<std::unique_ptr<FileListItem>> items_;
};

} // namespace

bool FileListItem::sortsBefore(const FileListItem& a, const FileListItem& b)
{
    return String::compareSign(a.sortName, b.sortName) < 0;
}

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
    // A list nobody took, and one still waiting to be freed, go the same way.
    freeInBackground(std::move(finishedList_));
    freeInBackground(std::move(discarded_));
}

void FileListThread::freeInBackground(std::vector<std::unique_ptr<FileListItem>> items)
{
    if (items.empty())
        return;
    try {
        RunnableThread::shared().enqueue(std::make_unique<FreeItems>(std::move(items)));
    } catch (const std::exception&) {
        // No job thread, or its queue is full: freed here after all.
    }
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
    std::lock_guard<std::mutex> lock(mutex_);
    if (id < 0 || id != currentId_ || busy_)
        return false;
    // The finished list is never read by the worker again: it is handed
    // over rather than copied. The list it replaces goes to the worker to be
    // freed, so that dropping many items never holds up the caller.
    for (auto& item : items)
        discarded_.push_back(std::move(item));
    items = std::move(finishedList_);
    finishedList_.clear();
    currentId_ = -1;
    if (!discarded_.empty())
        wake_.notify_all();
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
                wake_.wait(lock,
                           [&] { return pendingId_ != -1 || !discarded_.empty() || !isRunning(); });
                if (pendingId_ == -1) {
                    stale = std::move(discarded_);
                    discarded_.clear();
                    lock.unlock();
                    stale.clear();
                    continue;
                }
            }
            request = pending_;
            id = pendingId_;
            currentId_ = id;
            stale = std::move(finishedList_);
            finishedList_.clear();
            for (auto& item : discarded_)
                stale.push_back(std::move(item));
            discarded_.clear();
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

bool FileListThread::listFileSystemItems(const ShellFolder& folder,
                                         const std::vector<ShellIdList>& relatives,
                                         const WildcardList& filter, bool useFilter, int id,
                                         std::vector<std::unique_ptr<FileListItem>>& items)
{
    // In a file-system folder every item is one plain name: its path is the
    // folder's and the name, and one status query gives the attributes and
    // the file information at once.
    std::string folderBytes = nativeBytesOfPath(folder.path());
    if (folderBytes.empty() || folderBytes.back() != '/')
        folderBytes += '/';
    const std::size_t folderLength = folderBytes.size();
    const String folderText = pathFromNativeBytes(folderBytes);
    // The status queries look each name up in the open folder alone.
    const platform::OpenFolder open(folderBytes);
    const ShellIdList& location = folder.location();
    const auto build = [&](const ShellIdList& relative,
                           std::string& path) -> std::unique_ptr<FileListItem> {
        auto item = std::make_unique<FileListItem>();
        const std::string bytes = relative.lastItem();
        bool found = false;
        if (open.ok()) {
            found = fileInfoOf(open, bytes, item->fileInfo);
        } else {
            path.resize(folderLength);
            path += bytes;
            found = fileInfoOfNativePath(path, item->fileInfo);
        }
        if (!found)
            return nullptr;
        item->fileInfoFilled = true;
        item->keptByEveryFilter = (item->fileInfo.attributes & fileAttributeDirectory) != 0;
        // The folder's text ends in a separator, so the name's bytes decode
        // alone as they would after it.
        item->name = pathFromNativeBytes(bytes);
        item->path = folderText + item->name;
        if (useFilter && !item->keptByEveryFilter && !filter.matches(item->path))
            return nullptr;
        item->idList = ItemIdListHolder(location + relative);
        item->sortName = FileListItem::makeSortName(item->name, item->isFolder());
        return item;
    };

    // The status queries of a large folder are shared out over a few
    // threads, each building its own run of items in listing order.
    const std::size_t count = relatives.size();
    std::size_t parts = 1;
    if (count >= kParallelListingItems)
        parts = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kListingThreads);
    std::vector<std::vector<std::unique_ptr<FileListItem>>> built(parts);
    std::atomic<bool> stopped{false};
    const auto work = [&](std::size_t part) {
        const std::size_t begin = count * part / parts;
        const std::size_t end = count * (part + 1) / parts;
        std::string path = folderBytes;
        std::vector<std::unique_ptr<FileListItem>>& out = built[part];
        try {
            out.reserve(end - begin);
            for (std::size_t i = begin; i < end; ++i) {
                if ((i - begin) % 64 == 0 &&
                    (stopped.load(std::memory_order_relaxed) || !isRunning() || newerPending(id))) {
                    stopped.store(true, std::memory_order_relaxed);
                    return;
                }
                if (auto item = build(relatives[i], path))
                    out.push_back(std::move(item));
            }
        } catch (const std::exception&) {
            stopped.store(true, std::memory_order_relaxed);
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t part = 1; part < parts; ++part)
            helpers.emplace_back(work, part);
    } catch (const std::system_error&) {
        // No more threads: this one takes the remaining parts.
    }
    work(0);
    for (std::size_t part = helpers.size() + 1; part < parts; ++part)
        work(part);
    for (std::thread& helper : helpers)
        helper.join();
    if (stopped.load())
        return false;
    for (auto& run : built)
        for (auto& item : run)
            items.push_back(std::move(item));
    return true;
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
    if (!folder->isRoot())
        flags |= shellEnumUnordered; // sorted below by the list's own key
    std::vector<ShellIdList> relatives;
    if (!folder->enumerate(flags, relatives))
        return false;

    const bool useFilter = !request.filter.empty();
    std::vector<std::unique_ptr<FileListItem>> items;
    items.reserve(relatives.size());
    if (!folder->isRoot()) {
        if (!listFileSystemItems(*folder, relatives, filter, useFilter, id, items))
            return false;
    } else {
        for (const ShellIdList& relative : relatives) {
            if (!isRunning() || newerPending(id))
                return false;
            auto item = std::make_unique<FileListItem>();
            std::uint32_t mask = kListAttributes;
            if (folder->attributesOf(relative, mask) != shellOk)
                continue;
            if (!(mask & (shellAttrFileSystem | shellAttrFileSysAncestor)))
                continue;
            String parsingName;
            folder->displayNameOf(relative, shellNameForParsing, parsingName);
            const bool isFolder = (mask & shellAttrFolder) && !(mask & kAttrStream);
            item->keptByEveryFilter = !(mask & shellAttrFileSystem) || isFolder;
            const bool keep = !useFilter || item->keptByEveryFilter || filter.matches(parsingName);
            if (!keep)
                continue;
            if (!folder->displayNameOf(relative, shellNameInFolder, item->name))
                break; // what was gathered so far is delivered
            item->path = parsingName;
            if (!parsingName.empty() && getFileInfo(parsingName, item->fileInfo))
                item->fileInfoFilled = true;
            if (!item->fileInfoFilled && isFolder)
                item->fileInfo.attributes |= fileAttributeDirectory;
            item->idList = ItemIdListHolder(folder->location() + relative);
            item->sortName = FileListItem::makeSortName(item->name, item->isFolder());
            items.push_back(std::move(item));
        }
    }
    // Handed over in the list's first order, so that showing it sorted by
    // name needs no more than a look over it.
    sortBySortName(items);
    std::lock_guard<std::mutex> lock(mutex_);
    finishedList_ = std::move(items);
    return true;
}

} // namespace korr

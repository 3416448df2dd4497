#include "core/runtime/settings/Settings.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "platform/files/FileSystem.h"

#include <algorithm>

namespace korr {

namespace {

String& defaultPathValue()
{
    static String path;
    return path;
}

} // namespace

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------
void broadcastSettingsChanged()
{
    if (const auto& broadcast = SettingsChangedBroadcastHook::get())
        broadcast();
}

ISettings* installedUserSettings()
{
    const auto& accessor = UserSettingsAccessorHook::get();
    return accessor ? accessor() : nullptr;
}

ISettings& userSettings()
{
    ISettings* settings = installedUserSettings();
    if (!settings)
        throw InternalException(L"App pointer invalid");
    return *settings;
}

// ---------------------------------------------------------------------------
// RecentFileList
// ---------------------------------------------------------------------------
void RecentFileList::add(const String& path)
{
    auto it = std::find(files_.begin(), files_.end(), path);
    if (it == files_.end()) {
        files_.insert(files_.begin(), path);
        if (files_.size() > kMaxFiles)
            files_.resize(kMaxFiles);
    } else {
        std::rotate(files_.begin(), it, it + 1);
    }
    modified_ = true;
    lastFile_ = path;
    changed.emit();
    save();
}

void RecentFileList::setLastFile(const String& path)
{
    lastFile_ = path;
    modified_ = true;
}

String RecentFileList::fileAt(int i) const
{
    return i >= 0 && i < count() ? files_[static_cast<std::size_t>(i)] : String();
}

void RecentFileList::load(const String& path)
{
    // Read into a list of its own, so that a file that fails half-way through leaves
    // this one as it was.
    RecentFileList read;
    try {
        ArchiveXml archive(path, ArchiveRead);
        read.serialize(archive);
    } catch (const BadStringConversion& e) {
        throw corruptedArchive(path, e.message());
    }
    lastFile_ = std::move(read.lastFile_);
    files_ = std::move(read.files_);
    changed.emit();
}

bool RecentFileList::stampOf(const String& path, FileStamp& out)
{
    platform::FileStatus status;
    if (path.empty() || !platform::fileStatus(nativeBytesOfPath(path), status))
        return false;
    out.path = path;
    out.device = status.device;
    out.file = status.fileIndex;
    out.size = status.size;
    out.lastWrite = status.lastWrite;
    out.created = status.created;
    return true;
}

void RecentFileList::loadIfChanged(const String& path)
{
    FileStamp now;
    if (!stampOf(path, now)) {
        // Gone: a file made at this path later is read.
        stamp_ = FileStamp();
        return;
    }
    if (now == stamp_)
        return;
    // Taken before the read: a version that cannot be read is reported once,
    // and a change made while reading is read next time.
    stamp_ = now;
    load(path);
}

void RecentFileList::save()
{
    if (!modified_)
        return;
    ArchiveXml archive(path(), ArchiveWrite);
    archive.setPretty(true);
    serialize(archive);
    archive.commit();
    // The file now holds this list: no need to read it back.
    if (!stampOf(path(), stamp_))
        stamp_ = FileStamp();
}

void RecentFileList::serialize(Archive& archive)
{
    ArchiveElement root(L"recent_files", archive);
    if (!root)
        return;
    transferAttribute(archive, L"last_file", lastFile_);
    transferElement(archive, L"files", files_);
    if (files_.size() > kMaxFiles)
        files_.resize(kMaxFiles);
}

String RecentFileList::path() const
{
    return path_.empty() ? combinePath(programFolder(1, true), L"recent_files.xml") : path_;
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------
Settings::Settings()
{
    saveRequest.connect(this, &Settings::saveIfDirty);
}

Settings::Settings(const String& path) : Settings()
{
    path_ = path;
    if (pathExists(path))
        loadFrom(path);
}

Settings::~Settings()
{
    if (!dirty_ || path_.empty())
        return;
    try {
        Settings::saveTo(path_);
    } catch (const std::exception& e) {
        logging::logError("Settings: unsaved changes lost, writing \"", path_,
                          "\" failed: ", e.what());
    }
}

bool Settings::setValue(const String& key, const Variant& value)
{
    if (value.isNull()) {
        const bool present = values_.count(key) != 0;
        remove(key);
        return present;
    }
    // An absent key gets an Empty entry first, so setting it to Empty leaves
    // that entry behind as an unchanged value.
    auto it = values_.try_emplace(key).first;
    if (it->second == value)
        return false;
    it->second = value;
    changes_[key] = value;
    markDirty();
    return true;
}

Variant Settings::value(const String& key, const Variant& defaultValue) const
{
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Settings::remove(const String& key)
{
    auto it = values_.find(key);
    if (it == values_.end())
        return;
    values_.erase(it);
    changes_[key] = Variant(Variant::null);
    markDirty();
}

void Settings::markDirty()
{
    dirty_ = true;
    // One save for the burst of changes; a change after a failed save queues
    // another attempt.
    if (saveQueued_)
        return;
    saveQueued_ = true;
    postSignalToMainThread(saveRequest);
}

String Settings::filePath() const
{
    return path_.empty() ? defaultPath() : path_;
}

String Settings::defaultPath()
{
    String replaced = DefaultPathHook::get();
    if (!replaced.empty())
        return replaced;
    String& path = defaultPathValue();
    if (path.empty())
        path = combinePath(programFolder(1, true), L"user_settings.xml");
    return path;
}

void Settings::load()
{
    const String path = filePath();
    if (pathExists(path))
        loadFrom(path);
    else
        path_ = path; // the file to come: changes still pending at the end go there
}

void Settings::loadFrom(const String& path)
{
    unreadable_ = false;
    try {
        ArchiveXml archive(path, ArchiveRead);
        serialize(archive);
    } catch (const ArchiveCorruptedException& e) {
        keepUnreadableCopy(path, e.message());
        throw;
    }
    if (unreadable_)
        keepUnreadableCopy(path, L"the settings are not a JSON object");
    dirty_ = false;
    path_ = path;
}

void Settings::keepUnreadableCopy(const String& path, const String& why)
{
    String copy = path + L".unreadable";
    if (pathExists(copy))
        copy = uniqueCopyName(copy);
    if (copyFile(path, copy, false))
        logging::logError("Settings file \"", path, "\" could not be read (", why,
                          "); a copy was kept as \"", copy, "\"");
    else
        logging::logError("Settings file \"", path, "\" could not be read (", why,
                          "), and keeping a copy of it failed");
}

void Settings::save()
{
    saveTo(filePath());
}

void Settings::saveTo(const String& path)
{
    ArchiveXml archive(path, ArchiveWrite);
    archive.writeByteOrderMark();
    serialize(archive);
    archive.commit();
    dirty_ = false;
    path_ = path;
}

void Settings::saveIfDirty()
{
    saveQueued_ = false;
    if (!dirty_)
        return;
    broadcastSettingsChanged();
    save();
    saved.emit();
}

String Settings::jsonText() const
{
    String json = L"{";
    bool first = true;
    for (const auto& [key, value] : values_) {
        bool ok = true;
        const String text = value.toJson(&ok);
        if (!ok) {
            // Images, fonts and icons have no JSON form: leaving them out keeps
            // the rest of the file readable.
            logging::logWarning("Settings: the value of \"", key,
                                "\" has no JSON form and is not saved");
            continue;
        }
        if (!first)
            json += L',';
        first = false;
        json += L'"';
        json += Variant::escapeJsonString(key);
        json += L"\":";
        json += text;
    }
    json += L'}';
    return json;
}

void Settings::serialize(Archive& archive)
{
    ArchiveElement settings(L"settings", archive);
    if (settings)
        serializeValues(archive);
}

void Settings::serializeValues(Archive& archive)
{
    const bool loading = archive.loading();
    String text;
    if (loading) {
        values_.clear();
        changes_.clear();
    } else {
        text = jsonText();
    }
    bool present = false;
    {
        ArchiveElement kvp(L"kvp", archive);
        if (kvp) {
            present = true;
            if (loading) {
                archive.readText(text);
            } else {
                archive.beginCData();
                archive.writeText(text);
                archive.endCData();
            }
        }
    }
    if (loading && present) {
        bool ok = false;
        Variant::Map parsed = Variant::fromJsonObject(text, &ok);
        if (ok)
            values_ = std::move(parsed);
        else
            unreadable_ = true;
    }
}

String Settings::getLastFolder(const String&)
{
    throw Exception(translate("Settings::getLastFolder not implemented"));
}

void Settings::setLastFolder(const String&, const String&)
{
    throw Exception(translate("Settings::setLastFolder not implemented"));
}

RecentFileList& Settings::recentFiles(const String& name, const String& path)
{
    std::unique_ptr<RecentFileList>& list = recentLists_[name];
    if (!list)
        list = std::make_unique<RecentFileList>();
    list->setPath(path);
    {
        // A list that cannot be read starts empty: registering it never fails.
        try {
            list->loadIfChanged(path);
        } catch (const ArchiveException& e) {
            logging::logError("Recent files \"", path, "\" could not be read: ", e.message());
        }
    }
    return *list;
}

} // namespace korr

#pragma once
// The settings store: a flat map from text keys (the slash is an ordinary
// character of a key) to Variants, kept in one XML file as one JSON object:
//
//   <settings><kvp><![CDATA[{"port/selected_type":3,"theme/dark":true}]]></kvp></settings>
//
// A change marks the store dirty and queues, on the main thread's call queue,
// one automatic save for the whole burst of changes that follows. The store
// also owns named recent-file lists, each kept in a file of its own. The store
// belongs to the main thread and does not lock.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Variant.h"
#include "platform/hooks/GlobalHook.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace korr {

class Archive;

// Keyed values, as the rest of the system reads and writes them.
class ISettings
{
public:
    // True when the store changed. A Null value removes the key.
    virtual bool setValue(const String& key, const Variant& value) = 0;
    // The stored value, or a copy of the default when the key is absent.
    virtual Variant value(const String& key, const Variant& defaultValue = Variant()) const = 0;
    virtual void remove(const String& key) = 0;

protected:
    ~ISettings() = default;
};

// The paths most recently used for one purpose, most recent first, kept in a
// file of their own.
class RecentFileList
{
public:
    static constexpr int kMaxFiles = 10;

    RecentFileList() = default;
    RecentFileList(const RecentFileList&) = delete;
    RecentFileList& operator=(const RecentFileList&) = delete;

    // Moves the path to the front (adding it, and dropping the oldest beyond
    // ten), emits changed and saves the list.
    void add(const String& path);
    // The i-th path, or an empty text out of range.
    String fileAt(int i) const;
    int count() const { return static_cast<int>(files_.size()); }
    const String& lastFile() const { return lastFile_; }
    // Sets the last-opened file (empty: none) and marks the list; save()
    // writes it.
    void setLastFile(const String& path);

    // Reads the list from `path`, then emits changed. A file that cannot be
    // read raises korr::ArchiveException and leaves the list as it was.
    void load(const String& path);
    // load(path) unless the file is the one this list last read or wrote
    // (the same file, size, write and creation times): a list asked for again and
    // again reads its file once, and again only after another program
    // changed it. A missing file leaves the list as it is. A file that
    // cannot be read raises as load() does, once for each version of it.
    void loadIfChanged(const String& path);
    // Writes the list to its file once add() has changed it.
    void save();
    void serialize(Archive& archive);

    // The list's own file; "recent_files.xml" in the roaming data folder
    // unless set.
    String path() const;
    void setPath(const String& path) { path_ = path; }

    Signal0 changed;

private:
    // The file as this list last read or wrote it; all zero when it did not.
    struct FileStamp
    {
        String path;
        std::uint64_t device = 0;
        std::uint64_t file = 0;
        std::uint64_t size = 0;
        std::uint64_t lastWrite = 0;
        std::uint64_t created = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static bool stampOf(const String& path, FileStamp& out);

    String lastFile_;
    std::vector<String> files_;
    bool modified_ = false;
    String path_;
    FileStamp stamp_;
};

class Settings : public GuardedObject, public ISettings
{
public:
    Settings();
    // Loads the file when it exists.
    explicit Settings(const String& path);
    // Changes not saved yet are written to the store's file, when it has one
    // (a derived store saves its own before this runs).
    ~Settings() override;

    bool setValue(const String& key, const Variant& value) override;
    Variant value(const String& key, const Variant& defaultValue = Variant()) const override;
    void remove(const String& key) override;

    // Reads the file: korr::ArchiveException and its kinds when it cannot be
    // opened or is not XML (the values stay as they were). A file that does
    // not parse, as XML or as JSON, is copied beside itself (".unreadable")
    // and the fact logged before anything can overwrite it.
    virtual void loadFrom(const String& path);
    // loadFrom(filePath()) when that file exists; either way the store keeps
    // that file as its own.
    virtual void load();
    // When dirty: tells the windows that settings changed, saves, emits saved.
    virtual void saveIfDirty();
    // Writes the file through a temporary file renamed over it; the store is
    // clean only once that succeeded. Failures raise korr::ArchiveException.
    virtual void saveTo(const String& path);
    virtual void save();
    virtual void serialize(Archive& archive);
    // Not available in the base store: korr::Exception.
    virtual String getLastFolder(const String& key);
    virtual void setLastFolder(const String& key, const String& folder);

    // The path last loaded from or saved to (or given), else the default.
    String filePath() const;
    void setFilePath(const String& path) { path_ = path; }
    // "user_settings.xml" in the program's roaming data folder, fixed at
    // first use; a guard of DefaultPathHook puts another path in its place
    // for its life (empty: that file again).
    static String defaultPath();
    struct DefaultPathTag;
    using DefaultPathHook = GlobalHook<DefaultPathTag, String>;
    using DefaultPathScope = DefaultPathHook::Scope;

    bool isDirty() const { return dirty_; }
    const std::map<String, Variant>& values() const { return values_; }
    // Every key changed since the last load with its new value (Null: removed).
    const std::map<String, Variant>& changes() const { return changes_; }

    // The list stored under `name`, its file set to `path` and loaded from it
    // when it exists and changed since the list last read or wrote it (a file
    // that cannot be read is logged and gives an empty list). The reference
    // lives as long as the store.
    RecentFileList& recentFiles(const String& name, const String& path);

    // Queued after the first change of a burst; runs saveIfDirty.
    Signal0 saveRequest;
    // After saveIfDirty wrote the file.
    Signal0 saved;

protected:
    // True when the store was given a file or loaded from or saved to one.
    bool hasOwnFile() const { return !path_.empty(); }
    // Marks the store changed and queues its save, as a change does.
    void markChanged() { markDirty(); }
    // The key/value map as the "kvp" element of the current element: one
    // JSON object in character data. Reading replaces the map and clears the
    // change log; an absent, empty or malformed "kvp" leaves the map empty
    // (an empty or malformed one also keeps a copy of the file when it was
    // read by loadFrom).
    void serializeValues(Archive& archive);

private:
    void markDirty();
    String jsonText() const;
    static void keepUnreadableCopy(const String& path, const String& why);

    String path_;
    bool dirty_ = false;
    bool saveQueued_ = false;
    bool unreadable_ = false;
    std::map<String, Variant> values_;
    std::map<String, Variant> changes_;
    std::map<String, std::unique_ptr<RecentFileList>> recentLists_;
};

// Tells the windows, later on the main thread, that settings changed. The GUI
// toolkit installs its broadcast of the settings-changed event while its
// application object lives; without one nothing happens.
struct SettingsChangedBroadcastTag;
using SettingsChangedBroadcastHook = GlobalHook<SettingsChangedBroadcastTag, void()>;
void broadcastSettingsChanged();

// The application's user settings. The application installs the accessor
// while it lives; without one, or when it gives none, korr::InternalException
// "App pointer invalid" is raised. Main thread only.
struct UserSettingsAccessorTag;
using UserSettingsAccessorHook = GlobalHook<UserSettingsAccessorTag, ISettings*()>;
ISettings& userSettings();
// The application's user settings, or null while none are installed.
ISettings* installedUserSettings();

} // namespace korr

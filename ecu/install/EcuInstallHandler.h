#pragma once
// The store of installed ECU definitions.
//
// vellora::EcuInstallHandler keeps the list of installed definitions in a
// manifest, "ecu_installations.xml" (version "v4_00"), in the store folder:
// "KORR"/"VDF" below the user's data folder (the all-users folders are not
// writable; tests give their own folder). Installing copies a definition
// file into the store as "<stem>-<sha1><ext>" (or, with the absolute-path
// flag, refers to it where it is), writes "OriginalPath", "InstallPath" and
// "FileSha1" into the installation's identity and records it; an entry
// whose file digest equals the one listed is no change. Every change renews
// the list's UUID. Uninstalling removes the entry; the file stays.
//
// The manifest is rewritten safely: the whole list goes to a temporary file
// in the store folder, its SHA-1 (40 hexadecimal digits) becomes the
// manifest digest, and it is moved over the manifest; a failed move is tried
// again a bounded number of times and then reported. When another writer
// replaced the manifest meanwhile (its UUID differs when read back), its
// list is adopted and the change applied to it. Every failure becomes a
// SetupFailure "Could not write ECU installations file %0: ...".
//
// Identities are read, folders scanned and archives opened with the ECU
// services the handler holds (the edition's file kinds and the archive keys
// of the user's settings); start-up hands the process-wide store the record
// it builds.
//
// The signals changed(handler) and message(text, level) are emitted on the
// main thread: whatever thread makes a change, the emission travels through
// the main-thread queue. The handler's operations may be called from any
// thread; one lock guards the list, another the services.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Uuid.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/services/EcuServices.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace korr {
class Archive;
}

namespace vellora {

class EcuInstallHandler;
class Vdf;

// One installed definition.
class InstalledEcu
{
public:
    InstalledEcu() = default;
    explicit InstalledEcu(const korr::String& originalPath) : originalPath(originalPath) {}

    korr::String installPath;
    korr::String originalPath;
    bool askWhenModified = true;
    EcuIdentity identity;
    // Last-modified time of the installed file (0 when unknown).
    std::int64_t modified = 0;

    // The installed path as a full path (a relative one joined to the
    // store's folder).
    korr::String fullInstallPath(const EcuInstallHandler& handler) const;
    // Copies the file named by originalPath into the store (or refers to it
    // in place with the handler's absolute-path flag), fills the identity
    // and records the installation. With `expected` the file's identity must
    // match it, else korr::Exception "ECU definition file identity \"%0\"
    // does not match expected identity \"%1\".". Other failures raise
    // korr::Exception with their reason.
    void install(EcuInstallHandler& handler, const EcuIdentity* expected = nullptr);
    // Removes the installation from the list; the file stays.
    void uninstall(EcuInstallHandler& handler);

    void serialize(korr::Archive& archive);
};

class EcuInstallHandler : public korr::GuardedObject
{
public:
    static constexpr int kMoveAttempts = 5;

    // A store in `folder` (created when missing); the manifest is read when
    // it exists (a damaged one raises korr::Exception). `services`: the
    // edition's definition files and archive keys (null: the defaults).
    explicit EcuInstallHandler(const korr::String& folder, EcuServicesPtr services = nullptr);
    ~EcuInstallHandler() override;
    EcuInstallHandler(const EcuInstallHandler&) = delete;
    EcuInstallHandler& operator=(const EcuInstallHandler&) = delete;

    // The process-wide store in the default folder, made and loaded on first
    // use (a failure raises korr::Exception) with the services handed in by
    // setInstanceServices, the defaults until then.
    static EcuInstallHandler& instance();
    // Hands the process-wide store the services start-up builds from the
    // settings (the archive keys among them): the store made already uses
    // them from now on, one made later is made with them. Null stands for
    // the defaults. Answers the services handed in before, so that the
    // caller can put them back when it goes (InstanceServicesScope).
    static EcuServicesPtr setInstanceServices(EcuServicesPtr services);
    // The services handed in by setInstanceServices (null: none).
    static EcuServicesPtr instanceServices();
    // "<user data>/<maker name>/VDF", the services' maker name.
    static korr::String defaultFolder(const EcuServices& services = *EcuServices::defaults());

    const korr::String& folder() const { return folder_; }
    // The services every later scan, install and load uses (null: the
    // defaults). A scan or load that runs meanwhile ends with the services
    // it started with.
    void setServices(EcuServicesPtr services);
    // The services in use; the record stays valid while the caller holds it.
    EcuServicesPtr services() const;
    korr::String manifestPath() const;
    // The SHA-1 of the manifest last written, 40 lower-case hex digits.
    std::string manifestDigest() const;
    korr::Uuid uuid() const;

    // The list and UUID of a manifest's text (left unchanged on failure);
    // korr::Exception when the text is not a manifest.
    static void parseManifest(const korr::String& text, std::vector<InstalledEcu>& list,
                              korr::Uuid& uuid);

    // ---- The list ----
    // Adds the entry, or replaces the one of the same ECU; false (nothing
    // written) when that one has the same file digest.
    bool addOrReplace(const InstalledEcu& entry);
    bool remove(const InstalledEcu& entry);
    // Reads the list again when the manifest is no longer the one last seen
    // (another writer, or a restore of the store's folder, replaced it); a
    // manifest gone empties the list. True, and changed emitted, when the
    // list was taken again; a damaged manifest raises korr::Exception and
    // keeps the list.
    bool reload();
    std::vector<InstalledEcu> installations() const;
    // By ECU name, then by version key.
    std::map<std::string, std::map<std::string, InstalledEcu>> installationsByName() const;
    // The installation that serves one of the identities.
    bool findInstallation(const EcuIdentityList& identities, InstalledEcu& out) const;
    bool findByNameVersion(const std::string& name, const std::string& version,
                           InstalledEcu& out) const;
    bool findByPath(const korr::String& path, InstalledEcu& out) const;
    bool isInstalled(const EcuIdentityList& identities) const;
    void clearAskWhenModified(const InstalledEcu& entry);

    // The installed definition of the identities, loaded from its file (a
    // definition file, or the definition item of an archive, read with the
    // handler's archive keys); none when nothing serves them or it cannot be
    // loaded.
    std::shared_ptr<Vdf> loadDefinition(const EcuIdentityList& identities) const;
    // loadDefinition as the definition lookup of the ECU services; the
    // handler must outlive the lookup.
    DefinitionLookup definitionLookup() const;

    // Installs every definition file directly in `folder` that is not yet
    // installed with the same digest; an ECU installed already is replaced
    // only with `overwrite`. Writes its trace lines; isAutoInstallActive
    // holds while it runs.
    void autoInstallFolder(const korr::String& folder, bool overwrite);
    bool isAutoInstallActive() const { return autoInstall_.load(); }

    // How definitions are installed. Only the current mode is supported;
    // the older one, which earlier versions could be switched into, is
    // refused. The frame switches the store into the current mode under the
    // handler's lock when it is built.
    enum class InstallationMode
    {
        V3,
        Current
    };
    InstallationMode installationMode() const { return mode_.load(); }
    // korr::Exception "V3 Installation mode no longer supported" for V3; the
    // mode stays as it was.
    void setInstallationMode(InstallationMode mode);
    // The handler's own lock (the one its list is guarded by), for a caller
    // that runs several steps as one.
    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(lock_); }

    // Install definitions in place instead of copying them into the store.
    bool absolutePathFlag() const { return absolutePaths_.load(); }
    void setAbsolutePathFlag(bool on) { absolutePaths_.store(on); }

    // Emitted on the main thread.
    korr::Signal<EcuInstallHandler*> changed;
    korr::Signal<const korr::String&, int> message;

    // Posts a message line (level: korr::logging::Level) for the main thread.
    void postMessage(const korr::String& text, int level);

    // How the written temporary file replaces the manifest: true on success.
    // korr::moveFile unless a test puts a failing or racing move in its place.
    using ReplaceFile = std::function<bool(const korr::String& from, const korr::String& to)>;
    void setReplaceFile(ReplaceFile replace);

private:
    using Change = std::function<bool(std::vector<InstalledEcu>&)>;
    // The manifest rewrite: applies the change, writes, moves, re-reads.
    bool rewrite(const Change& change);
    // Makes a list read from the manifest the handler's list.
    void adopt(const std::vector<InstalledEcu>& list, const korr::Uuid& uuid,
               const std::string& digest);
    void readManifest(const korr::String& path, std::vector<InstalledEcu>& list,
                      korr::Uuid& uuid) const;
    void writeManifest(const korr::String& path, std::vector<InstalledEcu>& list,
                       const korr::Uuid& uuid) const;
    void deliverMessages();

    korr::String folder_;
    mutable std::mutex servicesLock_;
    EcuServicesPtr services_;
    mutable std::recursive_mutex lock_;
    std::vector<InstalledEcu> list_;
    korr::Uuid uuid_;
    std::string digest_;
    std::atomic<bool> autoInstall_{false};
    std::atomic<bool> absolutePaths_{false};
    std::atomic<InstallationMode> mode_{InstallationMode::Current};
    ReplaceFile replaceFile_;
    korr::Signal0 changedRelay_;
    korr::Signal0 messageRelay_;
    std::mutex messagesLock_;
    std::deque<std::pair<korr::String, int>> pendingMessages_;
};

// Hands services to the process-wide store for the length of a scope and
// puts back the ones it had (start-up and tests). Main thread.
class InstanceServicesScope
{
public:
    explicit InstanceServicesScope(EcuServicesPtr services)
        : previous_(EcuInstallHandler::setInstanceServices(std::move(services)))
    {}
    ~InstanceServicesScope() { EcuInstallHandler::setInstanceServices(std::move(previous_)); }
    InstanceServicesScope(const InstanceServicesScope&) = delete;
    InstanceServicesScope& operator=(const InstanceServicesScope&) = delete;

private:
    EcuServicesPtr previous_;
};

// Installs the file into the process-wide store (the automation method, the
// settings import and the package installation use it); korr::Exception on
// failure.
InstalledEcu installVdfFile(const korr::String& path);
inline InstalledEcu installDefinitionFile(const korr::String& path)
{
    return installVdfFile(path);
}
// An installation made from the path and installed into the handler.
InstalledEcu installEcuFromPath(EcuInstallHandler& handler, const korr::String& path);
// Whether the process-wide store holds a definition for the identities
// whose file exists.
bool isVdfInstalled(const EcuIdentityList& identities);
inline bool isDefinitionInstalled(const EcuIdentityList& identities)
{
    return isVdfInstalled(identities);
}
// The path of the installed definition file of an identity; empty when none.
korr::String installedVdfPath(const EcuIdentity& identity);

} // namespace vellora

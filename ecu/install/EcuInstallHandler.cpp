#include "ecu/install/EcuInstallHandler.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/install/SetupFailure.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

namespace vellora {
namespace {

const char* const kManifestName = "ecu_installations.xml";
const char* const kManifestVersion = "v4_00";

bool sameEcu(const InstalledEcu& a, const InstalledEcu& b)
{
    return EcuIdentity::matches(a.identity, b.identity);
}

std::string storedDigest(const InstalledEcu& entry)
{
    return entry.identity.stringValue("FileSha1").value_or(std::string());
}

// The file's bytes to a new path through a temporary file beside it.
bool copyIntoStore(const korr::String& from, const korr::String& to)
{
    const korr::String temp = korr::GenerateTemporaryFileName("cpy", korr::parentPath(to));
    if (!korr::copyFile(from, temp, true) || !korr::moveFile(temp, to, true)) {
        korr::deleteFile(temp);
        return false;
    }
    return true;
}

std::vector<korr::String> regularFilesIn(const korr::String& folder)
{
    std::vector<korr::String> files;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(folder.toStdWString()), ec))
        if (entry.is_regular_file(ec))
            files.push_back(korr::String(entry.path().wstring()));
    std::sort(files.begin(), files.end());
    return files;
}

// The list in the manifest's archive form.
struct ManifestDocument
{
    korr::String version = kManifestVersion;
    korr::String uuid;
    std::vector<InstalledEcu>* list = nullptr;

    void serialize(korr::Archive& ar)
    {
        korr::transferAttribute(ar, L"version", version);
        korr::transferAttribute(ar, L"uuid", uuid);
        korr::transferElement(ar, L"installations", *list);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// InstalledEcu
// ---------------------------------------------------------------------------

korr::String InstalledEcu::fullInstallPath(const EcuInstallHandler& handler) const
{
    if (installPath.empty() || korr::isAbsolutePath(installPath))
        return installPath;
    return korr::combinePath(handler.folder(), installPath);
}

void InstalledEcu::serialize(korr::Archive& ar)
{
    korr::transferAttribute(ar, L"original_path", originalPath);
    korr::transferAttribute(ar, L"install_path", installPath);
    korr::transferAttribute(ar, L"ask_when_modified", askWhenModified);
    korr::transferAttribute(ar, L"modified", modified);
    korr::String json = ar.loading() ? korr::String() : korr::String::fromUtf8(identity.toJson());
    korr::transferElement(ar, L"identity", json);
    if (ar.loading())
        identity = EcuIdentity::fromJson(json.toUtf8());
}

void InstalledEcu::install(EcuInstallHandler& handler, const EcuIdentity* expected)
{
    if (!korr::isRegularFile(originalPath))
        throw korr::Exception(korr::String(korr::translate("ECU definition file \"%1\" not found"))
                                  .arg(originalPath));
    const EcuServicesPtr services = handler.services();
    const EcuIdentityList identities = identitiesOfFile(originalPath, *services);
    if (identities.empty())
        throw korr::Exception(
            korr::String(korr::translate("\"%1\" declares no ECU identity that can be read"))
                .arg(originalPath));
    if (expected && std::none_of(identities.begin(), identities.end(), [&](const EcuIdentity& id) {
            return EcuIdentity::matches(id, *expected);
        }))
        throw korr::Exception(
            korr::String(korr::translate(
                             "ECU definition file identity \"%0\" does not match expected identity "
                             "\"%1\"."))
                .arg(identities.front().displayNameOrUnknown())
                .arg(expected->displayNameOrUnknown()));
    const std::string sha1 = fileSha1Text(originalPath);
    if (sha1.empty())
        throw korr::Exception(
            korr::String(korr::translate("Could not read \"%1\"")).arg(originalPath));

    InstalledEcu existing;
    if (handler.findInstallation(identities, existing) && storedDigest(existing) == sha1) {
        korr::logging::logInfo("ECU Definition already installed for ",
                               identities.front().displayNameOrUnknown(), " - skipped");
        *this = existing;
        return;
    }
    if (handler.absolutePathFlag()) {
        installPath = korr::absolutePath(originalPath);
    } else {
        const korr::String name = korr::fileStem(originalPath) + "-" + korr::String(sha1) +
                                  korr::fileExtension(originalPath);
        installPath = korr::combinePath(handler.folder(), name);
        if (!korr::isRegularFile(installPath)) {
            korr::logging::logInfo("Copying ECU definition to: ", installPath);
            if (!copyIntoStore(originalPath, installPath))
                throw SetupFailure(korr::String(korr::translate("Could not copy \"%1\" to \"%2\""))
                                       .arg(originalPath)
                                       .arg(installPath));
        }
    }
    identity = identities.front();
    identity.setString("OriginalPath", originalPath.toUtf8());
    identity.setString("InstallPath", installPath.toUtf8());
    identity.setString("FileSha1", sha1);
    modified = std::int64_t(korr::fileLastWriteTime(installPath));
    handler.addOrReplace(*this);
}

void InstalledEcu::uninstall(EcuInstallHandler& handler)
{
    handler.remove(*this);
}

// ---------------------------------------------------------------------------
// EcuInstallHandler
// ---------------------------------------------------------------------------

EcuInstallHandler::EcuInstallHandler(const korr::String& folder, EcuServicesPtr services)
    : folder_(folder), services_(servicesOrDefaults(services))
{
    korr::createDirectories(folder_);
    changedRelay_.connect([this] { changed(this); });
    messageRelay_.connect([this] { deliverMessages(); });
    const korr::String manifest = manifestPath();
    if (korr::isRegularFile(manifest)) {
        readManifest(manifest, list_, uuid_);
        digest_ = fileSha1Text(manifest);
    }
}

EcuInstallHandler::~EcuInstallHandler() = default;

namespace {

// The process-wide store and the services start-up handed in for it.
struct ProcessStore
{
    std::mutex lock;
    std::unique_ptr<EcuInstallHandler> handler;
    EcuServicesPtr services;
};

ProcessStore& processStore()
{
    static ProcessStore store;
    return store;
}

} // namespace

EcuInstallHandler& EcuInstallHandler::instance()
{
    ProcessStore& store = processStore();
    std::lock_guard guard(store.lock);
    if (!store.handler)
        // Below the maker folder name start-up set, not the one of the shared
        // defaults, which may have been made before.
        store.handler =
            std::make_unique<EcuInstallHandler>(defaultFolder(EcuServices()), store.services);
    return *store.handler;
}

EcuServicesPtr EcuInstallHandler::setInstanceServices(EcuServicesPtr services)
{
    ProcessStore& store = processStore();
    std::lock_guard guard(store.lock);
    EcuServicesPtr previous = std::exchange(store.services, services);
    if (store.handler)
        store.handler->setServices(std::move(services));
    return previous;
}

EcuServicesPtr EcuInstallHandler::instanceServices()
{
    ProcessStore& store = processStore();
    std::lock_guard guard(store.lock);
    return store.services;
}

void EcuInstallHandler::setServices(EcuServicesPtr services)
{
    EcuServicesPtr next = servicesOrDefaults(services);
    std::lock_guard guard(servicesLock_);
    services_.swap(next);
}

EcuServicesPtr EcuInstallHandler::services() const
{
    std::lock_guard guard(servicesLock_);
    return services_;
}

korr::String EcuInstallHandler::defaultFolder(const EcuServices& services)
{
    return korr::combinePath(
        korr::combinePath(korr::specialFolder(1), services.definitionMakerName), "VDF");
}

korr::String EcuInstallHandler::manifestPath() const
{
    return korr::combinePath(folder_, kManifestName);
}

std::string EcuInstallHandler::manifestDigest() const
{
    std::lock_guard guard(lock_);
    return digest_;
}

korr::Uuid EcuInstallHandler::uuid() const
{
    std::lock_guard guard(lock_);
    return uuid_;
}

namespace {

void readManifestDocument(korr::ArchiveXml& ar, std::vector<InstalledEcu>& list, korr::Uuid& uuid)
{
    ManifestDocument doc;
    std::vector<InstalledEcu> read;
    doc.list = &read;
    if (!ar.beginElement(L"ecu_installations"))
        throw korr::ArchiveException(korr::translate("not a list of ECU installations"));
    doc.serialize(ar);
    ar.endElement();
    const korr::Uuid readUuid =
        doc.uuid.empty() ? korr::Uuid() : korr::Uuid::fromString(doc.uuid.toUtf8().c_str());
    list = std::move(read);
    uuid = readUuid;
}

} // namespace

void EcuInstallHandler::parseManifest(const korr::String& text, std::vector<InstalledEcu>& list,
                                      korr::Uuid& uuid)
{
    korr::ArchiveXml ar(korr::ArchiveRead);
    ar.readFromString(text);
    readManifestDocument(ar, list, uuid);
}

void EcuInstallHandler::readManifest(const korr::String& path, std::vector<InstalledEcu>& list,
                                     korr::Uuid& uuid) const
{
    try {
        korr::ArchiveXml ar(path, korr::ArchiveRead);
        readManifestDocument(ar, list, uuid);
    } catch (const korr::Exception& e) {
        throw korr::Exception(
            korr::String(korr::translate("Could not read ECU installations file %0: ")).arg(path) +
            e.message());
    }
}

void EcuInstallHandler::writeManifest(const korr::String& path, std::vector<InstalledEcu>& list,
                                      const korr::Uuid& uuid) const
{
    korr::ArchiveXml ar(korr::ArchiveWrite);
    ar.setPretty(true);
    ManifestDocument doc;
    doc.uuid = uuid.toString();
    doc.list = &list;
    ar.beginElement(L"ecu_installations");
    doc.serialize(ar);
    ar.endElement();
    korr::String text;
    ar.writeToString(text, true);
    const std::string utf8 = text.toUtf8();
    korr::TFileStream out(path, korr::TFileStream::ModeCreate);
    out.write(utf8.data(), std::uint32_t(utf8.size()));
    out.flush();
    out.close();
}

void EcuInstallHandler::setReplaceFile(ReplaceFile replace)
{
    std::lock_guard guard(lock_);
    replaceFile_ = std::move(replace);
}

void EcuInstallHandler::adopt(const std::vector<InstalledEcu>& list, const korr::Uuid& uuid,
                              const std::string& digest)
{
    // The list, its UUID and the digest of the file they came from change
    // together, so that a later failure leaves them consistent.
    list_ = list;
    uuid_ = uuid;
    digest_ = digest;
}

bool EcuInstallHandler::rewrite(const Change& change)
{
    std::lock_guard guard(lock_);
    const korr::String manifest = manifestPath();
    bool wrote = false;
    korr::String temp;
    try {
        // A manifest that another writer replaced since it was last seen is
        // taken as the base of the change.
        std::vector<InstalledEcu> base = list_;
        korr::Uuid baseUuid = uuid_;
        if (korr::isRegularFile(manifest) && fileSha1Text(manifest) != digest_) {
            readManifest(manifest, base, baseUuid);
            adopt(base, baseUuid, fileSha1Text(manifest));
        }
        for (;;) {
            std::vector<InstalledEcu> working = base;
            if (!change(working))
                break;
            const korr::Uuid uuid(korr::Uuid::CreateNew);
            std::string digest;
            bool moved = false;
            for (int attempt = 0; attempt < kMoveAttempts && !moved; ++attempt) {
                if (attempt > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                temp = korr::GenerateTemporaryFileName("tmp", folder_);
                writeManifest(temp, working, uuid);
                digest = fileSha1Text(temp);
                moved = replaceFile_ ? replaceFile_(temp, manifest)
                                     : korr::moveFile(temp, manifest, true);
                if (!moved)
                    korr::deleteFile(temp);
                temp.clear();
            }
            if (!moved)
                throw korr::Exception(
                    korr::String(korr::translate("the file could not be replaced after %1 "
                                                 "attempts"))
                        .arg(kMoveAttempts));
            wrote = true;
            adopt(working, uuid, digest);
            // Another writer may have replaced the manifest since: its list
            // then becomes the base and the change is applied to it.
            std::vector<InstalledEcu> reread;
            korr::Uuid rereadUuid;
            readManifest(manifest, reread, rereadUuid);
            if (rereadUuid == uuid)
                break;
            base = std::move(reread);
            baseUuid = rereadUuid;
            adopt(base, baseUuid, fileSha1Text(manifest));
        }
    } catch (const std::exception& e) {
        if (!temp.empty())
            korr::deleteFile(temp);
        if (wrote)
            korr::postSignalToMainThread(changedRelay_);
        const auto* own = dynamic_cast<const korr::Exception*>(&e);
        throw SetupFailure(
            korr::String(korr::translate("Could not write ECU installations file %0: "))
                .arg(manifest) +
            (own ? own->message() : korr::String::fromUtf8(e.what())));
    }
    if (wrote)
        korr::postSignalToMainThread(changedRelay_);
    return wrote;
}

void EcuInstallHandler::setInstallationMode(InstallationMode mode)
{
    if (mode == InstallationMode::V3)
        throw korr::Exception(korr::translate("V3 Installation mode no longer supported"));
    mode_.store(mode);
}

bool EcuInstallHandler::reload()
{
    std::lock_guard guard(lock_);
    const korr::String manifest = manifestPath();
    std::vector<InstalledEcu> list;
    korr::Uuid uuid;
    std::string digest;
    if (korr::isRegularFile(manifest)) {
        digest = fileSha1Text(manifest);
        if (digest == digest_)
            return false;
        readManifest(manifest, list, uuid);
    } else if (digest_.empty() && list_.empty()) {
        return false;
    }
    adopt(list, uuid, digest);
    korr::postSignalToMainThread(changedRelay_);
    return true;
}

bool EcuInstallHandler::addOrReplace(const InstalledEcu& entry)
{
    return rewrite([&entry](std::vector<InstalledEcu>& list) {
        for (InstalledEcu& existing : list) {
            if (!sameEcu(existing, entry))
                continue;
            if (storedDigest(existing) == storedDigest(entry))
                return false;
            existing = entry;
            return true;
        }
        list.push_back(entry);
        return true;
    });
}

bool EcuInstallHandler::remove(const InstalledEcu& entry)
{
    return rewrite([&entry](std::vector<InstalledEcu>& list) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const InstalledEcu& e) {
            return sameEcu(e, entry) && storedDigest(e) == storedDigest(entry);
        });
        if (it == list.end())
            return false;
        list.erase(it);
        return true;
    });
}

void EcuInstallHandler::clearAskWhenModified(const InstalledEcu& entry)
{
    rewrite([&entry](std::vector<InstalledEcu>& list) {
        for (InstalledEcu& e : list)
            if (sameEcu(e, entry) && storedDigest(e) == storedDigest(entry) && e.askWhenModified) {
                e.askWhenModified = false;
                return true;
            }
        return false;
    });
}

std::vector<InstalledEcu> EcuInstallHandler::installations() const
{
    std::lock_guard guard(lock_);
    return list_;
}

std::map<std::string, std::map<std::string, InstalledEcu>>
EcuInstallHandler::installationsByName() const
{
    std::map<std::string, std::map<std::string, InstalledEcu>> out;
    for (const InstalledEcu& e : installations())
        out[e.identity.name()][e.identity.buildKey()] = e;
    return out;
}

bool EcuInstallHandler::findInstallation(const EcuIdentityList& identities, InstalledEcu& out) const
{
    std::lock_guard guard(lock_);
    for (const InstalledEcu& e : list_)
        for (const EcuIdentity& id : identities)
            if (EcuIdentity::matches(e.identity, id)) {
                out = e;
                return true;
            }
    return false;
}

bool EcuInstallHandler::findByNameVersion(const std::string& name, const std::string& version,
                                          InstalledEcu& out) const
{
    EcuIdentity wanted;
    wanted.setString("Name", name);
    wanted.setString("Version", version);
    return findInstallation({wanted}, out);
}

bool EcuInstallHandler::findByPath(const korr::String& path, InstalledEcu& out) const
{
    std::lock_guard guard(lock_);
    for (const InstalledEcu& e : list_)
        if (korr::isSameFile(e.fullInstallPath(*this), path) ||
            korr::isSameFile(e.originalPath, path)) {
            out = e;
            return true;
        }
    return false;
}

bool EcuInstallHandler::isInstalled(const EcuIdentityList& identities) const
{
    InstalledEcu unused;
    return findInstallation(identities, unused);
}

std::shared_ptr<Vdf> EcuInstallHandler::loadDefinition(const EcuIdentityList& identities) const
{
    InstalledEcu entry;
    if (!findInstallation(identities, entry))
        return nullptr;
    const korr::String path = entry.fullInstallPath(*this);
    const EcuServicesPtr services = this->services();
    try {
        if (isVdfFile(path))
            return std::shared_ptr<Vdf>(loadVdfFile(path));
        if (isEcuDefArchiveFile(path, *services)) {
            EcuDefArchive archive(path, services->definitionArchiveKeys);
            for (std::size_t i = 0; i < archive.items().size(); ++i)
                if (archive.items()[i].kind == std::uint16_t(EcuDefItemKind::Definition)) {
                    const ArchiveBytes bytes = archive.readItem(i);
                    std::shared_ptr<Vdf> vdf(loadVdfBytes(bytes.data(), bytes.size()));
                    vdf->setFilePath(path);
                    return vdf;
                }
        }
    } catch (const korr::Exception& e) {
        const_cast<EcuInstallHandler*>(this)->postMessage(e.message(),
                                                          int(korr::logging::Level::Error));
    }
    return nullptr;
}

DefinitionLookup EcuInstallHandler::definitionLookup() const
{
    return [this](const EcuIdentityList& ids) { return loadDefinition(ids); };
}

void EcuInstallHandler::autoInstallFolder(const korr::String& folder, bool overwrite)
{
    struct ActiveFlag
    {
        std::atomic<bool>& flag;
        explicit ActiveFlag(std::atomic<bool>& f) : flag(f) { flag = true; }
        ~ActiveFlag() { flag = false; }
    } active(autoInstall_);
    const EcuServicesPtr services = this->services();
    for (const korr::String& path : regularFilesIn(folder)) {
        if (!isDefinitionFile(path, *services))
            continue;
        korr::logging::logInfo("Auto install checking: ", path);
        const EcuIdentityList identities = identitiesOfFile(path, *services);
        if (identities.empty())
            continue;
        InstalledEcu existing;
        if (findInstallation(identities, existing)) {
            if (storedDigest(existing) == fileSha1Text(path)) {
                korr::logging::logInfo(path, " already installed - skipping");
                continue;
            }
            if (!overwrite) {
                korr::logging::logInfo("ECU definition not installed (overwrite==false): ", path);
                continue;
            }
        }
        try {
            InstalledEcu entry(path);
            entry.install(*this);
        } catch (const korr::Exception& e) {
            postMessage(e.message(), int(korr::logging::Level::Error));
        }
    }
}

void EcuInstallHandler::postMessage(const korr::String& text, int level)
{
    {
        std::lock_guard guard(messagesLock_);
        pendingMessages_.emplace_back(text, level);
    }
    korr::postSignalToMainThread(messageRelay_);
}

void EcuInstallHandler::deliverMessages()
{
    std::deque<std::pair<korr::String, int>> batch;
    {
        std::lock_guard guard(messagesLock_);
        batch.swap(pendingMessages_);
    }
    for (const auto& [text, level] : batch)
        message(text, level);
}

InstalledEcu installVdfFile(const korr::String& path)
{
    return installEcuFromPath(EcuInstallHandler::instance(), path);
}

InstalledEcu installEcuFromPath(EcuInstallHandler& handler, const korr::String& path)
{
    InstalledEcu entry(path);
    entry.install(handler);
    return entry;
}

bool isVdfInstalled(const EcuIdentityList& identities)
{
    return std::any_of(identities.begin(), identities.end(),
                       [](const EcuIdentity& id) { return !installedVdfPath(id).empty(); });
}

korr::String installedVdfPath(const EcuIdentity& identity)
{
    EcuInstallHandler& handler = EcuInstallHandler::instance();
    InstalledEcu entry;
    if (!handler.findInstallation({identity}, entry))
        return {};
    const korr::String path = entry.fullInstallPath(handler);
    return korr::isRegularFile(path) ? path : korr::String();
}

} // namespace vellora

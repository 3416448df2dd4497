#include "app/installation/TxPackage.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/TempFiles.h"

#include <algorithm>

namespace txcore {

using korr::String;

TxPackage::TxPackage(IPackageHost* host, std::string key)
    : Package(key.empty() && host ? host->packageKey() : key), host_(host)
{}

TxPackage::~TxPackage() = default;

void TxPackage::save(const String& path)
{
    beginArchive(path);
    if (identity().empty() && host_)
        setIdentity(host_->definitionIdentity());
    try {
        writeContents();
        for (const String& file : tabButtonFiles())
            if (!file.empty())
                packTabButtons(file);
    } catch (...) {
        discardArchive();
        throw;
    }
    finishArchive();
}

void TxPackage::packTabButtons(const String& path)
{
    const String set = korr::fileStem(path);
    const String prefix = String(L"tab_buttons\\") + set + L"\\";
    std::vector<PackageTabButton> buttons;
    if (!host_ || !host_->readTabButtons(path, buttons))
        throw PackageException(failedToAdd(path));
    std::vector<String> references;
    for (const PackageTabButton& button : buttons) {
        const String reference = set + L"\\" + korr::fileName(button.layout);
        if (!addFile(button.layout, String(L"tab_buttons\\") + reference))
            throw PackageException(failedToAdd(button.layout));
        references.push_back(reference);
        if (!button.iconFile.empty() &&
            !addFile(button.iconFile, String(L"icons\\") + korr::fileName(button.iconFile)))
            throw PackageException(failedToAdd(button.iconFile));
    }
    const String changed = korr::newTempFileName("qtb");
    const bool written = host_->writeTabButtons(path, references, changed);
    const bool added =
        written && writer().addFileAs(changed, prefix + korr::fileName(path), korr::ZipFileTime());
    korr::deleteFile(changed);
    if (!added)
        throw PackageException(failedToAdd(path));
}

std::vector<String> TxPackage::backupFiles(const String& folder)
{
    std::vector<String> files;
    if (folder.empty() || !korr::directoryExists(folder))
        return files;
    korr::ScanFolderOptions options;
    options.folder = folder;
    options.recursive = true;
    // The folder is the user's; a link in it must not lead the backup out.
    options.followFolderLinks = false;
    (void)korr::scanFolder(options, "*.*", files);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const String& file) {
                                   return matchesEntryPattern(korr::fileName(file), "*.tmp");
                               }),
                files.end());
    return files;
}

String TxPackage::backupEntryName(const String& word, const String& root, const String& file)
{
    String relative = file.Mid(root.length());
    relative.Replace(L"/", L"\\");
    if (!relative.StartsWith(L"\\"))
        relative = String(L"\\") + relative;
    return word + relative;
}

bool TxPackage::createBackup(const String& path, bool includeDefinitions,
                             std::vector<String>* failed)
{
    std::vector<String> missed;
    try {
        beginArchive(path);
    } catch (const PackageException&) {
        return false;
    }
    struct Root
    {
        String word;
        String folder;
    };
    std::vector<Root> roots;
    if (includeDefinitions && host_)
        roots.push_back({"common_vdf", host_->definitionStoreFolder()});
    if (host_)
        roots.push_back({"user_files", host_->userFolder()});
    for (const Root& root : roots) {
        String folder = root.folder;
        while (folder.length() > 1 && folder.EndsWith(L"/"))
            folder.RemoveLast();
        for (const String& file : backupFiles(folder))
            if (!addFile(file, backupEntryName(root.word, folder, file)))
                missed.push_back(file);
    }
    if (failed)
        *failed = missed;
    if (!missed.empty()) {
        discardArchive();
        return false;
    }
    try {
        finishArchive();
    } catch (const PackageException&) {
        return false;
    }
    return true;
}

} // namespace txcore

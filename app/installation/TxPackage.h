#pragma once
// txcore::TxPackage: the package the program builds. Beside the common
// content of txcore::Package it packs
//   tab_buttons\<set>\<tab-buttons file>  each listed tab-buttons file, its
//                                         buttons pointing at
//   tab_buttons\<set>\<layout file name>  the layouts they open (relative
//                                         references inside the set), and
//   icons\<icon file name>                their custom icons;
// and it writes backup packages:
//   common_vdf\<relative path>  every file of the definition store (asked)
//   user_files\<relative path>  every file of the user's own folder
// where the relative path is the file's path below its root with "\"
// between folders. Files whose names end in ".tmp" (any letter case) are
// never packed. Main thread.
#include "app/installation/Package.h"
#include "app/installation/PackageHost.h"

namespace txcore {

class TxPackage : public Package
{
public:
    // The host gives the session's identity, the tab-buttons files and the
    // backup's folders; without one a package has only what it was given.
    explicit TxPackage(IPackageHost* host = nullptr, std::string key = std::string());
    ~TxPackage() override;

    // Writes the whole package; the identity of the session's definition
    // when the package has none. PackageException on any failure, also when
    // a listed file cannot be read; the target is then left as it was.
    void save(const korr::String& path) override;
    void create(const korr::String& path) override { save(path); }

    // Writes a backup package; false when the archive cannot be made or any
    // file could not be added (their paths in `failed`), and the target is
    // then left as it was.
    bool createBackup(const korr::String& path, bool includeDefinitions,
                      std::vector<korr::String>* failed = nullptr);

    // The files below a folder that a backup packs, in scan order.
    static std::vector<korr::String> backupFiles(const korr::String& folder);
    // "user_files\sub\a.txt" of "<root>/sub/a.txt".
    static korr::String backupEntryName(const korr::String& word, const korr::String& root,
                                        const korr::String& file);

private:
    void packTabButtons(const korr::String& path);

    IPackageHost* host_;
};

} // namespace txcore

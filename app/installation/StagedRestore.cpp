#include "app/installation/StagedRestore.h"

#include "app/installation/PackageEntryName.h"
#include "core/foundation/paths/NativePath.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace txcore {

using korr::String;
namespace fs = std::filesystem;
using Kind = RestoreFileOperations::Kind;

namespace {

class DiskFileOperations : public RestoreFileOperations
{
public:
    bool createFolders(const String& path) override
    {
        std::error_code ec;
        fs::create_directories(korr::native_path::toPath(path), ec);
        return !ec && kind(path) == Kind::Folder;
    }
    bool writeFile(const String& path, std::string_view bytes) override
    {
        // "x": a new file only, never one a link points at.
        std::FILE* file = std::fopen(korr::native_path::native(path).c_str(), "wbx");
        if (!file)
            return false;
        bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        ok = std::fclose(file) == 0 && ok;
        if (!ok)
            std::remove(korr::native_path::native(path).c_str());
        return ok;
    }
    bool rename(const String& from, const String& to) override
    {
        return std::rename(korr::native_path::native(from).c_str(),
                           korr::native_path::native(to).c_str()) == 0;
    }
    bool removeFolder(const String& path) override
    {
        std::error_code ec;
        return fs::remove(korr::native_path::toPath(path), ec) && !ec;
    }
    bool removeTree(const String& path) override
    {
        std::error_code ec;
        fs::remove_all(korr::native_path::toPath(path), ec);
        return !ec;
    }
    bool flush(const String& folder) override
    {
        // One flush of the file system instead of one per file.
        return korr::platform::flushFileSystem(korr::native_path::native(folder));
    }
    Kind kind(const String& path) override
    {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(korr::native_path::toPath(path), ec);
        switch (status.type()) {
        case fs::file_type::not_found:
            return Kind::None;
        case fs::file_type::regular:
            return Kind::File;
        case fs::file_type::directory:
            return Kind::Folder;
        case fs::file_type::symlink:
            return Kind::Link;
        default:
            return ec ? Kind::None : Kind::Other;
        }
    }
};

String joined(const String& folder, const String& name)
{
    return folder.EndsWith(L"/") ? folder + name : folder + L"/" + name;
}

String withoutTrailingSeparator(const String& path)
{
    String p = path;
    while (p.length() > 1 && p.EndsWith(L"/"))
        p = String(p.Left(p.length() - 1));
    return p;
}

// The first of "<root><suffix>", "<root><suffix> (2)", ... that is free.
String freeBeside(RestoreFileOperations& ops, const String& root, const wchar_t* suffix)
{
    String candidate = root + suffix;
    for (int n = 2; ops.kind(candidate) != Kind::None; ++n)
        candidate = root + suffix + L" (" + String::fromUtf8(std::to_string(n)) + L")";
    return candidate;
}

} // namespace

RestoreFileOperations& diskFileOperations()
{
    static DiskFileOperations operations;
    return operations;
}

void StagedRestore::add(const String& root, const String& name, Writer write)
{
    entries_.push_back({withoutTrailingSeparator(root), name, std::move(write)});
}

void StagedRestore::addBytes(const String& root, const String& name, std::string bytes)
{
    add(root, name, [bytes = std::move(bytes)](RestoreFileOperations& ops, const String& path) {
        return ops.writeFile(path, bytes);
    });
}

bool StagedRestore::fail(const String& reason)
{
    if (error_.empty())
        error_ = reason;
    return false;
}

bool StagedRestore::run()
{
    error_ = String();
    roots_.clear();
    staging_.clear();
    keeping_.clear();
    rootOf_.clear();
    moved_.clear();
    madeFolders_.clear();
    for (const Entry& entry : entries_) {
        if (!isSafePackageEntryName(entry.name) || entry.name.Contains(L"\\"))
            return fail(L"Not a plain relative name: " + entry.name);
        const auto found = std::find(roots_.begin(), roots_.end(), entry.root);
        rootOf_.push_back(static_cast<std::size_t>(found - roots_.begin()));
        if (found == roots_.end())
            roots_.push_back(entry.root);
    }
    for (const String& root : roots_) {
        if (!ops_.createFolders(root))
            return fail(L"Could not create " + root);
        staging_.push_back(freeBeside(ops_, root, L".staging"));
        keeping_.push_back(freeBeside(ops_, root, L".replaced"));
    }
    bool ok = stage();
    for (std::size_t i = 0; ok && i < roots_.size(); ++i)
        if (!ops_.flush(staging_[i]))
            ok = fail(L"Could not write " + staging_[i] + L" to the disk");
    ok = ok && moveIn();
    for (std::size_t i = 0; ok && i < roots_.size(); ++i)
        if (!ops_.flush(roots_[i]))
            ok = fail(L"Could not write " + roots_[i] + L" to the disk");
    if (!ok) {
        if (!rollBack())
            return false; // the keeping folders stay: they hold the user's files
    }
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        ops_.removeTree(staging_[i]);
        ops_.removeTree(keeping_[i]);
    }
    return ok;
}

bool StagedRestore::stage()
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const String staged = joined(staging_[rootOf_[i]], entry.name);
        const String folder = korr::parentPath(staged);
        if (!ops_.createFolders(folder))
            return fail(L"Could not create " + folder);
        if (!entry.write || !entry.write(ops_, staged))
            return fail(L"Could not write " + staged);
    }
    return true;
}

bool StagedRestore::prepareFolders(const String& root, const String& name)
{
    String folder = root;
    std::size_t start = 0;
    for (std::size_t slash = name.find(L'/'); slash != String::npos;
         start = slash + 1, slash = name.find(L'/', start)) {
        folder = joined(folder, String(name.Mid(start, slash - start)));
        switch (ops_.kind(folder)) {
        case Kind::Folder:
            continue;
        case Kind::None:
            if (!ops_.createFolders(folder))
                return fail(L"Could not create " + folder);
            madeFolders_.push_back(folder);
            continue;
        default:
            return fail(L"Not a folder: " + folder);
        }
    }
    return true;
}

bool StagedRestore::moveIn()
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const String& root = roots_[rootOf_[i]];
        Moved move{joined(staging_[rootOf_[i]], entry.name), joined(root, entry.name), String()};
        if (!prepareFolders(root, entry.name))
            return false;
        switch (ops_.kind(move.destination)) {
        case Kind::None:
            break;
        case Kind::File:
        case Kind::Link: {
            const String kept = joined(keeping_[rootOf_[i]], entry.name);
            if (!ops_.createFolders(korr::parentPath(kept)) || !ops_.rename(move.destination, kept))
                return fail(L"Could not keep " + move.destination);
            move.kept = kept;
            break;
        }
        default:
            return fail(L"Not a file: " + move.destination);
        }
        // Recorded before the rename: a failed rename leaves the kept file
        // to be put back.
        moved_.push_back(move);
        if (!ops_.rename(move.staged, move.destination)) {
            moved_.back().staged = String();
            return fail(L"Could not move in " + move.destination);
        }
    }
    return true;
}

bool StagedRestore::rollBack()
{
    bool whole = true;
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
        // Out with the new file (back into the staging folder, removed with
        // it), then back with the old one.
        if (!it->staged.empty() && !ops_.rename(it->destination, it->staged))
            whole = false;
        if (!it->kept.empty() && !ops_.rename(it->kept, it->destination)) {
            whole = false;
            fail(L"Could not put back " + it->destination + L" (kept in " + it->kept + L")");
        }
    }
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it)
        ops_.removeFolder(*it);
    if (!whole)
        for (const String& staging : staging_)
            ops_.removeTree(staging);
    return whole;
}

bool replaceWithExtracted(const String& destination,
                          const std::function<bool(const String& path)>& extract,
                          RestoreFileOperations& ops)
{
    const String temporary = destination + L".tmp";
    if (ops.kind(temporary) != Kind::None && !ops.removeTree(temporary))
        return false;
    if (!extract(temporary) || !ops.flush(korr::parentPath(temporary)) ||
        !ops.rename(temporary, destination)) {
        ops.removeTree(temporary);
        return false;
    }
    return true;
}

} // namespace txcore

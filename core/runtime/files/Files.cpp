/*
 * Answers questions about files and folders, finds the program's own folders, scans folders by
 * wildcard, and makes free names, copies, moves and deletions. Most operations report failure as
 * false and leave the reason in the platform's last error, so a caller has to read it before
 * making another call. The program's data paths are built by programFolder, and copies, moves and
 * renames run through shellFileOperation, which hands each item to shellItem. The application
 * folder is looked up once and kept behind a mutex.
 */
#include "core/runtime/files/Files.h"

#include "core/foundation/base/WildcardList.h"
#include "core/foundation/paths/NativePath.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/WinApiException.h"
#include "core/runtime/time/DateTime.h"
#include "platform/errors/WinError.h"
#include "platform/files/FileSystem.h"
#include "platform/folders/KnownFolders.h"
#include "platform/shell/Launch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace korr {

// This and appFolderName are the two levels that programFolder adds below a base folder; changing
// either one moves where existing data is looked for.
const wchar_t* const vendorFolderName = L"KORR";
const wchar_t* const appFolderName = L"TXv4";
const wchar_t* const appName = L"TXv4";
const wchar_t* const appVersion = L"4.0.0.0";
const wchar_t* const vendorName = L"KORR";
const wchar_t* const vendorDisplayName = L"KORR";

namespace fs = std::filesystem;
using native_path::fromPath;
using native_path::native;
using native_path::setLastErrorFrom;
using native_path::toPath;

namespace {

// The executable's folder, found at first use.
struct FolderState
{
    // Guards both fields below.
    std::mutex lock;
    String applicationFolder;
    // A flag of its own, because an empty folder text could also be the result of a lookup.
    bool applicationFolderSet = false;
};

FolderState& folderState()
{
    // Made at the first call, which the language keeps safe between threads, so it does not depend
    // on the order in which global objects are set up.
    static FolderState state;
    return state;
}

bool nameTaken(const String& p)
{
    std::error_code ec;
    // Looks at the entry itself and not at what a link leads to, so a link that leads nowhere
    // still takes its name.
    return fs::exists(fs::symlink_status(toPath(p), ec));
}

// Splits p into its base and all its extensions: log.tar.gz gives log and .tar.gz.
void splitExtensions(const String& p, String& base, String& extensions)
{
    base = p;
    extensions.clear();
    // Takes the last extension off and puts it in front of those already found, so base followed
    // by extensions is the whole of p after each round: .gz first, then .tar before it.
    for (String ext = fileExtension(base); !ext.empty(); ext = fileExtension(base)) {
        extensions = ext + extensions;
        base = base.mid(0, static_cast<std::ptrdiff_t>(base.length() - ext.length()));
    }
}

// The decimal digits that end `text` (at most 18 of them, so the value fits).
std::size_t trailingDigits(const String& text, std::size_t end, std::uint64_t& value)
{
    std::size_t start = end;
    while (start > 0 && text[start - 1] >= L'0' && text[start - 1] <= L'9')
        --start;
    // A longer run counts as no digits at all and leaves `value` as the caller set it. 18 digits
    // stay below 10^18, which 64 bits hold.
    if (end - start > 18)
        return 0;
    value = 0;
    for (std::size_t i = start; i < end; ++i)
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
    return end - start;
}

// Only kinds 1 and 4 can be replaced; an empty result means that no override applies.
String specialFolderOverride(int kind)
{
    return kind == 1   ? RoamingDataOverrideHook::get()
           : kind == 4 ? DocumentsOverrideHook::get()
                       : String();
}

void report(const ScanFolderOptions& o, const String& message)
{
    if (o.error)
        o.error(o.errorArgument, message);
}

bool stopped(const ScanFolderOptions& o)
{
    // Without a flag the scan cannot be stopped; with one, false asks it to stop.
    return o.keepGoing && !o.keepGoing->load();
}

// Lists the files and, when asked, the folders of `folder`, which ends with
// a separator, in name order (a link counts as what it leads to; one that
// leads nowhere is left out). False when the folder is missing or the scan
// was stopped.
bool listFolder(const ScanFolderOptions& o, const String& folder, std::vector<String>& files,
                std::vector<String>* folders)
{
    // What the listing tells of an entry: the file system names the type of
    // most entries with their names, and only links and entries of no named
    // type need a status of their own.
    enum class Kind
    {
        File,
        Folder,
        Unknown,
    };
    std::vector<std::pair<std::string, Kind>> names;
    std::error_code ec;
    fs::directory_iterator it(toPath(folder), ec);
    // Both the opening of the folder and each step forward report through `ec`, so either kind of
    // failure ends the loop and is sorted out below it.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (o.progress)
            o.progress(o.progressArgument);
        if (stopped(o))
            return false;
        // Stays Unknown for links and whenever the type cannot be read, which sends the entry to
        // the full status check in the second loop.
        Kind kind = Kind::Unknown;
        std::error_code typeError;
        if (!it->is_symlink(typeError) && !typeError) {
            const bool isFolder = it->is_directory(typeError);
            if (!typeError)
                kind = isFolder ? Kind::Folder : Kind::File;
        }
        // Kept as the file system's own bytes, so the order below is by byte value. Names are
        // unique within a folder, so the kind never decides it.
        names.emplace_back(it->path().filename().native(), kind);
    }
    // Only a missing folder ends the scan. After any other error, such as a folder that may not be
    // read, the message is reported and the names gathered so far are still used.
    if (ec) {
        const String search = folder + L"*";
        const int err = ec.value();
        std::uint32_t code = (err == ENOENT || err == ENOTDIR)
                                 ? std::uint32_t(platform::ERROR_PATH_NOT_FOUND)
                                 : platform::winErrorFromErrno(err);
        // Set before the report, so that the error callback can already read it.
        platform::setLastError(code);
        if (code == platform::ERROR_PATH_NOT_FOUND) {
            report(o, String(translate("Folder not found \"%1\".\n")).arg(search));
            return false;
        }
        report(o, String(translate("An error occurred whilst attempting to scan \"%1\".\n"
                                   "Win32 error (%2): %3"))
                      .arg(search)
                      .arg(code)
                      .arg(winErrorText(code)));
    }
    std::sort(names.begin(), names.end());
    // An entry's own status is a call to the file system of its own (slow on
    // a network folder), so a stop is heard here as in the listing.
    for (const auto& [name, kind] : names) {
        if (o.progress)
            o.progress(o.progressArgument);
        if (stopped(o))
            return false;
        String path = folder + pathFromNativeBytes(name);
        bool isFolder = kind == Kind::Folder;
        if (kind == Kind::Unknown) {
            platform::FileStatus st;
            if (!platform::fileStatus(native(path), st))
                continue;
            isFolder = st.isDirectory;
        }
        // Without a `folders` list, as in a scan that is not recursive, subfolders are dropped
        // here.
        if (!isFolder)
            files.push_back(std::move(path));
        else if (folders)
            folders->push_back(std::move(path));
    }
    return true;
}

// Identifies a folder whatever path leads to it. Both numbers are needed, since an index is unique
// only within its own device.
struct FolderId
{
    std::uint64_t device, index;
    bool operator==(const FolderId&) const = default;
};

// Works depth first: the matches of the subfolders reach `out` before the folder's own files.
// `ancestors` holds the chain from the starting folder down to this one, not every folder visited,
// so it cuts loops only: two links side by side to the same folder are both scanned when links are
// followed.
bool scanImpl(const ScanFolderOptions& o, String folder, const WildcardList& filter,
              std::vector<String>& out, std::vector<FolderId>& ancestors)
{
    folder.trimRight();
    // listFolder appends names directly to the folder: "/data/" and "a.txt" give "/data/a.txt".
    if (!folder.endsWith(String(L"/")))
        folder += L'/';
    std::vector<String> files;
    std::vector<String> subFolders;
    // False ends the whole scan and not just this folder, because each level passes it up.
    if (!listFolder(o, folder, files, o.recursive ? &subFolders : nullptr))
        return false;
    if (o.recursive) {
        platform::FileStatus self;
        // When the folder's status cannot be read nothing is pushed; `known` keeps the push and
        // the pop in step.
        bool known = platform::fileStatus(native(folder), self);
        if (known)
            ancestors.push_back({self.device, self.fileIndex});
        for (const String& sub : subFolders) {
            if (stopped(o))
                return false;
            std::error_code linkError;
            // An entry whose link status cannot be read is treated as a link and left out.
            if (!o.followFolderLinks &&
                (fs::is_symlink(fs::symlink_status(toPath(sub), linkError)) || linkError))
                continue;
            // A link back to a folder being scanned would never end.
            platform::FileStatus st;
            if (platform::fileStatus(native(sub), st) &&
                std::find(ancestors.begin(), ancestors.end(), FolderId{st.device, st.fileIndex}) !=
                    ancestors.end())
                continue;
            if (!scanImpl(o, sub, filter, out, ancestors))
                return false;
        }
        if (known)
            ancestors.pop_back();
    }
    // The filter sees the bare name, never the path. Matches are moved out of `files`, which is
    // not used again.
    for (String& path : files)
        if (filter.matches(fileName(path)))
            out.push_back(std::move(path));
    return true;
}

// Copies a folder whole into `to`, which it creates (and so owns): a
// failed copy takes its partial target away again. Links inside are copied
// as links: following them would copy what lies outside the folder, and a
// link back to the folder would never end.
bool copyFolderInto(const String& from, const String& to)
{
    std::error_code ec;
    // False without an error means that the folder was already there. It is refused as well,
    // because the clean-up below may delete only what this call created.
    if (!fs::create_directory(toPath(to), ec)) {
        if (!ec)
            platform::setLastError(platform::ERROR_ALREADY_EXISTS);
        else
            setLastErrorFrom(ec);
        return false;
    }
    // A link given to copy stands for the folder it leads to.
    fs::path source = toPath(from);
    // Otherwise copy_symlinks would apply to the source itself and reproduce the link in place of
    // the folder's contents.
    if (fs::is_symlink(fs::symlink_status(source, ec)))
        source = fs::canonical(source, ec);
    if (!ec)
        fs::copy(source, toPath(to), fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 ec);
    if (ec) {
        // The reason is recorded before the clean-up, whose own outcome is dropped.
        setLastErrorFrom(ec);
        std::error_code ignored;
        fs::remove_all(toPath(to), ignored);
        return false;
    }
    return true;
}

// One item of a shell operation: `to` is the full target path. An entry at
// `to` is never replaced, and a moved source goes only once its copy is
// complete.
bool shellItem(int op, const String& from, const String& to)
{
    if (nameTaken(to)) {
        platform::setLastError(platform::ERROR_ALREADY_EXISTS);
        return false;
    }
    std::error_code ec;
    if (op == shellCopy) {
        if (isDirectory(from))
            return copyFolderInto(from, to);
        // With no options an existing target file is an error and is not overwritten, which still
        // holds if one appears after the check above.
        fs::copy(toPath(from), toPath(to), fs::copy_options::none, ec);
        if (ec)
            setLastErrorFrom(ec);
        return !ec;
    }
    // A plain rename is tried first. Only the answer that the target lies on another file system
    // leads on to the copying below; any other failure is final.
    if (platform::moveNoReplace(native(from), native(to)))
        return true;
    if (platform::lastError() != platform::ERROR_NOT_SAME_DEVICE)
        return false;
    if (fs::is_symlink(fs::symlink_status(toPath(from), ec))) {
        // A link across file systems: made again there, pointing where it did.
        fs::copy_symlink(toPath(from), toPath(to), ec);
        // When the old link cannot be removed the new one is taken back, so a failed move does not
        // leave the item in both places.
        if (!ec && !fs::remove(toPath(from), ec)) {
            std::error_code ignored;
            fs::remove(toPath(to), ignored);
        }
        if (ec)
            setLastErrorFrom(ec);
        return !ec;
    }
    if (!isDirectory(from))
        return false;
    // A folder across file systems: copied whole, and on disk, before the
    // original goes.
    if (!copyFolderInto(from, to))
        return false;
    // The original may go only when the copy has reached the disk, or a power cut could lose both.
    if (!platform::flushFileSystem(native(to))) {
        // Kept aside because removing the copy may change the last error, and the caller should
        // see why the flush failed.
        const std::uint32_t error = platform::lastError();
        fs::remove_all(toPath(to), ec);
        platform::setLastError(error);
        return false;
    }
    // If this fails the complete copy stays at `to`, since part of the original may already be
    // gone.
    fs::remove_all(toPath(from), ec);
    if (ec)
        setLastErrorFrom(ec);
    return !ec;
}

} // namespace

// ---- Path parts and tests ----------------------------------------------------

String shortFolderPath(const String& p, int kind)
{
    // Cuts p so that it begins with the folder's own name: for /home/u/Documents, the path
    // /home/u/Documents/a.txt becomes Documents/a.txt. A path elsewhere comes back unchanged.
    String folder = specialFolder(kind);
    // The length test keeps a lone "/" from being emptied.
    while (folder.length() > 1 && folder.EndsWith(L"/"))
        folder.RemoveLast();
    if (folder.empty() || !p.lower().startsWith(folder.lower()))
        return p;
    String parent = parentPath(folder);
    // The parent's length plus its separator, unless it ends with one: "/home/u" cuts 8
    // characters, while the root "/" cuts 1.
    std::size_t cut = parent.length() + (parent.EndsWith(L"/") ? 0 : 1);
    return p.mid(std::min(cut, p.length()));
}

String shortDocumentsPath(const String& p)
{
    // A path that the inner call shortens has lost its leading folders, so the outer call normally
    // returns it as it is.
    return shortFolderPath(shortFolderPath(p, 4), 5);
}

// ---- File system queries -----------------------------------------------------

std::uint64_t fileAge(const String& p)
{
    std::uint64_t now = fileTimeNow();
    std::uint64_t written = fileLastWriteTime(p);
    // A write time ahead of the clock gives 0; the unsigned subtraction would wrap to an enormous
    // age.
    return now > written ? now - written : 0;
}

std::uint64_t fileAgeDays(const String& p)
{
    // File times count units of 100 ns, 36000000000 to the hour. Only whole days count: 47 hours
    // give 1.
    return fileAge(p) / 36000000000ULL / 24;
}

unsigned driveType(const String& p)
{
    if (rootPath(p).empty())
        return driveUnknown;
    return platform::driveType(native(fullPathName(p)));
}

unsigned pathDriveType(const String& p)
{
    // Made absolute first, because driveType answers driveUnknown for a path without a root.
    return driveType(fullPathName(p));
}

bool isLocalDiskPath(const String& p)
{
    unsigned type = pathDriveType(p);
    // An unknown type counts as not local, as does any type other than these three.
    return type == driveRemovable || type == driveFixed || type == driveRamDisk;
}

std::optional<std::string> readFileUpTo(const String& p, std::size_t limit)
{
    if (p.empty())
        return std::nullopt;
    const std::filesystem::path file(p.toUtf8());
    std::error_code error;
    // Turns away folders, pipes and devices before they are opened; opening a pipe could wait
    // without end.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte more than the limit tells a file that is too large.
    std::string bytes(limit + 1, '\0');
    // Reaching the end of the file early is the normal case, so the count decides and not the
    // stream's state. With a limit of 100, a file of 100 bytes is returned and one of 101 is
    // refused; an empty file gives an empty string, not nullopt.
    in.read(bytes.data(), std::streamsize(bytes.size()));
    const auto got = std::size_t(in.gcount());
    if (got > limit)
        return std::nullopt;
    bytes.resize(got);
    return bytes;
}

bool filesEqual(const String& a, const String& b)
{
    std::ifstream fa(toPath(a), std::ios::binary), fb(toPath(b), std::ios::binary);
    // Files of different sizes are settled here without reading their contents.
    if (!fa || !fb || fileSize(a) != fileSize(b))
        return false;
    char ba[512], bb[512];
    for (;;) {
        fa.read(ba, sizeof ba);
        fb.read(bb, sizeof bb);
        std::streamsize na = fa.gcount(), nb = fb.gcount();
        if (na != nb || std::memcmp(ba, bb, static_cast<std::size_t>(na)) != 0)
            return false;
        // A short read is the end of both files, as the counts are equal by now. A file of 1000
        // bytes takes reads of 512 and 488; one of 1024 needs a third read that yields nothing.
        if (na < static_cast<std::streamsize>(sizeof ba))
            return true;
    }
}

bool diskSpace(const String& folder, DiskSpace& out)
{
    std::error_code ec;
    fs::space_info info = fs::space(toPath(folder), ec);
    if (ec) {
        setLastErrorFrom(ec);
        return false;
    }
    // What the caller may use can be less than the total free space, since file systems may hold
    // some back. On failure `out` is left untouched.
    out.freeToCaller = info.available;
    out.total = info.capacity;
    out.totalFree = info.free;
    return true;
}

String diskSpaceText(const String& folder)
{
    DiskSpace space;
    if (diskSpace(folder, space))
        return String(translate("%1 of %2"))
            .arg(sizeText(space.freeToCaller))
            .arg(sizeText(space.total));
    String message = winErrorText(platform::lastError());
    // System messages may span lines; this text has to fit on one.
    message.Replace(L"\n", L" ");
    message.Replace(L"\r", L" ");
    return String(translate("Error, ")) + message;
}

String sizeText(std::uint64_t bytes)
{
    double mb = static_cast<double>(bytes) / 1048576.0;
    // An MB is 1048576 bytes and a GB is 1000 of those: 2147483648 bytes are 2048 MB and show as
    // 2.05 GB.
    if (mb < 1000)
        return String(translate("%1 MB")).arg(mb, 'f', 2);
    return String(translate("%1 GB")).arg(mb / 1000, 'f', 2);
}

// ---- Folders -----------------------------------------------------------------

String specialFolder(int kind)
{
    if (kind < 0 || kind > 8)
        throw Exception(String(translate("GetCSIDL(): Invalid path constant %1")).arg(kind));
    return pathFromNativeBytes(platform::specialFolderPath(kind));
}

String programFolder(int kind, bool create)
{
    // An invalid kind throws here, before any override is looked at.
    String folder = specialFolder(kind);
    String over = specialFolderOverride(kind);
    if (!over.empty()) {
        // An override folder is created even when `create` is false; that argument governs only
        // the two levels added below.
        createDirectories(over);
        folder = over;
    }
    // When the system names no such folder, the data goes beside the executable.
    if (folder.empty())
        folder = applicationFolder();
    // A base of /home/u/.config gives /home/u/.config/KORR/TXv4.
    folder = combinePath(combinePath(folder, vendorFolderName), appFolderName);
    if (create)
        createDirectories(folder);
    return folder;
}

String specialFolderPath(int kind, bool create)
{
    return programFolder(kind, create);
}

String userDataFolder()
{
    return programFolder(1, true);
}

String documentsFolder()
{
    // Not created here, unlike the user and common data folders, so it may not exist yet.
    return programFolder(4, false);
}

String commonDataFolder()
{
    return programFolder(3, true);
}

namespace {
String belowProgramFolder(int kind, const String& relative, bool create)
{
    // Asked for without creating, since createDirectories below makes the missing levels together
    // with the relative part.
    String path = combinePath(programFolder(kind, false), relative);
    if (create)
        createDirectories(path);
    return path;
}
} // namespace

String userDataPath(const String& relative, bool create)
{
    return belowProgramFolder(1, relative, create);
}

String programDataPath(const String& relative, bool create)
{
    // Kind 4, so this path lies below documentsFolder().
    return belowProgramFolder(4, relative, create);
}

String commonDataPath(const String& relative, bool create)
{
    return belowProgramFolder(3, relative, create);
}

String executablePath()
{
    return pathFromNativeBytes(platform::executablePath());
}

String applicationFolder()
{
    // Asked on every call and never stored, so a replacement set or cleared later takes effect at
    // once.
    if (const String& replaced = ApplicationFolderHook::get(); !replaced.empty())
        return replaced;
    FolderState& state = folderState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.applicationFolderSet) {
        std::string exe = platform::executablePath();
        // Without an executable path the current folder is taken. The choice is then kept, even if
        // the process changes its current folder afterwards.
        state.applicationFolder = exe.empty() ? pathFromNativeBytes(platform::currentFolder())
                                              : fromPath(fs::path(exe).parent_path());
        state.applicationFolderSet = true;
    }
    return state.applicationFolder;
}

String programFilesX86Folder()
{
    return pathFromNativeBytes(platform::specialFolderPath(8));
}

// ---- Folder scan -------------------------------------------------------------

bool scanFolder(const ScanFolderOptions& options, const String& filter, std::vector<String>& out)
{
    // Parsed once for all levels. Matches are added to `out` without clearing it, and after a
    // stopped scan it may hold those found so far.
    WildcardList patterns(filter);
    std::vector<FolderId> ancestors;
    return scanImpl(options, options.folder, patterns, out, ancestors);
}

// ---- Temporary and unique names, copying, moving, deleting, the desktop ------

String uniqueNumberedName(const String& p)
{
    String base, extensions;
    splitExtensions(p, base, extensions);
    std::uint64_t n = 0;
    // A number at the end of the base is counted on from: log007.txt tries log008.txt first.
    // Without one, log.txt starts at log000.txt.
    if (std::size_t digits = trailingDigits(base, base.length(), n)) {
        ++n;
        base = base.mid(0, static_cast<std::ptrdiff_t>(base.length() - digits));
    }
    for (;; ++n) {
        String candidate =
            base + FormatArgs::unsignedText(n, n < 100 ? 3 : 0, 10, '0') + extensions;
        // The name is free only at this moment and nothing reserves it, so the caller must still
        // expect it to be taken.
        if (!nameTaken(candidate))
            return candidate;
    }
}

String freePathIn(const String& folder, const String& name)
{
    const String target = combinePath(folder, name);
    return pathExists(target) ? uniqueCopyName(target) : target;
}

String uniqueCopyName(const String& p)
{
    String base, extensions;
    splitExtensions(p, base, extensions);
    std::uint64_t n = 1;
    // Continues an existing copy number and does not add a second one: "a (2).txt" has the base "a
    // (2)", gives n = 3, is cut back to "a" and yields "a (3).txt". Brackets without a number
    // stay, so "a (x)" becomes "a (x) (1)".
    if (base.EndsWith(L")")) {
        std::uint64_t value = 0;
        std::size_t close = base.length() - 1;
        std::size_t digits = trailingDigits(base, close, value);
        // The middle test makes sure that a character precedes the digits before it is looked at:
        // "5)" has none.
        if (digits > 0 && close - digits > 0 && base[close - digits - 1] == L'(') {
            n = value + 1;
            std::size_t cut = close - digits - 1;
            // Drops the spaces before the bracket, as the new suffix brings its own.
            while (cut > 0 && base[cut - 1] == L' ')
                --cut;
            base = base.mid(0, static_cast<std::ptrdiff_t>(cut));
        }
    }
    for (;; ++n) {
        String candidate = base + " (" + FormatArgs::unsignedText(n, 0, 10, ' ') + ")" + extensions;
        if (!nameTaken(candidate))
            return candidate;
    }
}

bool moveToRecycleBin(const String& p)
{
    return platform::moveToTrash(native(fullPathName(p)));
}

bool shellFileOperation(int op, const std::vector<String>& from, const std::vector<String>& to)
{
    if (from.empty())
        return true;
    if (op == shellDelete) {
        // Stops at the first failure; items already in the trash stay there.
        for (const String& p : from)
            if (!moveToRecycleBin(p))
                return false;
        return true;
    }
    // Several targets (and every rename) pair up with the sources; one target
    // of a copy or move is the folder that receives them all.
    const bool paired = to.size() > 1 || op == shellRename;
    // Lists that do not match are refused before any item is touched.
    if (to.empty() || (paired && to.size() != from.size())) {
        platform::setLastError(platform::ERROR_INVALID_PARAMETER);
        return false;
    }
    // The receiving folder is made when missing; paired targets are full paths and skip this.
    if (!paired && !isDirectory(to[0]) && !createDirectories(to[0]))
        return false;
    for (std::size_t i = 0; i < from.size(); ++i) {
        // A single target keeps the source's own name: /a/x.txt into /b becomes /b/x.txt.
        String target = paired ? to[i] : combinePath(to[0], fileName(from[i]));
        // A rename is a move to a full path. The first failure ends the loop, and the items before
        // it keep their new places.
        if (!shellItem(op == shellRename ? shellMove : op, from[i], target))
            return false;
    }
    return true;
}

bool shellCopyFiles(const std::vector<String>& from, const String& toFolder)
{
    return shellFileOperation(shellCopy, from, {toFolder});
}

bool shellMoveFiles(const std::vector<String>& from, const String& toFolder)
{
    return shellFileOperation(shellMove, from, {toFolder});
}

std::uint32_t moveFiles(const std::vector<String>& files, const std::vector<String>& destinations)
{
    // Cleared so that the code read after a failure cannot be left over from an earlier call.
    platform::setLastError(platform::ERROR_SUCCESS);
    if (shellFileOperation(shellMove, files, destinations))
        return 0;
    const std::uint32_t code = platform::lastError();
    // 0 means success to the caller, so a failure that left no code is given a general one.
    return code != 0 ? code : platform::ERROR_GEN_FAILURE;
}

String explainFolderNotWritable(const String& folder)
{
    if (!nameTaken(folder))
        return translate("The specified folder does not exist.");
    FileInfo info;
    // The permission text at the end is reached by elimination: it is also the answer when the
    // attributes cannot be read.
    if (getFileInfo(folder, info)) {
        if (info.attributes & fileAttributeReadOnly)
            return translate("The specified folder is read only.");
        if (info.attributes & fileAttributeSystem)
            return translate("The specified folder is a system folder.");
    }
    return translate("You do not have permission to write to the specified folder.");
}

String explainFileNotWritable(const String& p)
{
    // The file's own flag comes first; otherwise the reason is sought in the folder that holds it.
    if (isReadOnlyFile(p))
        return translate("File is read only.");
    return explainFolderNotWritable(parentPath(p));
}

bool openInShell(const String& p)
{
    return platform::launchDetached(platform::desktopOpenArguments(native(p)));
}

bool exploreFolder(const String& p)
{
    return platform::launchDetached(platform::desktopOpenArguments(native(p)));
}

bool showInExplorer(const String& p)
{
    // The desktop opener cannot select an item: it opens the folder that holds it.
    return platform::launchDetached(
        platform::desktopOpenArguments(native(parentPath(absolutePath(p)))));
}

bool showProperties(const String& p)
{
    return platform::launchDetached(platform::desktopPropertiesArguments(native(absolutePath(p))));
}

String pluralOf(const String& word)
{
    // Decided by the last letter alone: "box" gives "boxes", "copy" gives "copies" and "file"
    // gives "files".
    if (word.EndsWith(L"s") || word.EndsWith(L"x"))
        return word + "es";
    if (word.EndsWith(L"y"))
        return word.mid(0, static_cast<std::ptrdiff_t>(word.length() - 1)) + "ies";
    return word + "s";
}

} // namespace korr

#pragma once
// The special folders and the program's folders below them, folder scans,
// unique names, file ages, drive types, disk space, shell operations and
// opening files with the desktop; with the paths and file operations of
// core/foundation/paths/Paths.h, which it includes.
//
// Paths are korr::Strings with '/' separators; the path arithmetic follows
// std::filesystem on POSIX. Functions that answer a question give false, 0 or
// an empty String on any file-system error (the last error of platform/errors
// tells which); the few that raise say so.
#include "core/foundation/paths/Paths.h"
#include "platform/hooks/GlobalHook.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korr {

// The maker and product folders below every special folder.
extern const wchar_t* const vendorFolderName; // "KORR"
extern const wchar_t* const appFolderName;    // "TXv4"
// The program's name.
extern const wchar_t* const appName; // "TXv4"
// The program's version: major, minor, patch and build, separated by points.
extern const wchar_t* const appVersion; // "4.0.0.0"
// The maker's name: the neutral user of help-generation mode, saved files.
extern const wchar_t* const vendorName; // "KORR"
// The maker's name as the start page and other displays show it.
extern const wchar_t* const vendorDisplayName; // "KORR"

// Drive types of driveType and pathDriveType.
enum : unsigned
{
    driveUnknown = 0,
    driveNoRootDir = 1,
    driveRemovable = 2,
    driveFixed = 3,
    driveRemote = 4,
    driveCdRom = 5,
    driveRamDisk = 6,
};

struct DiskSpace
{
    std::uint64_t freeToCaller = 0;
    std::uint64_t total = 0;
    std::uint64_t totalFree = 0;
};

// ---- Path parts and tests (text only unless a query is named) --------------

// p with the text up to the special folder's own name removed when p lies in
// the special folder of kind ("Documents/x.cal").
String shortFolderPath(const String& p, int kind);
String shortDocumentsPath(const String& p);

// ---- File system queries ---------------------------------------------------

// Now minus the last-write time in 100 ns units (0 for newer files); in days.
std::uint64_t fileAge(const String& p);
std::uint64_t fileAgeDays(const String& p);
// The kind of file system that holds p; driveUnknown when p has no root.
unsigned driveType(const String& p);
// The same for p made absolute first.
unsigned pathDriveType(const String& p);
// On a removable, fixed or RAM disk (not a network share or an optical disc).
bool isLocalDiskPath(const String& p);
bool filesEqual(const String& a, const String& b);
// The bytes of a regular file of at most `limit` bytes; none for an empty
// path, a path that is no regular file, a file that does not open or one
// larger than the limit (read no further than one byte past it).
std::optional<std::string> readFileUpTo(const String& p, std::size_t limit);
bool diskSpace(const String& folder, DiskSpace& out);
// "12.50 GB of 250.00 GB", or "Error, " and the system's message.
String diskSpaceText(const String& folder);
// "10.00 MB", "1.02 GB".
String sizeText(std::uint64_t bytes);

// ---- Folders ---------------------------------------------------------------


// The folder of a kind (0..8, see platform/folders); empty when the system has
// none. Any other kind raises korr::Exception "GetCSIDL(): Invalid path constant %1".
String specialFolder(int kind);

// The special folder of `kind` (or the override of kinds 1 and 4, or the
// application folder when it is empty) joined with "KORR/TXv4"; created with
// its parents when `create` is set.
String programFolder(int kind, bool create);
String specialFolderPath(int kind, bool create = true);
String userDataFolder();   // kind 1, created
String documentsFolder();  // kind 4
String commonDataFolder(); // kind 3, created
// A relative path below those folders; created when asked.
String userDataPath(const String& relative, bool create = true);
String programDataPath(const String& relative, bool create = true); // documents
String commonDataPath(const String& relative, bool create = true);

// Overrides of the roaming-data (kind 1) and documents (kind 4) folders, for
// tests and fuzz targets that keep the user's own folders out of reach; an
// empty folder is no override. Each is set for the life of its guard, which
// puts the one before back:
//   const korr::RoamingDataOverrideScope roaming(folder);
// Read by every call above on any thread: a guard ends only when no other
// thread may still ask for these folders.
struct RoamingDataOverrideTag;
using RoamingDataOverrideHook = GlobalHook<RoamingDataOverrideTag, String>;
using RoamingDataOverrideScope = RoamingDataOverrideHook::Scope;
struct DocumentsOverrideTag;
using DocumentsOverrideHook = GlobalHook<DocumentsOverrideTag, String>;
using DocumentsOverrideScope = DocumentsOverrideHook::Scope;

// The folder of the running executable, fixed at first use; a guard of
// ApplicationFolderHook puts another in its place for its life (empty: the
// executable's folder again).
String applicationFolder();
struct ApplicationFolderTag;
using ApplicationFolderHook = GlobalHook<ApplicationFolderTag, String>;
using ApplicationFolderScope = ApplicationFolderHook::Scope;
String executablePath();
String programFilesX86Folder();

// ---- Folder scan -----------------------------------------------------------

struct ScanFolderOptions
{
    String folder;
    bool recursive = false;
    // Whether the recursion enters sub-folders that are symbolic links (files
    // that are links are listed either way). A scan of folders someone else
    // fills turns it off, so that a link cannot lead it out of them.
    bool followFolderLinks = true;
    // Cleared by the caller (from any thread) to stop the scan; null never stops.
    const std::atomic<bool>* keepGoing = nullptr;
    void (*progress)(void* argument) = nullptr;
    void* progressArgument = nullptr;
    void (*error)(void* argument, const String& message) = nullptr;
    void* errorArgument = nullptr;
};

// Appends the full paths of the folder's files whose names match the filter
// (';'-separated wildcard patterns, '*' and '?', case-insensitive), with those
// of its sub-folders first when recursive. False when the folder is missing or
// the scan was stopped.
bool scanFolder(const ScanFolderOptions& options, const String& filter, std::vector<String>& out);

// ---- Temporary and unique names, copying, moving, deleting, the desktop ----


// The first free "log000.qlo", "log001.qlo"... (continuing after a number the
// name already ends with).
String uniqueNumberedName(const String& p);
// The first free "x (1).cal", "x (2).cal"...
String uniqueCopyName(const String& p);
// The entry `name` in the folder when it is free, else its uniqueCopyName.
String freePathIn(const String& folder, const String& name);

bool moveToRecycleBin(const String& p);

enum ShellOperation
{
    shellCopy = 0,
    shellDelete = 1,
    shellMove = 2,
    shellRename = 3
};
// Copies, moves or renames each path of `from` to the one target folder in
// `to` (or to the path of the same position when `to` holds several), or
// deletes each into the trash. Existing targets are never replaced. True when
// every item succeeded; an empty `from` succeeds at once.
bool shellFileOperation(int op, const std::vector<String>& from, const std::vector<String>& to);
bool shellCopyFiles(const std::vector<String>& from, const String& toFolder);
bool shellMoveFiles(const std::vector<String>& from, const String& toFolder);
// Moves the files into the one destination folder, or each to the path of the
// same position when several destinations are given, through
// shellFileOperation (no entry replaced, a source removed only after its
// copy). 0 on success, else the system error code of the first failure; the
// items before it stay moved.
std::uint32_t moveFiles(const std::vector<String>& files, const std::vector<String>& destinations);

// Why a write into the folder (or the file) failed, for the user.
String explainFolderNotWritable(const String& folder);
String explainFileNotWritable(const String& p);

// Open with the desktop's default program, open the folder, or open the
// folder that holds p; true when the launcher started.
bool openInShell(const String& p);
bool exploreFolder(const String& p);
bool showInExplorer(const String& p);
// Asks the desktop's file manager to show the properties of a file or folder.
bool showProperties(const String& p);

// "entries", "boxes", "maps".
String pluralOf(const String& word);

} // namespace korr

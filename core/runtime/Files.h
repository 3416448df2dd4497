#pragma once
// Paths, the special folders and the program's own folders below them.
#include "core/foundation/String.h"

namespace korr {

// The maker and product folders below every special folder.
extern const wchar_t* const vendorFolderName; // "KORR"
extern const wchar_t* const appFolderName;    // "TXv4"

// a and b joined with one separator.
String combinePath(const String& a, const String& b);

// Creates p and every missing parent; false (never an exception) on failure.
bool createDirectories(const String& p);

// The folder of a kind (0..8, see platform/folders); empty when the system has
// none. Any other kind raises korr::Exception "GetCSIDL(): Invalid path constant %1".
String specialFolder(int kind);

// The special folder of `kind` (or the override of kinds 1 and 4, or the
// application folder when it is empty) joined with "KORR/TXv4"; created with
// its parents when `create` is set.
String programFolder(int kind, bool create);
String specialFolderPath(int kind, bool create = true);

// Overrides of the roaming-data and documents folders (help generation).
void setRoamingDataOverride(const String& folder);
void setDocumentsOverride(const String& folder);

// The folder of the running executable, fixed at first use; replaceable.
String applicationFolder();
void setApplicationFolder(const String& folder);
String executablePath();

} // namespace korr

#pragma once
// Where colour schemes live and how a typed name becomes a scheme file. A
// scheme is a ".qcm" file (UserSettings::saveColourScheme writes one) in one
// of two folders named "colour_schemes": the pre-installed schemes in the
// installation's data folder (UserSettings::machineFolder), read-only on
// Linux and never created by the program, and the user's own schemes in the
// user's program folder, created when first asked for.
//
// Main thread only, as the store.
#include "core/foundation/base/String.h"

namespace korr {

// The pre-installed schemes' folder; it may not exist (no scheme listed).
String preinstalledColourSchemeFolder();
// The user's schemes' folder, created when missing.
String userColourSchemeFolder();

// The scheme file of a name typed by the user: `folder` joined with the name
// and ".qcm". The name must be one file name: a name that is empty, "." or
// "..", or holds "/" or a NUL character, raises korr::Exception whose text
// gives the reason, and no path is made.
String colourSchemePath(const String& folder, const String& name);

// The name a scheme is listed by: its file name without the last four
// characters (the extension ".qcm").
String colourSchemeDisplayName(const String& path);

} // namespace korr

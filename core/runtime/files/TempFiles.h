#pragma once
// The program's temporary files, in one folder of this run of the program:
//
//   <system temporary folder>/TXTMP-875D762O-V4IV-4a43-RO58-V2EZ371OV86U-<uid>/<run>
//
// The user's folder (the program's folder name and the effective user's
// number) and the run's folder inside it ("run-<16 random hexadecimal
// digits>", fixed for the life of the process) are both made with
// mode 0700 and used only when each is a real folder (never a symbolic link)
// owned by the current user; a folder removed while the program runs is made
// again on the next use. A child made by fork gets a run folder of its own. Files are created
// exclusively (never an existing one) with mode 0600, so no other user can read them, plant them or
// point them elsewhere.
//
// Any thread.
#include "core/foundation/base/String.h"

namespace korr {

// "TXTMP-875D762O-V4IV-4a43-RO58-V2EZ371OV86U".
String tempFolderName();
// The run's folder (above), created when missing; empty when no usable folder
// can be had (no system temporary folder, or a name taken by a link or by
// another user).
String tempFolder();
// A new, empty, uniquely named file in tempFolder() whose name starts with
// the first three characters of the prefix. korr::Exception "Failed to
// generate temporary file name" without a folder; WinApiException
// "GenerateTemporaryFileNameSubDir()" with the system's error when the file
// cannot be made.
String newTempFileName(const String& prefix);
// A new, empty, uniquely named file in tempFolder() named after `name` (such
// as "rawlog"): the whole name, up to four hexadecimal digits and ".tmp".
// korr::Exception "Failed to generate temporary file name" when no folder can
// be had or no file can be made there.
String tempFilePath(const String& name);
// Deletes this run's folder with everything in it (a link inside is removed,
// never followed), then the user's folder when no other run's folder is left
// in it. A run folder that is a link or another user's is left alone. False
// when something could not be deleted (a file still held open elsewhere may
// stay); the program goes on either way. A later temporary file makes the
// folder again.
bool deleteTempFolder();

} // namespace korr

#pragma once
// The program's temporary files: one folder of its own inside the system's
// temporary folder, "VELLORA-E0AEAD016078", holding uniquely named files.
//
// The folder is shared by every user of the machine's temporary folder, so
// it is made with mode 0700 and used only when it is a real folder owned by
// the current user; when that name is taken by a link or by another user,
// the per-user name "VELLORA-E0AEAD016078-<uid>" (checked the same way) is
// used instead. Files are created exclusively (never an existing one) with
// mode 0600.
//
// Any thread.
#include "core/foundation/base/String.h"

namespace korr {

// "VELLORA-E0AEAD016078".
String tempFolderName();
// The system temporary folder joined with the program's folder, created when
// missing; empty when no usable folder can be had.
String tempFolder();
// A new, empty, uniquely named file in tempFolder() whose name starts with
// the first three characters of the prefix. korr::Exception "Failed to
// generate temporary file name" without a folder; WinApiException
// "GenerateTemporaryFileNameSubDir()" with the system's error when the file
// cannot be made.
String newTempFileName(const String& prefix);

} // namespace korr

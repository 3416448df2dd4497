#pragma once
// Opening a file in the external code editor at a given line and column.
#include "core/foundation/base/String.h"

namespace korr {

// The editor's program: the "code" command found on PATH (where the editor's
// installation puts it); empty when there is none.
String codeEditorPath();

// Starts the editor on `file`, at `line` (when not negative) and `column`
// (when both are not negative), as "<editor> -g <file>[:line[:column]]" with
// the file passed as one argument (a name that starts with '-' as "./name").
// False when there is no editor; a failure
// to start it raises korr::WinApiException.
bool openInCodeEditor(const String& file, int line, int column);

} // namespace korr

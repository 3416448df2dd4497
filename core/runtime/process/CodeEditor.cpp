#include "core/runtime/process/CodeEditor.h"

#include "core/runtime/files/Files.h"
#include "core/runtime/process/StartDetached.h"
#include "platform/shell/ProgramPath.h"

namespace korr {

String codeEditorPath()
{
    return String::fromUtf8(platform::findOnPath("code")).trimmed();
}

bool openInCodeEditor(const String& file, int line, int column)
{
    const String editor = codeEditorPath();
    if (editor.empty() || !pathExists(editor))
        return false;
    // A name that starts like an option is given as a path, so the editor
    // reads it as the file and not as a switch.
    const String name = file.startsWith(String("-")) ? String("./") + file : file;
    String target;
    if (line < 0)
        target = name;
    else if (column < 0)
        target = String("%0:%1").arg(name).arg(line);
    else
        target = String("%0:%1:%2").arg(name).arg(line).arg(column);
    startDetached({editor, String("-g"), target});
    return true;
}

} // namespace korr

#pragma once
// korr::gui::wx::ParserMessagesDialog: the errors and warnings of a
// description-file parse in a resizable dialog: a grid of the messages
// (severity image and "<code name>: <text>", file name, line). Activating a
// message whose file exists first offers its place to the external code
// editor (openInCodeEditor: the program gets the path as one argument of an
// argument vector, never a command line, so quotes or spaces in a path are
// only a name); when no editor starts, the file's viewer
// (ParserScriptDialog) opens at the line and column, under the
// application's top window. A message of a missing file or a row outside
// the list opens nothing.
//
// The dialog keeps its geometry and the grid's column widths in the user
// settings under "ParserMessagesDialog/geometry" and "ParserMessagesDialog/
// grid", read after it is built and written when it goes. Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/widgets/Dialog.h"
#include "gui/windows/ParserMessageModel.h"

#include <functional>

namespace korr::gui::wx {

class ParserScriptDialog;

class ParserMessagesDialog : public Dialog
{
public:
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;
    static constexpr const char* kGeometryKey = "ParserMessagesDialog/geometry";
    static constexpr const char* kGridKey = "ParserMessagesDialog/grid";
    static constexpr int kLineColumn = 2;

    // Starts an external editor at the file's line and column; true when
    // it did.
    // Replaces the external editor's start while a guard of the hook holds
    // one (tests); empty: openInCodeEditor. A launcher that throws counts as
    // not started.
    struct EditorLauncherTag;
    using EditorLauncherHook =
        korr::GlobalHook<EditorLauncherTag, bool(const String& path, int line, int column)>;
    using EditorLauncher = EditorLauncherHook::Value;

    // An empty title gives the translated "Errors/Warnings".
    ParserMessagesDialog(wxWindow* parent, const String& title, RCPtr<ParserMessageModel> messages);
    ~ParserMessagesDialog() override;

    // The message list changed: shown again, the Line column 80 (scaled)
    // wide.
    void showMessages();
    // Opens the message at the row in the external editor or the viewer.
    void openMessage(int row);
    // The live viewer of the file, shown and raised; made when there is none.
    static ParserScriptDialog* openScript(wxWindow* parent, const String& path);

    ParserMessageModel* messages() const { return messages_.get(); }
    GenericModelEditor& messagesEditor() { return editor_; }

private:
    // The Line column 80 (scaled) wide.
    void fitLineColumn();

    RCPtr<ParserMessageModel> messages_;
    GenericModelEditor editor_;
};

} // namespace korr::gui::wx

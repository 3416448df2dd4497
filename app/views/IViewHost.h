#pragma once
// What the views need of the main frame: the workspace's layout-modified
// flag, the session and its change signal, the current work page and the
// lock of the document panel that holds the pages, the command table (by
// typed id, or by help id where the text comes from outside) and its ids,
// the user wizards' names and the properties panel. The product name and
// the icon dialog come through the tab dialogs' host
// (app/docking/ITabDialogHost.h), which the main frame implements as well.
//
// The main frame implements it and hands it to what it makes in the view
// services (ViewServices.h); a view reaches it through the work page or
// window that holds it, a tabs view and a work page keep it from their
// making. Tests hand in a fake. Without a host every view operation that
// needs it quietly does nothing (a view made outside every holder of the
// services follows no session changes). Main thread only.
#include "app/views/CommandId.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class wxWindow;

namespace korr {
class IPropertyProvider;
}

namespace korr::gui::wx {
class Action;
} // namespace korr::gui::wx

namespace vellora {
class MetaObject;
}

namespace txcore {

class IViewPage;
class IViewSession;

class IViewHost
{
public:
    virtual ~IViewHost() = default;

    // The workspace must be saved.
    virtual void setLayoutModified() = 0;
    // The current session, or null.
    virtual IViewSession* session() = 0;
    // Emitted with the new session (or null) whenever the session changes.
    virtual korr::Signal<IViewSession*>& sessionChanged() = 0;
    // The work page of the tab shown in the document area, or null.
    virtual IViewPage* currentWorkPage() = 0;
    // The document panel's lock, which locks every work page.
    virtual bool isDocumentLayoutLocked() = 0;
    // The command of the command table with that id (cmd::context::rename),
    // or null when there is no table.
    virtual korr::gui::wx::Action* command(CommandId id) = 0;
    // The command whose id text comes from outside the code (a layout
    // file's command button: "actions/connect"), or null, also for a text
    // that names no command.
    virtual korr::gui::wx::Action* commandByHelpId(std::string_view helpId) = 0;
    // Shows the provider's properties in the properties panel (creating and
    // docking the panel first), and focuses the panel when asked to.
    virtual void showProperties(korr::IPropertyProvider* provider, bool focus) = 0;
    // The properties panel drops the provider when it shows it.
    virtual void forgetProperties(korr::IPropertyProvider* provider) = 0;
    // A text about a view's window (the comparison view shows it).
    virtual korr::String windowDescription(wxWindow* window) = 0;

    // The formula editor titled `title` over `parent`, for the session, with
    // the formula's text; `apply` receives each text the user applies. It
    // is shown modally and destroyed before the call returns. False when
    // there is no editor (the default).
    virtual bool editFormula(wxWindow* /*parent*/, const korr::String& /*title*/,
                             IViewSession* /*session*/, const korr::String& /*text*/,
                             const std::function<void(const korr::String&)>& /*apply*/)
    {
        return false;
    }

    // The first command of the command table's "Layout" group, which heads
    // the placed areas' layout menu; null when there is none (the default).
    virtual korr::gui::wx::Action* firstLayoutCommand() { return nullptr; }

    // Appends the channels of those names to the PC-logging channel list
    // (a name already listed is skipped). Nothing by default.
    virtual void addPcLoggingChannels(const std::vector<korr::String>& /*names*/) {}

    // The ids of the command table's commands in its order, which a new
    // button on a work page can run; none by default.
    virtual std::vector<std::string> commandIds() { return {}; }
    // The display name of the user wizard with the id; empty for an unknown
    // one (every one by default).
    virtual korr::String wizardName(const std::string& /*id*/) { return korr::String(); }
    // The ids of the user wizards a button can run (as "wizard/" and the
    // id), each once; none by default.
    virtual std::vector<std::string> wizardIds() { return {}; }

    // The external-controller link of an ECU object (the dial's "Link to
    // controller..."): whether the program has the dialog (none by default,
    // and the views show the command disabled) and the dialog itself, modal
    // over `parent`.
    virtual bool canLinkController() { return false; }
    virtual void linkController(wxWindow* /*parent*/, vellora::MetaObject* /*object*/) {}

    // The program runs to generate the help's pictures: views then show
    // fixed times (off by default).
    virtual bool helpGenerationMode() { return false; }
};

} // namespace txcore

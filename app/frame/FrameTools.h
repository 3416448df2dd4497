#pragma once
// FrameTools: the main frame's docked tool windows (the calibration checker
// and notes, the undo history, the view explorer, the properties, the comms
// monitor, the descriptions, the layout hierarchy and the definition
// extensions' import messages). A command's panel is made on first use,
// given the current session and docked into the workspace at the command's
// place; a second call reveals the live panel from its auto-hide strip or
// docks it again. The properties panel and the comms monitor are this
// library's own classes; the other panels come from the view registry,
// where their libraries enter them.
//
// The frame owns it and forwards showToolPanel, toolPanel, showProperties
// and showA2LMessages to it. What it works with comes in its Context: the
// frame window (frozen while the layout hierarchy docks, and the scale of
// the panels' default sizes) and its Host, which answers the workspace, the
// session and the document panel and refreshes the title. Main thread only.
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <wx/weakref.h>

class wxWindow;

namespace txcore {

class ILayoutModelHost;
class MainDocumentPanel;
class PropertiesPanel;
class Session;
class WorkspaceDockArea;

class FrameTools
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // The frame's workspace, current session and document panel, or
        // null.
        virtual WorkspaceDockArea* dockArea() = 0;
        virtual Session* session() = 0;
        virtual MainDocumentPanel* documentPanel() = 0;
        virtual void updateTitle() = 0;
        // What the layout hierarchy shows: the frame's tab groups and
        // sidebars.
        virtual ILayoutModelHost* layoutModelHost() { return nullptr; }
    };

    // What the tool windows work with; each referred object outlives them.
    struct Context
    {
        wxWindow& frame;
        Host& host;
    };

    // The id of the import messages' panel, which no command shows.
    static constexpr const char* kA2LMessages = "a2lMessages";

    explicit FrameTools(Context context);
    FrameTools(const FrameTools&) = delete;
    FrameTools& operator=(const FrameTools&) = delete;

    // Whether the command has a docked tool panel whose class is there.
    static bool available(std::string_view command);
    // The commands that have a docked tool panel, in their order.
    static std::vector<std::string_view> commands();
    // The live panel of the command (one a layout brought back too), or
    // null.
    wxWindow* panel(std::string_view command) const;
    // The command's panel: the live one revealed, else docked (again) at
    // the command's place; null when the command has no panel, its class is
    // not registered or there is no workspace.
    wxWindow* show(std::string_view command);
    // Every live panel of the view registry's follows the frame's new
    // session (the frame calls it whenever it replaces its session).
    void giveSession(Session* session);
    // The status pane: the live one brought to the front when the
    // workspace can, else shown as the command "actions/ecuStatus" shows it.
    wxWindow* showStatusPanel();
    // The properties panel, shown when `activate`; otherwise only the live
    // one.
    PropertiesPanel* showProperties(bool activate);

private:
    wxWindow& frame_;
    Host& host_;

    // The registry's panels docked so far, by command.
    mutable std::map<std::string, wxWeakRef<wxWindow>, std::less<>> panels_;
};

} // namespace txcore

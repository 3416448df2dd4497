#pragma once
// What the graphs of the audit views share in one program: the node kinds
// by class name, the maker of the nodes' configuration dialogs and the
// warning of a lost jump link. Start-up owns one and hands it to the audit
// view's registration; every graph of a view's tree holds a pointer to it
// (a submodule's child graph takes its parent's). Tests make their own.
// Main thread only.
#include "app/audit/AuditNodeRegistry.h"
#include "core/foundation/base/String.h"

#include <functional>

class wxDialog;
class wxWindow;

namespace txcore {

class AuditNode;

struct AuditServices
{
    AuditNodeRegistry kinds;
    // Makes the modeless configuration dialog of a node over `parent`; null
    // (or no maker) when none can be made.
    std::function<wxDialog*(AuditNode& node, wxWindow* parent)> makeConfigDialog;
    // Shows the warning of a lost jump link; none: a message box with OK.
    std::function<void(wxWindow* parent, const korr::String& text)> showWarning;
};

} // namespace txcore

#pragma once
// Copy and paste of audit nodes as plain text: an XML document whose root
// element "audit_graph" holds the table of the tree's graphs by uuid ("gp",
// the graph being copied and those below it left out) and the selected
// nodes with the edges whose both ends are selected. Pasting reads that
// table first, so a jump module whose target is another graph of the same
// tree in the same running program finds it again; then the nodes become
// the new selection of the graph pasted into, at their stored positions.
//
// Paste never throws: text that is no document, or a document that fails
// half-way, keeps what was read and answers the error's message (the view
// shows it in the status bar). Main thread only.
#include "core/foundation/base/String.h"

namespace txcore {

class AuditGraph;

// The document of the graph's selection, as text.
korr::String auditSelectionText(AuditGraph& graph);
// Reads the text into the graph; empty on success, else the error's message.
korr::String auditPasteText(AuditGraph& graph, const korr::String& text);

// The same through the system clipboard (plain text). Copy does nothing when
// the clipboard does not open; paste without text on it does nothing.
void auditCopyToClipboard(AuditGraph& graph);
korr::String auditPasteFromClipboard(AuditGraph& graph);

} // namespace txcore

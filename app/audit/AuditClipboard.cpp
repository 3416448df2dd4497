/*
 * Writes the selected nodes of an audit graph as XML text and reads such text back, directly or by
 * way of the system clipboard. Both directions set up the same session and graph scopes around the
 * document, so that nodes find their surroundings while they are serialized. Reading runs in two
 * passes, nodes first and references second.
 */
#include "app/audit/AuditClipboard.h"

#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNodeRegistry.h"
#include "app/session/Session.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace txcore {

korr::String auditSelectionText(AuditGraph& graph)
{
    korr::ArchiveXmlDoc doc(korr::ArchiveWrite);
    doc.setIndent(true, '\t', 1);
    SessionContextScope session(doc, graph.session);
    AuditArchiveStack::Scope stack(&graph);
    {
        // The block closes the element before toText runs; otherwise the text would lack the end
        // of its root.
        korr::ArchiveElement element(L"audit_graph", doc);
        graph.root()->writeGraphRefs(doc, &graph);
        graph.writeNodesAndEdges(doc, true);
    }
    std::string text;
    doc.toText(text);
    return korr::String::fromUtf8(text);
}

korr::String auditPasteText(AuditGraph& graph, const korr::String& text)
{
    korr::String error;
    try {
        korr::ArchiveXmlDoc doc(korr::ArchiveRead);
        doc.loadString(text);
        SessionContextScope session(doc, graph.session);
        AuditArchiveStack::Scope stack(&graph);
        korr::ArchiveElement element(L"audit_graph", doc);
        // Another root element counts as nothing to paste: no error, and the graph and its
        // selection stay untouched.
        if (!element)
            return {};
        try {
            graph.root()->serializeGraphTable(doc, nullptr);
            graph.clearSelection();
            graph.serializeNodes(doc, true);
        } catch (const korr::Exception& failure) {
            error = failure.message();
        }
        // References are resolved even after a failed read, since nodes read before the failure
        // stay in the graph. The first message wins.
        for (AuditNode* node : graph.nodes) {
            try {
                node->resolveReferences(doc);
            } catch (const korr::Exception& failure) {
                if (error.empty())
                    error = failure.message();
            }
        }
    } catch (const korr::Exception& failure) {
        if (error.empty())
            error = failure.message();
    }
    graph.boundsDirty = true;
    graph.objectsDirty = true;
    return error;
}

void auditCopyToClipboard(AuditGraph& graph)
{
    const korr::String text = auditSelectionText(graph);
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

korr::String auditPasteFromClipboard(AuditGraph& graph)
{
    if (!wxTheClipboard->Open())
        return {};
    wxTextDataObject data;
    const bool hasText =
        wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data);
    // Closed before parsing, so other programs are not kept waiting for the clipboard.
    wxTheClipboard->Close();
    if (!hasText)
        return {};
    return auditPasteText(graph, korr::String(data.GetText()));
}

} // namespace txcore

// Arbitrary bytes, read as UTF-8 XML, in the two ways audit graphs come in
// from outside: a layout's "graph" element read into a view's root graph,
// and clipboard text ("audit_graph") pasted into a graph of a small tree.
// Ids, jump references, uuids, enumerations and nesting are the input's.
// Whatever reads stays within the bounds of AuditNodeRegistry.h (nodes,
// edges, depth, junctions per node, finite coordinates), every edge joins
// two junctions of nodes of its own graph and is listed by both, and the
// graph lays out, hit-tests, drags, draws and is written and read again
// without fault.
#include "app/audit/AuditClipboard.h"
#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditNodeRegistry.h"
#include "app/audit/AuditRenderContext.h"
#include "app/audit/AuditServices.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/graphics/AggCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using namespace txcore;
using fuzzwx::require;

AuditServices services;

int checkTree(const AuditGraph& graph, int depth)
{
    require(depth <= kAuditMaxDepth + 1);
    int count = int(graph.nodes.size());
    for (const AuditNode* node : graph.nodes) {
        require(node->graph == &graph);
        require(node->junctions.size() <= std::size_t(kAuditMaxJunctions));
        require(std::isfinite(node->x) && std::fabs(node->x) <= kAuditMaxCoordinate);
        require(std::isfinite(node->y) && std::fabs(node->y) <= kAuditMaxCoordinate);
        require(node->width >= 0 && node->width <= kAuditMaxCoordinate);
        require(node->height >= 0 && node->height <= kAuditMaxCoordinate);
        require(node->fontScale >= 0.1 && node->fontScale <= 10);
        for (const AuditJunction* junction : node->junctions) {
            require(junction->node == node);
            require(junction->direction == AuditJunction::in ||
                    junction->direction == AuditJunction::out);
            require(junction->side >= AuditJunction::left && junction->side <= AuditJunction::bottom);
        }
        if (const AuditGraph* child = node->subgraph())
            count += checkTree(*child, depth + 1);
    }
    for (const AuditEdge* edge : graph.edges) {
        for (const AuditJunction* end : {edge->from, edge->to}) {
            require(end != nullptr);
            require(std::find(graph.nodes.begin(), graph.nodes.end(), end->node) !=
                    graph.nodes.end());
            require(std::find(end->edges.begin(), end->edges.end(), edge) != end->edges.end());
        }
    }
    return count;
}

void exercise(AuditGraph& graph)
{
    korr::gui::wx::AggCanvas canvas;
    canvas.resize(320, 240);
    AuditRenderContext context(canvas, graph.metrics);
    context.scrollX = -10;
    graph.draw(context);
    graph.updateBounds();
    for (const int p : {0, 17, 63, 150})
        graph.hitTest(p, p);
    graph.selectInRect({0, 0, 200, 200});
    graph.beginDrag();
    graph.dragSelected(-1000000, 37);
    graph.nudgeResizeSelected(-3, 2);
    graph.draw(context);
}

korr::String write(AuditGraph& graph)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"graph", out);
        graph.serialize(out);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

void read(AuditGraph& graph, const korr::String& text)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement element(L"graph", in);
    if (element.entered())
        graph.serialize(in);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    registerAuditNodeKinds(services.kinds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));

    // As a layout's graph element.
    {
        AuditGraph graph(nullptr, &services, 100);
        bool parsed = true;
        try {
            read(graph, text);
        } catch (const korr::Exception&) {
            parsed = false; // the XML itself: the layout reader reports it
        }
        if (parsed) {
            require(checkTree(graph, 0) <= kAuditMaxNodes);
            exercise(graph);
            AuditGraph again(nullptr, &services, 100);
            read(again, write(graph));
            require(checkTree(again, 0) == checkTree(graph, 0));
        }
    }

    // As clipboard text, into a tree with a submodule.
    {
        AuditGraph root(nullptr, &services, 100);
        auto* sub = new AuditNodeSubmodule(&root);
        root.addNode(sub);
        auditPasteText(*sub->childGraph, text); // never throws
        checkTree(root, 0);
        exercise(*sub->childGraph);
        auditPasteText(root, auditSelectionText(*sub->childGraph));
        checkTree(root, 0);
    }
    return 0;
}

/*
 * Writes audit graphs to an archive and rebuilds them from one, within fixed bounds.
 * AuditGraph::serialize opens an AuditArchiveStack::Scope and hands over to serializeNodes, which
 * turns a node's class into its registered name on writing and that name back into an object on
 * reading. Nested graphs share the counts and the id list of the outermost scope, so a dropped
 * node can withdraw the ids registered while it was read. Nodes come before edges, because an edge
 * finds its junctions through ids the nodes registered; references between nodes are resolved
 * last. The registry has to be filled before the first read or write.
 */
#include "app/audit/AuditNodeRegistry.h"

#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNode.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditNodeMetaObject.h"
#include "app/audit/AuditServices.h"
#include "app/session/Session.h"

#include <algorithm>
#include <cmath>

namespace txcore {

// ---- registry ----------------------------------------------------------------------

void AuditNodeRegistry::add(std::type_index type, const korr::String& name, Factory factory)
{
    // The spelling given here is what gets written; only the lookup key is lowered. Registering a
    // second factory under the same name, in any case, replaces the first.
    names_[type] = name;
    factories_[name.Lower()] = std::move(factory);
}

korr::String AuditNodeRegistry::nameOf(const AuditNode& node) const
{
    // typeid sees the dynamic class, so a class derived from a registered kind but not registered
    // itself yields an empty name, and writing it throws.
    const auto it = names_.find(std::type_index(typeid(node)));
    return it == names_.end() ? korr::String() : it->second;
}

AuditNode* AuditNodeRegistry::create(const korr::String& name, AuditGraph* graph) const
{
    const auto it = factories_.find(name.Lower());
    return it == factories_.end() ? nullptr : it->second(graph);
}

// ---- enumerations -----------------------------------------------------------------------

const korr::EnumNameTable<int>& auditDirectionNames()
{
    // The texts go into archives and raw mode stores the integers, so changing either one alters
    // how existing layouts read.
    static const korr::EnumNameTable<int> table(0, {{L"in", 0}, {L"out", 1}});
    return table;
}

const korr::EnumNameTable<int>& auditSideNames()
{
    static const korr::EnumNameTable<int> table(
        0, {{L"left", 0}, {L"right", 1}, {L"top", 2}, {L"bottom", 3}});
    return table;
}

const korr::EnumNameTable<AuditNodeDisplayMode>& auditDisplayModeNames()
{
    using M = AuditNodeDisplayMode;
    static const korr::EnumNameTable<M> table(
        M::Default, {{L"Default", M::Default}, {L"Icon", M::Icon}, {L"Number", M::Number},
                     {L"Bar", M::Bar}, {L"Scope", M::Scope}, {L"Tacho", M::Tacho},
                     {L"Control", M::Control}, {L"Pot", M::Pot}, {L"Grid", M::Grid},
                     {L"Graph", M::Graph}});
    return table;
}

// ---- bounds ------------------------------------------------------------------------------

double auditClampCoordinate(double value)
{
    // Tested first because std::clamp passes NaN through and would turn infinity into the limit.
    // Thus 2.5e6 becomes 1e6, while infinity becomes 0.
    if (!std::isfinite(value))
        return 0.0;
    return std::clamp(value, -kAuditMaxCoordinate, kAuditMaxCoordinate);
}

double auditClampSize(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    return std::clamp(value, 0.0, kAuditMaxCoordinate);
}

double auditClampFontScale(double value)
{
    if (!std::isfinite(value))
        return 1.0;
    // The lower bound keeps the scale above zero: a stored 0 reads as 0.1.
    return std::clamp(value, 0.1, 10.0);
}

// ---- serialisation stack ------------------------------------------------------------------

std::vector<AuditGraph*>& AuditArchiveStack::graphs()
{
    static std::vector<AuditGraph*> stack;
    return stack;
}

AuditGraph* AuditArchiveStack::innermost()
{
    return graphs().empty() ? nullptr : graphs().back();
}

int& AuditArchiveStack::nodeCount()
{
    static int count = 0;
    return count;
}

int& AuditArchiveStack::edgeCount()
{
    static int count = 0;
    return count;
}

std::vector<std::int32_t>& AuditArchiveStack::registeredIds()
{
    static std::vector<std::int32_t> ids;
    return ids;
}

AuditArchiveStack::Scope::Scope(AuditGraph* graph)
{
    // Only the outermost scope starts the counts afresh. An outer graph with 6000 nodes and a
    // nested one with 5000 therefore exceed the limit of 10000 together, although neither does
    // alone.
    if (graphs().empty()) {
        nodeCount() = 0;
        edgeCount() = 0;
        registeredIds().clear();
    }
    graphs().push_back(graph);
}

AuditArchiveStack::Scope::~Scope()
{
    graphs().pop_back();
    if (graphs().empty())
        registeredIds().clear();
}

// `mark` is the length of the id list before the node was read. With mark 12 and five ids
// registered since, entries 12 to 16 are pointed at null and the list shrinks back to 12. Without
// this, an edge read later could resolve to a junction that has been deleted. Ids from graphs
// nested in the node are covered too, since they share the list.
void auditForgetTracked(korr::Archive& archive, std::size_t mark)
{
    std::vector<std::int32_t>& ids = AuditArchiveStack::registeredIds();
    for (std::size_t i = mark; i < ids.size(); ++i)
        if (korr::ArchiveTrackedType* tracked = archive.findTracked(ids[i]))
            tracked->setObject(nullptr);
    // The minimum keeps resize from growing the list with zero ids when it is already shorter than
    // the mark.
    ids.resize(std::min(mark, ids.size()));
}

void registerAuditNodeKinds(AuditNodeRegistry& registry)
{
    // These names are stored as the "class" attribute; after a rename, nodes saved under the old
    // name would be skipped on reading.
    registry.registerKind<AuditNodeOperator>(L"AuditNodeOperator");
    registry.registerKind<AuditNodeMetaObject>(L"AuditNodeMetaObject");
    registry.registerKind<AuditNodeNotes>(L"AuditNodeNotes");
    registry.registerKind<AuditNodeSubmodule>(L"AuditNodeSubmodule");
    registry.registerKind<AuditNodeJumpModule>(L"AuditNodeJumpModule");
}

// ---- the parts every node kind archives -------------------------------------------------------

void AuditNode::serializeCommon(korr::Archive& archive)
{
    auditTrackObject(archive, this);
    {
        korr::ArchiveElement pos(L"pos", archive);
        if (pos) {
            korr::transferAttribute(archive, L"x", x);
            korr::transferAttribute(archive, L"y", y);
        }
    }
    {
        korr::ArchiveElement size(L"size", archive);
        if (size) {
            korr::transferAttribute(archive, L"width", width);
            korr::transferAttribute(archive, L"height", height);
        }
    }
    korr::transferElement(archive, L"font_scale", fontScale);
    // Clamping follows all the transfers, so it also covers values that kept their previous state
    // because an element was absent.
    if (archive.loading()) {
        x = auditClampCoordinate(x);
        y = auditClampCoordinate(y);
        width = auditClampSize(width);
        height = auditClampSize(height);
        fontScale = auditClampFontScale(fontScale);
        layoutDirty = true;
        graph->boundsDirty = true;
    }
}

void AuditNode::serializeJunctions(korr::Archive& archive)
{
    korr::ArchiveElement list(L"junctions", archive);
    if (!list)
        return;
    if (!archive.loading()) {
        for (AuditJunction* junction : junctions) {
            korr::ArchiveElement j(L"j", archive);
            if (j)
                junction->serialize(archive);
        }
        return;
    }
    // Junctions the node already has are replaced by the archived ones, not merged with them.
    removeAllJunctions();
    for (korr::ArchiveElementIterator it(L"j", archive); it.next();) {
        // Checked before adding: the 64th junction is accepted and the 65th throws.
        if (int(junctions.size()) >= kAuditMaxJunctions)
            throw korr::ArchiveException(
                korr::String(korr::translate("An audit node holds at most %1 junctions."))
                    .arg(kAuditMaxJunctions)
                    .str());
        AuditJunction* junction = addJunction(AuditJunction::in, {});
        junction->serialize(archive);
    }
    layoutDirty = true;
}

// ---- graphs ------------------------------------------------------------------------------------

void AuditGraph::serialize(korr::Archive& archive)
{
    AuditArchiveStack::Scope scope(this);
    // Taken after the scope has pushed this graph, so a size of 1 means no other graph is being
    // archived around it.
    const bool outermost = AuditArchiveStack::graphs().size() == 1;
    if (!archive.loading()) {
        auditTrackObject(archive, this);
        serializeNodes(archive, false);
        return;
    }
    clear();
    // The session has to be set before the nodes are read, because object nodes look up their
    // object in its definition.
    if (Session* fromArchive = Session::fromContext(archive))
        setSession(fromArchive);
    // A nested graph lets its errors escape. The node holding it is then deleted by the enclosing
    // serializeNodes, and the error travels on to the outermost graph.
    if (!outermost) {
        serializeNodes(archive, false);
        return;
    }
    // The outermost graph keeps what was read when the rest fails, and says
    // why once; the layout around it goes on loading.
    bool reported = false;
    const auto report = [&](const korr::Exception& error) {
        if (!reported)
            archive.report(error.message());
        reported = true;
    };
    try {
        auditTrackObject(archive, this);
        serializeNodes(archive, false);
    } catch (const korr::Exception& error) {
        report(error);
    }
    // Runs after nodes and edges are in place, and also after a failed read, for the nodes that
    // were kept. Each node has its own try, so one failure does not stop the others; only the
    // first error is reported.
    for (AuditNode* node : nodes) {
        try {
            node->resolveReferences(archive);
        } catch (const korr::Exception& error) {
            report(error);
        }
    }
    boundsDirty = true;
    objectsDirty = true;
}

void AuditGraph::serializeNodes(korr::Archive& archive, bool selectionOnly)
{
    // The stack includes this graph, so 16 levels pass and a 17th throws, on writing as well as
    // reading.
    if (AuditArchiveStack::graphs().size() > std::size_t(kAuditMaxDepth))
        throw korr::ArchiveException(
            korr::String(korr::translate("Audit graphs nest at most %1 deep.")).arg(kAuditMaxDepth).str());
    // Stands in for a graph without services: reading then skips every node, and writing throws at
    // the first one.
    static const AuditNodeRegistry none;
    const AuditNodeRegistry& registry = services ? services->kinds : none;
    if (!archive.loading()) {
        {
            korr::ArchiveElement list(L"nodes", archive);
            if (list)
                for (AuditNode* node : nodes) {
                    if (selectionOnly && !node->selected)
                        continue;
                    const korr::String kind = registry.nameOf(*node);
                    if (kind.empty())
                        throw korr::ArchiveException(
                            korr::String(korr::translate("Unrecognized type when writing, '%1'"))
                                .arg(korr::String(typeid(*node).name()))
                                .str());
                    korr::ArchiveElement n(L"n", archive);
                    // A copy, because transferAttribute takes a variable it can also read into.
                    korr::String name = kind;
                    korr::transferAttribute(archive, L"class", name);
                    node->serialize(archive);
                }
        }
        korr::ArchiveElement list(L"edges", archive);
        if (list)
            for (AuditEdge* edge : edges) {
                // An edge with one end outside the selection would refer to a junction that is not
                // written.
                if (selectionOnly && !(edge->from && edge->to && edge->from->node->selected &&
                                       edge->to->node->selected))
                    continue;
                korr::ArchiveElement e(L"e", archive);
                edge->serialize(archive);
            }
        return;
    }

    {
        korr::ArchiveElement list(L"nodes", archive);
        if (list)
            for (korr::ArchiveElementIterator it(L"n", archive); it.next();) {
                korr::String kind;
                korr::transferAttribute(archive, L"class", kind);
                // Counted before the kind is looked up, so skipped and dropped nodes use up the
                // limit too.
                if (++AuditArchiveStack::nodeCount() > kAuditMaxNodes)
                    throw korr::ArchiveException(
                        korr::String(korr::translate("An audit graph holds at most %1 nodes."))
                            .arg(kAuditMaxNodes)
                            .str());
                AuditNode* node = registry.create(kind, AuditArchiveStack::innermost());
                if (!node)
                    continue;
                // Taken before the node registers anything, so that both handlers below can undo
                // exactly its ids.
                const std::size_t mark = AuditArchiveStack::registeredIds().size();
                try {
                    node->serialize(archive);
                } catch (const AuditNodeObjectNotFound&) {
                    // A missing object costs only this node, and reading goes on with the next.
                    // Any other exception takes the same cleanup but ends the read.
                    auditForgetTracked(archive, mark);
                    delete node;
                    continue;
                } catch (...) {
                    auditForgetTracked(archive, mark);
                    delete node;
                    throw;
                }
                // When only a selection was archived, the nodes read from it arrive selected.
                node->selected = selectionOnly;
                // The node joins the graph only once it is fully read; until then the handlers
                // above are what delete it.
                addNode(node);
            }
    }
    korr::ArchiveElement list(L"edges", archive);
    if (!list)
        return;
    for (korr::ArchiveElementIterator it(L"e", archive); it.next();) {
        if (++AuditArchiveStack::edgeCount() > kAuditMaxEdges)
            throw korr::ArchiveException(
                korr::String(korr::translate("An audit graph holds at most %1 edges."))
                    .arg(kAuditMaxEdges)
                    .str());
        auto* edge = new AuditEdge;
        try {
            edge->serialize(archive);
        } catch (...) {
            delete edge;
            throw;
        }
        // Both ends must be junctions of this graph's nodes: an id of another
        // graph's junction would leave the edge behind when that node goes.
        const auto ours = [this](const AuditJunction* end) {
            return end && end->node->graph == this &&
                   std::find(nodes.begin(), nodes.end(), end->node) != nodes.end();
        };
        // The edge is in no list yet, so deleting it is enough. This is also where edges to
        // dropped nodes end, as their ids lead to null.
        if (!ours(edge->from) || !ours(edge->to)) {
            delete edge;
            continue;
        }
        // An edge is listed in the graph and at both junctions; code that removes one has to keep
        // all three in step.
        edges.push_back(edge);
        edge->from->edges.push_back(edge);
        edge->to->edges.push_back(edge);
    }
}

// Writes the tree as a flat run of "gp" elements, parents first: a graph A holding B, which holds
// C, gives A, B, C as siblings, since each element closes before the children are visited. Leaving
// out `exclude` leaves out everything below it as well. Reading needs no recursion and does not
// use `exclude`.
void AuditGraph::serializeGraphTable(korr::Archive& archive, AuditGraph* exclude)
{
    if (!archive.loading()) {
        if (this == exclude)
            return;
        {
            korr::ArchiveElement gp(L"gp", archive);
            if (gp) {
                korr::String text = uuid.toString();
                korr::transferAttribute(archive, L"uuid", text);
                auditTrackObject(archive, this);
            }
        }
        for (AuditNode* node : nodes)
            if (AuditGraph* child = node->subgraph())
                child->serializeGraphTable(archive, exclude);
        return;
    }
    for (korr::ArchiveElementIterator it(L"gp", archive); it.next();) {
        korr::String text;
        korr::transferAttribute(archive, L"uuid", text);
        const korr::Uuid id = korr::Uuid::fromString(text.utf8_str().data());
        // The search starts at the root, so the table can be read from any graph of the tree. A
        // uuid it does not find is skipped.
        AuditGraph* found = root()->findByUuid(id);
        if (!found)
            continue;
        // Ties the archived id to the graph that already exists, so later references to that id
        // reach it without a new graph being created.
        auditTrackObject(archive, found);
    }
}

} // namespace txcore

#pragma once
// What the nodes of an audit graph ask of the view that shows the tree:
// show another graph of it, and the work page and session the object nodes
// open their editors on. AuditView implements it; the model's tests use a
// recording stand-in. Main thread only.
namespace txcore {

class AuditGraph;
class IWorkPage;

class AuditViewHost
{
public:
    virtual ~AuditViewHost() = default;
    // Shows that graph of the tree (the crumbs and history follow).
    virtual void showGraph(AuditGraph* graph) = 0;
    // The work page that hosts the view; null when there is none.
    virtual IWorkPage* hostPage() = 0;
};

inline void auditShowGraph(AuditViewHost& view, AuditGraph* graph)
{
    view.showGraph(graph);
}

} // namespace txcore

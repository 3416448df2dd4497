#pragma once
// txcore::IViewExplorer: what the view explorer's configuration dialog
// needs of the explorer that opened it: the session and its catalogue, and
// the explorer's split view. The view explorer panel of the work pages
// implements it. Main thread only.
namespace korr {
class ISession;
}

namespace txcore {

class ViewItemModel;

class IViewExplorer
{
public:
    // The session whose catalogue the explorer shows, or null.
    virtual korr::ISession* session() const = 0;
    // That session's catalogue, or null.
    virtual ViewItemModel* catalogue() const = 0;
    // Whether the explorer shows its split view (two trees).
    virtual bool isSplitView() const = 0;
    virtual void setSplitView(bool on) = 0;

protected:
    ~IViewExplorer() = default;
};

} // namespace txcore

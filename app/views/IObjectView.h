#pragma once
// IObjectView: what a view of one calibration object takes from whoever
// opens it: the session it reads its values through and its object (a
// table, map or log map of the session's definition), and for slice views
// the slice to show. Object views implement it beside AppView; the view
// openers make a view by its registered class and hand both in. Main thread
// only.
namespace vellora {
class MetaObject;
}

namespace txcore {

class IViewSession;

class IObjectView
{
public:
    virtual void setViewObject(IViewSession* session, vellora::MetaObject* object) = 0;
    virtual vellora::MetaObject* viewObject() const = 0;
    // The slice of a slice view (axis -1: the view's own choice); other
    // views ignore it.
    virtual void setSlice(int axis, int index) {}

protected:
    ~IObjectView() = default;
};

} // namespace txcore

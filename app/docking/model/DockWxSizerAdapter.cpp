/*
 * Maps the two passes of a wxSizer onto a component tree: the minimum is asked of the shown
 * component, then the rectangle is handed to it. Both passes look up that component anew, so a
 * dead override gives way to the content.
 */
#include "app/docking/model/DockWxSizerAdapter.h"

namespace txcore {

void DockWxSizerAdapter::setContent(DockComponent* component)
{
    Clear(false);
    content_ = component;
}

void DockWxSizerAdapter::setOverride(DockComponent* component)
{
    Clear(false);
    override_ = component;
}

DockComponent* DockWxSizerAdapter::shown() const
{
    if (DockComponent* component = override_.get())
        return component;
    return content_.get();
}

wxSize DockWxSizerAdapter::CalcMin()
{
    DockComponent* component = shown();
    if (!component) {
        // The sizer answers the larger of this and its stored minimum: the
        // last component's minimum must not outlast it.
        SetMinSize(wxSize(0, 0));
        return wxSize(0, 0);
    }
    component->updateConstraints();
    const ComponentGeometry& geometry = component->geometry();
    const wxSize minimum(geometry.horz.min, geometry.vert.min);
    SetMinSize(minimum);
    return minimum;
}

void DockWxSizerAdapter::RepositionChildren(const wxSize&)
{
    if (DockComponent* component = shown()) {
        // The base class stores the new rectangle in m_position and m_size before it calls here.
        component->setRect(m_position.x, m_position.y, m_size.x, m_size.y, DockLayoutMode::Layout);
    }
}

} // namespace txcore

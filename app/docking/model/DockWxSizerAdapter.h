#pragma once
// txcore::DockWxSizerAdapter: a sizer of the GUI library that lays a tree of
// dock components out in the room the surrounding sizer gives it (the
// workspace area puts it between its auto-hide strips). It shows the
// override component while that one lives, else the content; it holds both
// through counted guarded references and owns nothing else. It has no items
// of its own, yet always counts as shown, so that the surrounding sizer
// always gives it its share.
//
// Minimum size: (0, 0) with nothing shown; else the shown component's
// constraints are updated and their minimums (horizontal, vertical) answer.
// Layout: the shown component takes the sizer's rectangle (in Layout
// mode). Main thread only.
#include "app/docking/model/DockComponent.h"

#include <wx/sizer.h>

namespace txcore {

class DockWxSizerAdapter : public wxSizer
{
public:
    DockWxSizerAdapter() = default;

    // Each first removes every item of the sizer (windows are not deleted).
    void setContent(DockComponent* component);
    void setOverride(DockComponent* component);
    DockComponent* content() const { return content_.get(); }
    DockComponent* overrideComponent() const { return override_.get(); }
    // The override while it lives, else the content (null: none).
    DockComponent* shown() const;

    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;
    bool AreAnyItemsShown() const override { return true; }

private:
    DockComponentPtr content_;
    DockComponentPtr override_;
};

} // namespace txcore

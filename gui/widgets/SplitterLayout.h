#pragma once
// korr::gui::wx::SplitterLayout: a sizer of two items (windows or sizers)
// divided by a draggable sash, for dialogs and views built from sizers. The
// items are laid out in the sizer's rectangle; the sash is a child window of
// the window that owns the sizer. The division follows PaneSizing: equal
// share until the user drags the sash or sizes are set; dragging records new
// sizes at once and moves the panes when the sash is released. The sizes are
// kept in the settings through stateSetting as "first,second".
// `sizesChanged` is emitted after a layout whose sizes differ from the last
// emitted ones. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/PaneSizing.h"

#include <memory>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace korr {
class SettingsProperty;
}

namespace korr::gui::wx {

class SplitterSash;

class SplitterLayout : public wxSizer, public GuardedObject
{
public:
    explicit SplitterLayout(wxWindow* window);
    ~SplitterLayout() override;

    // Each replaces the items (windows are not deleted; item sizers are,
    // unless split again); a null argument leaves its place empty. The sash
    // shows only with two items.
    void split(wxWindow* first, wxWindow* second, bool sideBySide);
    void split(wxSizer* first, wxSizer* second, bool sideBySide);
    // Always side by side.
    void split(wxSizer* first, wxWindow* second);
    // Always stacked.
    void split(wxWindow* first, wxSizer* second);

    // Negative sizes are not fixed.
    void setPaneSizes(int first, int second);
    void setMinimumPaneSize(int size);

    String stateText() const { return sizing_.stateText(); }
    void setState(const String& text);
    std::shared_ptr<SettingsProperty> stateSetting(const String& key);

    const PaneSizing& sizing() const { return sizing_; }
    SplitterSash* sash() const { return sash_.get(); }
    wxSizerItem* firstItem() const { return first_; }
    wxSizerItem* secondItem() const { return second_; }
    const wxRect& firstRect() const { return firstRect_; }
    const wxRect& secondRect() const { return secondRect_; }

    wxSize CalcMin() override;
    void RecalcSizes() override;
    void Layout() override;
    // An item taken out (a pane window destroyed takes itself out) is
    // forgotten: the other one fills the rectangle.
    bool Detach(wxWindow* window) override;
    bool Detach(wxSizer* sizer) override;
    bool Detach(int index) override;
    bool Remove(wxSizer* sizer) override;
    bool Remove(int index) override;

    Signal<> sizesChanged;

private:
    void keep(wxSizer* sizer);
    void adopt(wxSizerItem* first, wxSizerItem* second, bool sideBySide);
    wxSize computeMin();
    void relayout();
    void place();
    PaneMinimums paneMinimums() const;
    void onSashDragged(int& position);
    void placeItem(wxSizerItem* item, const wxRect& rect);
    void forgetDetachedItems();

    wxWindow* window_;
    wxSizerItem* first_ = nullptr;
    wxSizerItem* second_ = nullptr;
    wxWeakRef<SplitterSash> sash_;
    PaneSizing sizing_;
    int emittedFirst_ = -1;
    int emittedSecond_ = -1;
    wxRect firstRect_;
    wxRect secondRect_;
    wxSize minSize_;
};

} // namespace korr::gui::wx

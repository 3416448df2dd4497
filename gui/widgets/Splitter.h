#pragma once
// korr::gui::wx::Splitter: a panel that lays out two child windows divided
// by a draggable sash, or one of them alone ("zoomed"). The division follows
// PaneSizing (equal share until sizes are set or the sash is dragged; the
// panes move when the sash is released) and is kept in the settings through
// stateSetting as "first,second". Nothing is placed before the panel's
// first size event. After each size event the panes get a size event of
// their own once more on a later turn of the main loop, when the client
// size changed meanwhile (children that lay themselves out in their own
// size handler settle after their parent). `sizesChanged` is emitted after
// a layout whose sizes differ from the last emitted ones. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/PaneSizing.h"
#include "gui/widgets/Panel.h"

#include <memory>

class wxSizeEvent;

namespace korr {
class SettingsProperty;
}

namespace korr::gui::wx {

class SplitterSash;

class Splitter : public Panel
{
public:
    explicit Splitter(wxWindow* parent);

    // Either may be null; both become children of the splitter. Clears the
    // zoom.
    void setWindows(wxWindow* first, wxWindow* second, bool sideBySide);
    // Negative sizes are not fixed.
    void setPaneSizes(int first, int second);
    void setMinimumPaneSize(int size);

    // Null clears the zoom; one of the two windows fills the splitter alone;
    // any other window changes nothing.
    void zoomPane(wxWindow* pane);
    // Zooms the other pane.
    void hidePane(wxWindow* pane);
    void unzoom() { zoomPane(nullptr); }
    bool isSplit() const { return !zoomed_ && first_ && second_; }

    wxWindow* firstWindow() const { return first_; }
    wxWindow* secondWindow() const { return second_; }
    wxWindow* zoomedWindow() const { return zoomed_; }
    SplitterSash* sash() const { return sash_; }
    const PaneSizing& sizing() const { return sizing_; }
    const wxRect& firstRect() const { return firstRect_; }
    const wxRect& secondRect() const { return secondRect_; }

    String stateText() const { return sizing_.stateText(); }
    void setState(const String& text);
    std::shared_ptr<SettingsProperty> stateSetting(const String& key);

    bool Layout() override;
    // A pane destroyed (or given another parent) is forgotten: the other one
    // fills the splitter.
    void RemoveChild(wxWindowBase* child) override;
    // The sash shows the splitter's background.
    bool SetBackgroundColour(const wxColour& colour) override;

    Signal<> sizesChanged;

protected:
    wxSize DoGetBestSize() const override;

private:
    void onSize(wxSizeEvent& event);
    void onSashDragged(int& position);
    void updateMinSize();
    void relayout();
    void place();
    PaneMinimums paneMinimums() const;
    void resendSizes();

    wxWindow* first_ = nullptr;
    wxWindow* second_ = nullptr;
    wxWindow* zoomed_ = nullptr;
    SplitterSash* sash_ = nullptr;
    PaneSizing sizing_;
    bool sized_ = false;
    int emittedFirst_ = -1;
    int emittedSecond_ = -1;
    wxSize resentClientSize_;
    wxRect firstRect_;
    wxRect secondRect_;
};

} // namespace korr::gui::wx

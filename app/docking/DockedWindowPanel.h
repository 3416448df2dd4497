#pragma once
// DockedWindowPanel: the window of a docked window, which holds its caption,
// its views and its tab strip, and FloatFrame, the tool frame that holds the
// panel while the docked window floats. installDockedWindowChrome puts
// their factories and those of the dock caption, the dock tab strip and
// the drag frame into the docked window's chrome table.
//
// The panel tells its owner when it is destroyed (the owner callback runs
// once, from the destructor). Its border takes borderInset pixels from each
// dimension: 10 in a placed area with the border shown, else 0.
//
// Main thread only.
#include "app/docking/model/DockedWindowChrome.h"
#include "gui/widgets/Panel.h"

#include <wx/frame.h>

#include <functional>

namespace txcore {

class DockedWindowPanel : public korr::gui::wx::Panel, public IDockedWindowPanel
{
public:
    DockedWindowPanel(wxWindow* parent, DockedWindow* owner);
    ~DockedWindowPanel() override;

    wxWindow* panelWindow() override { return this; }
    void setOwnerCallback(std::function<void()> callback) override;
    void setFrameSizer(wxSizer* sizer) override { frameSizer_ = sizer; }
    void setArea(DockArea* area) override;
    void setBorderShown(bool on) override;
    int borderInset() override;
    void updateResizeHandles() override {}
    void bindColours(const std::vector<korr::String>& schemeKeys) override
    {
        colourKeys_ = schemeKeys;
    }

    bool isInPlacedArea() const { return inPlacedArea_; }
    bool borderShown() const { return borderShown_; }
    // 4 in a placed area with the border shown, else 0.
    int borderWidth() const;
    wxSizer* frameSizer() const { return frameSizer_; }
    DockedWindow* owner() const { return owner_; }
    const std::vector<korr::String>& colourKeys() const { return colourKeys_; }

private:
    void updateBorder();

    std::function<void()> ownerCallback_;
    DockedWindow* owner_;
    bool inPlacedArea_ = false;
    bool borderShown_ = true;
    wxSizer* frameSizer_ = nullptr;
    std::vector<korr::String> colourKeys_;
};

// A tool frame that floats on its parent.
class FloatFrame : public wxFrame
{
public:
    FloatFrame(wxWindow* parent, const korr::String& title);
};

// Installs every factory of the docked window's chrome.
void installDockedWindowChrome();

} // namespace txcore

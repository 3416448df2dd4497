#include "app/docking/DockedWindowPanel.h"

#include "app/docking/model/DockArea.h"

#include <wx/sizer.h>

namespace txcore {

DockedWindowPanel::DockedWindowPanel(wxWindow* parent, DockedWindow* owner)
    : korr::gui::wx::Panel(parent, wxString("DockedWindowPanel"), wxBORDER_NONE | wxCLIP_SIBLINGS),
      owner_(owner)
{}

DockedWindowPanel::~DockedWindowPanel()
{
    if (std::function<void()> callback = std::move(ownerCallback_))
        callback();
}

void DockedWindowPanel::setOwnerCallback(std::function<void()> callback)
{
    ownerCallback_ = std::move(callback);
}

void DockedWindowPanel::setArea(DockArea* area)
{
    inPlacedArea_ = area && area->areaKind() == 1;
    updateBorder();
}

void DockedWindowPanel::setBorderShown(bool on)
{
    if (borderShown_ == on)
        return;
    borderShown_ = on;
    updateBorder();
}

int DockedWindowPanel::borderWidth() const
{
    return inPlacedArea_ && borderShown_ ? 4 : 0;
}

int DockedWindowPanel::borderInset()
{
    const int width = borderWidth();
    return width == 0 ? 0 : 2 * width + 2;
}

void DockedWindowPanel::updateBorder()
{
    // The frame sizer sits inside the border.
    if (wxSizer* outer = GetSizer())
        if (wxSizerItem* item = outer->GetItem(std::size_t(0)))
            item->SetBorder(borderWidth());
    Layout();
    Refresh();
}

FloatFrame::FloatFrame(wxWindow* parent, const korr::String& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW)
{}

void installDockedWindowChrome()
{
    DockedWindowChromeFactories& chrome = dockedWindowChrome();
    chrome.panel = [](wxWindow* parent, DockedWindow* owner) -> IDockedWindowPanel* {
        return new DockedWindowPanel(parent, owner);
    };
    chrome.floatFrame = [](wxWindow* parent, const korr::String& title) -> wxTopLevelWindow* {
        return new FloatFrame(parent, title);
    };
}

} // namespace txcore

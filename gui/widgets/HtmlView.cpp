#include "gui/widgets/HtmlView.h"

#include "gui/widgets/ScrollBarOverride.h"

namespace korr::gui::wx {

HtmlView::HtmlView(wxWindow* parent, const wxPoint& position, const wxSize& size, long style,
                   const wxString& name)
    : wxHtmlWindow(parent, wxID_ANY, position, size, style, name),
      scrollBars_(std::make_unique<ScrollBarOverride>(this))
{}

HtmlView::~HtmlView()
{
    scrollBars_.reset();
}

} // namespace korr::gui::wx

#include "gui/widgets/MessageControl.h"

#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"

#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {
// Space around the notice and between its icon and its text.
constexpr int kBorder = 10;
} // namespace

MessageControl::MessageControl(wxWindow* parent) : MessageControl(parent, Icon(), String()) {}

MessageControl::MessageControl(wxWindow* parent, const Icon& icon, const String& text)
    : Panel(parent, "MessageControl", wxTAB_TRAVERSAL), icon_(icon)
{
    image_ = new ImageWidget(this, icon);
    label_ = new Label(this, text);
    label_->setWrap(true);
    row_ = new wxBoxSizer(wxHORIZONTAL);
    row_->Add(image_, 0, wxALL, kBorder);
    row_->Add(label_, 1, wxTOP | wxRIGHT | wxBOTTOM | wxEXPAND, kBorder);
    row_->Show(image_, !icon.isEmpty());
    SetSizer(row_, true);
}

void MessageControl::setIcon(const Icon& icon)
{
    icon_ = icon;
    image_->setIcon(icon);
    row_->Show(image_, !icon.isEmpty());
    Layout();
}

void MessageControl::setText(const String& text)
{
    label_->SetLabel(text);
    Layout();
}

const String& MessageControl::text() const
{
    return label_->text();
}

} // namespace korr::gui::wx

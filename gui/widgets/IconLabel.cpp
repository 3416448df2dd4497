/*
 * Puts an image and a label side by side in a panel and brings a left press on any of the three
 * windows to one handler, which emits clicked. Colours set on the panel are handed to both
 * children, a font only to the label.
 */
#include "gui/widgets/IconLabel.h"

#include "gui/graphics/Icon.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"

#include <wx/sizer.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

IconLabel::IconLabel(wxWindow* parent, const Icon& icon, const String& text)
    : Panel(parent, "korrpanel", wxTAB_TRAVERSAL)
{
    image_ = new ImageWidget(this, icon);
    label_ = new Label(this, text);
    row_ = new wxBoxSizer(wxHORIZONTAL);
    row_->Add(image_, 0, 0, 0);
    row_->AddSpacer(5);
    row_->Add(label_, 1, wxALIGN_CENTER_VERTICAL, 0);
    SetSizer(row_, true);
    row_->SetSizeHints(this);
    SetSize(GetBestSize());
    // Mouse events do not travel up to parent windows, so a press on the icon or the text would be
    // missed if only the panel were bound.
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(image_),
                             static_cast<wxWindow*>(label_)})
        window->Bind(wxEVT_LEFT_DOWN, &IconLabel::onLeftDown, this);
}

bool IconLabel::SetBackgroundColour(const wxColour& colour)
{
    Panel::SetBackgroundColour(colour);
    if (image_)
        image_->SetBackgroundColour(colour);
    if (label_)
        label_->SetBackgroundColour(colour);
    return true;
}

bool IconLabel::SetForegroundColour(const wxColour& colour)
{
    Panel::SetForegroundColour(colour);
    if (image_)
        image_->SetForegroundColour(colour);
    if (label_)
        label_->SetForegroundColour(colour);
    return true;
}

bool IconLabel::SetFont(const wxFont& font)
{
    if (!Panel::SetFont(font))
        return false;
    // The panel keeps the new font even when the label refuses it.
    return label_ ? label_->SetFont(font) : false;
}

void IconLabel::onLeftDown(wxMouseEvent& event)
{
    // Skipped before the signal, so that the child's own handling still follows the press.
    event.Skip();
    const wxWeakRef<IconLabel> alive(this);
    clicked();
    // A clicked slot may have destroyed the label: the press then ends here,
    // as a skipped one would go on through the dead window's handlers.
    if (!alive)
        event.Skip(false);
}

} // namespace korr::gui::wx

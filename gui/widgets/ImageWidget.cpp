#include "gui/widgets/ImageWidget.h"

#include <wx/dcclient.h>

namespace korr::gui::wx {

ImageWidget::ImageWidget(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id, long style)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, style | wxFULL_REPAINT_ON_RESIZE),
      image_(image)
{
    Bind(wxEVT_PAINT, &ImageWidget::onPaint, this);
}

ImageWidget::ImageWidget(wxWindow* parent, const Icon& icon, wxWindowID id, long style)
    : ImageWidget(parent, toBitmapBundle(icon), id, style)
{
    icon_ = icon;
}

bool ImageWidget::Enable(bool enable)
{
    // The look follows the state.
    const bool changed = wxWindow::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}

void ImageWidget::setImage(const wxBitmapBundle& image)
{
    image_ = image;
    InvalidateBestSize();
    Refresh();
}

wxSize ImageWidget::DoGetBestClientSize() const
{
    if (!image_.IsOk())
        return {0, 0};
    return image_.GetPreferredLogicalSizeFor(this);
}

void ImageWidget::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (UseBgCol()) {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
    if (!image_.IsOk())
        return;
    wxBitmap bitmap = image_.GetBitmapFor(this);
    if (!bitmap.IsOk())
        return;
    if (!IsEnabled())
        bitmap = bitmap.ConvertToDisabled();
    const wxSize client = GetClientSize();
    const wxSize shown = bitmap.GetLogicalSize();
    dc.DrawBitmap(bitmap, (client.x - shown.x) / 2, (client.y - shown.y) / 2, true);
}

} // namespace korr::gui::wx

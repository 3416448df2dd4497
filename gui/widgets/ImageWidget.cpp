#include "gui/widgets/ImageWidget.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

ImageWidget::ImageWidget(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id, long style)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, style | wxFULL_REPAINT_ON_RESIZE),
      image_(image)
{
    // The toolkit asked the base class while it made the window.
    SetCanFocus(false);
    Bind(wxEVT_PAINT, &ImageWidget::onPaint, this);
    Bind(wxEVT_SIZE, &ImageWidget::onSize, this);
    updateBitmap();
}

ImageWidget::ImageWidget(wxWindow* parent, const Icon& icon, wxWindowID id, long style)
    : ImageWidget(parent, toBitmapBundle(icon), id, style)
{
    icon_ = icon;
}

void ImageWidget::setIcon(const Icon& icon)
{
    icon_ = icon;
    image_ = toBitmapBundle(icon);
    InvalidateBestSize();
    updateBitmap();
}

void ImageWidget::setStretch(bool stretch)
{
    stretch_ = stretch;
    updateBitmap();
}

void ImageWidget::updateBitmap()
{
    if (!image_.IsOk()) {
        bitmap_ = wxBitmap();
        if (!stretch_)
            SetMinSize(wxDefaultSize);
    } else if (stretch_) {
        const wxSize client = GetClientSize();
        IconSource* source = icon_.drawingSource();
        if (client.x <= 0 || client.y <= 0)
            bitmap_ = wxBitmap();
        else if (source)
            bitmap_ = source->scaledInside(client);
        else
            bitmap_ = fitBitmap(image_.GetBitmapFor(this), client);
    } else {
        bitmap_ = image_.GetBitmapFor(this);
        // Without an image there is nothing to keep room for.
        SetMinSize(bitmap_.IsOk() ? bitmap_.GetLogicalSize() : wxDefaultSize);
    }
    Refresh();
}

void ImageWidget::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (stretch_)
        updateBitmap();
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
    icon_ = Icon();
    InvalidateBestSize();
    updateBitmap();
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
    // A stretched image is drawn as rendered for the last size; otherwise the
    // bundle gives its bitmap at paint time, so that a new theme or scale
    // shows at the next paint.
    wxBitmap bitmap = stretch_ ? bitmap_ : (image_.IsOk() ? image_.GetBitmapFor(this) : wxBitmap());
    if (!bitmap.IsOk())
        return;
    if (!IsEnabled())
        bitmap = bitmap.ConvertToDisabled();
    const wxSize client = GetClientSize();
    const wxSize shown = bitmap.GetLogicalSize();
    dc.DrawBitmap(bitmap, (client.x - shown.x) / 2, (client.y - shown.y) / 2, true);
}

} // namespace korr::gui::wx

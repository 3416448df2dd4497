#include "app/dashboard/BitmapPanelBase.h"

#include "core/foundation/base/Logger.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace txcore {

using korr::String;
using korr::translate;

String imageFileFilter()
{
    return String("All Image Files|*.svg;*.png;*.jpg;*.jpeg;*.gif;*.bmp|"
                  "Scalable Vector Graphics (SVG) Files (*.svg)|*.svg|"
                  "BMP Files (*.bmp)|*.bmp|"
                  "GIF Files (*.gif)|*.gif|"
                  "JPEG Files (*.jpg)|*.jpg;*.jpeg|"
                  "PNG Files (*.png)|*.png");
}

wxRect fittedImageRect(const wxSize& image, const wxSize& client)
{
    if (image.x <= 0 || image.y <= 0 || client.x <= 0 || client.y <= 0)
        return wxRect();
    const double scale = std::min(double(client.x) / image.x, double(client.y) / image.y);
    const int width = std::max(1, int(image.x * scale));
    const int height = std::max(1, int(image.y * scale));
    return wxRect((client.x - width) / 2, (client.y - height) / 2, width, height);
}

BitmapPanelBase::BitmapPanelBase(wxWindow* parent, const wxString& name)
    : AppViewPanel(parent, name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, &BitmapPanelBase::onEraseBackground, this);
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { onPaint(event); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { onSize(event); });
}

void BitmapPanelBase::setImageFile(const String& path)
{
    file_ = path;
    image_ = wxImage();
    if (!path.empty()) {
        wxLogNull quiet;
        if (!image_.LoadFile(path) || !image_.IsOk()) {
            image_ = wxImage();
            korr::logging::logWarning(String("The image does not read: ") + path);
        }
    }
    layoutModified();
    Refresh();
}

bool BitmapPanelBase::chooseImage()
{
    wxFileDialog dialog(nullptr, translate(String("Select image")), wxString(), wxString(),
                        imageFileFilter(), kImagePickerStyle);
    if (korr::gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return false;
    wxString chosen = dialog.GetPath();
    if (chosen.empty())
        chosen = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    setImageFile(String(chosen));
    return true;
}

void BitmapPanelBase::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    korr::FilenamePolicy policy;
    policy.title = translate(String("Select Image"));
    policy.filter = imageFileFilter();
    policy.flags = int(kImagePickerStyle);
    korr::GuardedPtr<korr::gui::wx::Panel> self(this);
    auto file = makeProperty(
        policy,
        describeProperty(String("filename"), translate(String("Image Filename")),
                         translate(String("Selects filename to use for the displayed image"))),
        [self] {
            auto* panel = dynamic_cast<BitmapPanelBase*>(self.get());
            return panel ? panel->imageFile() : String();
        },
        [self](const String& path) {
            if (auto* panel = dynamic_cast<BitmapPanelBase*>(self.get()))
                panel->setImageFile(path);
        });
    model.addProperty(file.get());
}

void BitmapPanelBase::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
}

void BitmapPanelBase::setPageBackground(const wxColour& colour)
{
    background_ = colour;
    Refresh();
}

void BitmapPanelBase::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(background_.IsOk() ? background_ : GetBackgroundColour()));
    dc.Clear();
    if (!image_.IsOk())
        return;
    const wxRect area = fittedImageRect(image_.GetSize(), GetClientSize());
    if (area.IsEmpty())
        return;
    dc.DrawBitmap(wxBitmap(image_.Scale(area.width, area.height, wxIMAGE_QUALITY_HIGH)),
                  area.GetPosition(), true);
}

void BitmapPanelBase::onSize(wxSizeEvent& event)
{
    Refresh();
    event.Skip();
}

} // namespace txcore

#include "app/dashboard/BitmapPanelBase.h"

#include "app/views/ViewRegistry.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <cmath>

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

BitmapPanelBase::~BitmapPanelBase() = default;

namespace {

bool isSvgPath(const String& path)
{
    return wxFileName(path).GetExt().Lower() == "svg";
}

// The vector picture of the file, or null (the reason logged).
std::unique_ptr<korr::gui::wx::SvgDocument> readSvg(const String& path)
{
    using korr::gui::wx::SvgDocument;
    // The reader refuses longer texts; a larger file is not read at all.
    if (korr::fileSize(path) > SvgDocument::kMaxTextBytes) {
        korr::logging::logWarning(String("The image is too large: "), path);
        return nullptr;
    }
    auto document = std::make_unique<SvgDocument>();
    try {
        document->parse(korr::readTextFile(path));
    } catch (const korr::Exception& error) {
        korr::logging::logWarning(String("The image does not read: "), path, String(": "),
                                  error.message());
        return nullptr;
    }
    return document;
}

} // namespace

void BitmapPanelBase::setImageFile(const String& path)
{
    file_ = path;
    image_ = wxImage();
    svg_.reset();
    if (!path.empty()) {
        if (isSvgPath(path)) {
            svg_ = readSvg(path);
        } else {
            wxLogNull quiet;
            if (!image_.LoadFile(path) || !image_.IsOk()) {
                image_ = wxImage();
                korr::logging::logWarning(String("The image does not read: ") + path);
            }
        }
    }
    layoutModified();
    Refresh();
}

wxSize BitmapPanelBase::pictureSize() const
{
    if (image_.IsOk())
        return image_.GetSize();
    if (!svg_)
        return wxSize();
    const wxRect2DDouble box = svg_->box();
    if (!std::isfinite(box.m_width) || !std::isfinite(box.m_height) || box.m_width <= 0 ||
        box.m_height <= 0)
        return wxSize();
    return wxSize(std::max(1, int(std::lround(box.m_width))),
                  std::max(1, int(std::lround(box.m_height))));
}

wxBitmap BitmapPanelBase::renderPicture(const wxSize& size, const wxColour& background) const
{
    if (size.x <= 0 || size.y <= 0)
        return wxBitmap();
    if (image_.IsOk())
        return wxBitmap(
            image_.GetSize() == size ? image_ : image_.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
    if (!svg_)
        return wxBitmap();
    wxImage canvas(size);
    canvas.SetRGB(wxRect(size), background.Red(), background.Green(), background.Blue());
    canvas.InitAlpha();
    std::fill_n(canvas.GetAlpha(), std::size_t(size.x) * std::size_t(size.y), 0xff);
    wxBitmap bitmap(canvas, 32);
    svg_->render(bitmap, 1.0, wxRect2DDouble(0, 0, size.x, size.y));
    return bitmap;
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
    const wxRect area = fittedImageRect(pictureSize(), GetClientSize());
    if (area.IsEmpty())
        return;
    const wxBitmap picture =
        renderPicture(area.GetSize(), background_.IsOk() ? background_ : GetBackgroundColour());
    if (picture.IsOk())
        dc.DrawBitmap(picture, area.GetPosition(), true);
}

void BitmapPanelBase::onSize(wxSizeEvent& event)
{
    Refresh();
    event.Skip();
}

// ---- BitmapView ----

BitmapView::BitmapView(wxWindow* parent) : BitmapPanelBase(parent, "BitmapView") {}

void registerBitmapView()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    if (!registry.isRegistered(String("BitmapView")))
        registry.registerView<BitmapView>(String("BitmapView"));
}

} // namespace txcore

/*
 * Shows one picture, raster or SVG, in a dashboard panel and stores it inside the saved layout. A
 * picture arrives through loadImage (file dialog, dropped file or filename property) or through
 * serialize, and is held either as an image or as a parsed drawing with its source text. Changes
 * to the picture, size or look go through invalidateLayout, which marks the cached bitmap stale;
 * the next paint rebuilds it in scaledBitmap and places it by the alignment bits. The free
 * functions hold the size, alignment, PNG and base64 work and need no panel.
 */
#include "app/dashboard/BitmapPanelBase.h"

#include "app/docking/model/DockArchive.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Base64.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

String imageFileFilter()
{
    return String("All Image Files|*.svg;*.png;*.jpg;*.jpeg;*.gif;*.bmp|"
                  "Scalable Vector Graphics (SVG) Files (*.svg)|*.svg|"
                  "BMP Files (*.bmp)|*.bmp|"
                  "GIF Files (*.gif)|*.gif|"
                  "JPEG Files (*.jpg)|*.jpg;*.jpeg|"
                  "PNG Files (*.png)|*.png");
}

wxSize imageTargetSize(const wxSize& picture, const wxSize& client, bool stretch,
                       bool fixedAspectRatio)
{
    // Without stretching the picture keeps its own size, even when it is larger than the client
    // area.
    if (!stretch)
        return picture;
    // The check on the picture's sides also keeps the divisions below from dividing by zero.
    if (!fixedAspectRatio || picture.x <= 0 || picture.y <= 0)
        return client;
    // The smaller ratio makes the whole picture fit. A 400 x 200 picture in a 200 x 200 client
    // gives min(0.5, 1.0) = 0.5, so 200 x 100.
    const double k = std::min(double(client.x) / picture.x, double(client.y) / picture.y);
    return wxSize(int(picture.x * k), int(picture.y * k));
}

// Bits 0-1 of the alignment hold the horizontal choice and bits 2-3 the vertical one. The value 9
// (binary 1001) means 1 across, centred, and 2 down, at the bottom.
wxPoint alignedImageOrigin(const wxSize& image, const wxSize& client, std::uint8_t alignment)
{
    // For a size of 100 in a room of 200 the choices 0, 1 and 2 give 0, 50 and 100. An image
    // larger than the room gets a negative origin when centred or end-aligned: 300 in 200,
    // centred, starts at -50 and is cropped on both sides. The unused value 3 counts as 0.
    const auto place = [](int size, int room, int how) {
        switch (how) {
        case 1:
            return (room - size) / 2;
        case 2:
            return room - size;
        default:
            return 0;
        }
    };
    return wxPoint(place(image.x, client.x, alignment & 0x3),
                   place(image.y, client.y, (alignment >> 2) & 0x3));
}

namespace {

void ensurePngHandler()
{
    // The handler list is global to wxImage, so the handler is added just once; wxImage then owns
    // it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

bool isSvgPath(const String& path)
{
    // The extension alone decides, in any letter case; the content is not looked at.
    return wxFileName(path).GetExt().Lower() == "svg";
}

String tooLargeText(std::uint64_t width, std::uint64_t height)
{
    return String(translate("The picture is too large (%1 x %2 pixels)."))
        .arg((long long)width)
        .arg((long long)height);
}

// Decodes the bytes as an image of any type, refusing a PNG whose header
// gives more than the pixel bound (and any picture that decoded larger).
wxImage decodeImageBytes(std::string_view bytes, String* why)
{
    // The PNG size is checked from the header, before decoding allocates memory for the pixels.
    // The product is taken in 64 bits, because 65536 x 65536 would wrap to 0 in 32 bits.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (pngDimensions(bytes, width, height) &&
        std::uint64_t(width) * std::uint64_t(height) > kMaxImagePixels) {
        if (why)
            *why = tooLargeText(width, height);
        return wxImage();
    }
    // Silences wxWidgets' own log messages until the function returns; the caller gets the reason
    // through `why` instead.
    wxLogNull quiet;
    // The stream reads straight from the caller's bytes without copying them, so they must stay
    // alive until the decoding is done.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY) || !image.IsOk()) {
        if (why)
            *why = String(translate("File is corrupted or format not supported."));
        return wxImage();
    }
    // For formats other than PNG the size is known only here, after decoding.
    if (std::uint64_t(image.GetWidth()) * std::uint64_t(image.GetHeight()) > kMaxImagePixels) {
        if (why)
            *why = tooLargeText(std::uint64_t(image.GetWidth()), std::uint64_t(image.GetHeight()));
        return wxImage();
    }
    return image;
}

// The vector picture of the text, or null (the reason in `why`).
std::unique_ptr<gw::SvgDocument> parseSvg(const std::string& text, String* why)
{
    auto document = std::make_unique<gw::SvgDocument>();
    try {
        // A parse failure arrives as an exception and is turned into a null result, so callers
        // need no try block for it.
        document->parse(text);
    } catch (const korr::Exception& error) {
        if (why)
            *why = error.message();
        return nullptr;
    }
    return document;
}

} // namespace

// Reads the size from the first 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk type, then
// width and height. On false the two outputs are left untouched, and nothing beyond the header is
// checked.
bool pngDimensions(std::string_view bytes, std::uint32_t& width, std::uint32_t& height)
{
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature),
                                         reinterpret_cast<const unsigned char*>(bytes.data())))
        return false;
    if (bytes.substr(12, 4) != "IHDR")
        return false;
    // PNG stores its numbers with the high byte first, so 00 00 01 02 reads as 258. The unsigned
    // view keeps bytes above 0x7f from being sign-extended.
    const auto word = [&](std::size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
               (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
    };
    width = word(16);
    height = word(20);
    return true;
}

// Gives the image as PNG in base64, the form decodePictureData reads back. An invalid image or a
// failed save gives an empty string, which reads back as no picture.
std::string encodePictureData(const wxImage& image)
{
    if (!image.IsOk())
        return {};
    ensurePngHandler();
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_PNG))
        return {};
    std::vector<std::uint8_t> bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    return korr::encodeBase64(bytes);
}

// Accepts base64 of a PNG only, unlike loadImage, which takes other formats too. Empty input means
// there is no picture: the result is an invalid image with `why` left empty, so callers can tell
// it from a failure.
wxImage decodePictureData(std::string_view base64, String* why)
{
    if (why)
        why->clear();
    if (base64.empty())
        return wxImage();
    std::string bytes;
    try {
        korr::decodeBase64(base64, bytes);
    } catch (const korr::Exception& error) {
        if (why)
            *why = error.message();
        return wxImage();
    }
    // LoadFile can recognise PNG data only when its handler is registered, so this must come
    // before the decoding.
    ensurePngHandler();
    wxLogNull quiet;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!pngDimensions(bytes, width, height)) {
        if (why)
            *why = String(translate("The picture is no PNG image."));
        return wxImage();
    }
    return decodeImageBytes(bytes, why);
}

// Reads what serializePicture writes, in the same order: first the image, then the drawing. At
// most one of the two is set in the result, and the image wins.
LayoutPicture readLayoutPicture(korr::Archive& archive)
{
    LayoutPicture picture;
    const bool named = archiveKeepsNames(archive);
    // An archive without names can't be asked what it holds, so both elements are read there
    // unconditionally, in step with the writer, which always writes both. With names, a missing
    // element is simply skipped.
    if (!named || archive.hasElement(L"img")) {
        DockArchiveElement img(L"img", archive);
        if (img) {
            String name;
            if (named)
                korr::transferAttribute(archive, L"name", name);
            String data;
            {
                DockArchiveElement element(L"data", archive);
                if (element)
                    korr::transferContent(archive, data);
            }
            // Data that comes with a non-empty name attribute is read but not decoded, which
            // leaves the picture empty without a problem text.
            if (name.empty())
                picture.image = decodePictureData(data.toUtf8(), &picture.problem);
        }
    }
    // With names the drawing is looked for only when no image was decoded, including when decoding
    // the image failed.
    if (!named || (!picture.image.IsOk() && archive.hasElement(L"svg"))) {
        DockArchiveElement element(L"svg", archive);
        if (element) {
            String text;
            korr::transferContent(archive, text);
            std::string utf8 = text.toUtf8();
            // Without names the text has already been consumed to keep the reading position, and
            // is dropped here if an image was found.
            if (!picture.image.IsOk() && !utf8.empty()) {
                // A drawing that does not parse is no picture, and not reported.
                String ignored;
                picture.svg = parseSvg(utf8, &ignored);
                // The source text is kept beside the parsed drawing because saving writes this
                // text, not the drawing.
                if (picture.svg)
                    picture.svgText = std::move(utf8);
            }
        }
    }
    return picture;
}

// ---- drop target -------------------------------------------------------------------------------

BitmapPanelFileDropTarget::BitmapPanelFileDropTarget(BitmapPanelBase* view)
    : view_(static_cast<gw::Panel*>(view))
{}

wxDragResult BitmapPanelFileDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult)
{
    // Answers with a link whatever action the source suggests.
    return wxDragLink;
}

bool BitmapPanelFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    // The cast gives null when the pointer no longer leads to a panel of this type; the drop is
    // then ignored.
    auto* view = dynamic_cast<BitmapPanelBase*>(view_.get());
    // Only the first of several dropped files is loaded.
    if (view && !files.empty())
        view->loadImage(String(files[0]));
    // The drop counts as handled even if the load failed, as loadImage has by then told the user.
    return true;
}

// ---- the view ----------------------------------------------------------------------------------

BitmapPanelBase::BitmapPanelBase(wxWindow* parent, const wxString& name)
    : AppViewPanel(parent, name)
{
    setBestSize(gw::scaleByDpi(this, 200, 200));
    // wxAutoBufferedPaintDC, used in onPaint, requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, &BitmapPanelBase::onEraseBackground, this);
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { onPaint(event); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { onSize(event); });
    // The window takes ownership of the drop target and deletes it.
    SetDropTarget(new BitmapPanelFileDropTarget(this));
}

BitmapPanelBase::~BitmapPanelBase() = default;

// Drops the picture in all its forms but leaves the file name and the stale flag alone, so callers
// follow it with invalidateLayout.
void BitmapPanelBase::clearPicture()
{
    svgText_.clear();
    svg_.reset();
    image_ = wxImage();
    scaled_ = wxBitmap();
}

// Replaces the picture with the one in the file. The old picture goes and the new name is recorded
// before anything is read, so after a failure the panel is empty but still names the file. An
// empty path just clears the picture and returns true.
bool BitmapPanelBase::loadImage(const String& path)
{
    String error;
    clearPicture();
    file_ = path;
    try {
        if (!path.empty()) {
            if (!korr::isRegularFile(path)) {
                error = String(translate("File not found."));
            } else if (isSvgPath(path)) {
                // The size is tested before reading, so an oversized file is never brought into
                // memory.
                if (korr::fileSize(path) > gw::SvgDocument::kMaxTextBytes) {
                    error = String(translate("The picture is too large."));
                } else {
                    std::string text = korr::readTextFile(path);
                    svg_ = parseSvg(text, &error);
                    if (svg_)
                        svgText_ = std::move(text);
                }
            } else {
                // The string with the file's bytes is a temporary that lives until the call
                // returns, long enough for the view the decoder takes of it.
                image_ = decodeImageBytes(korr::readTextFile(path), &error);
            }
        }
    } catch (const korr::Exception& failure) {
        clearPicture();
        error = failure.message();
    }
    // Done on success and failure alike, and before the modal message, so the panel is already
    // marked for repainting when the box opens.
    invalidateLayout();
    layoutModified();
    if (error.empty())
        return true;
    const String message = String(translate("Failed to load image\n\n\"%1\"\n\n")).arg(path);
    gw::showError(message + error, wxOK | wxICON_ERROR, nullptr);
    return false;
}

void BitmapPanelBase::setImageFilename(const String& path)
{
    // serialize sets this flag while the base class is serialized. Loading the file then would
    // replace the picture just taken from the layout, so only the name is kept: the full path if
    // it exists here, otherwise the bare file name, as in "pics/a.png" to "a.png".
    if (!loadingArchive_) {
        loadImage(path);
        return;
    }
    // The picture comes from the layout; the name is only recorded.
    file_ = path.empty() || korr::pathExists(path) ? path : String(wxFileName(path).GetFullName());
}

// Gives the natural size in pixels, or an empty size if there is no usable picture.
wxSize BitmapPanelBase::pictureSize() const
{
    if (image_.IsOk())
        return image_.GetSize();
    if (!svg_)
        return wxSize();
    const wxRect2DDouble box = svg_->box();
    // A drawing's box may be infinite, NaN or empty; none of these can be turned into a pixel
    // size.
    if (!std::isfinite(box.m_width) || !std::isfinite(box.m_height) || box.m_width <= 0 ||
        box.m_height <= 0)
        return wxSize();
    // Capping at 1e6 before rounding keeps the value within int, and the lower bound of 1 keeps a
    // tiny drawing visible: a width of 0.3 rounds to 0 and becomes 1.
    return wxSize(std::max(1, int(std::lround(std::min(box.m_width, 1e6)))),
                  std::max(1, int(std::lround(std::min(box.m_height, 1e6)))));
}

wxBitmap BitmapPanelBase::renderPicture(const wxSize& size, const wxColour& background) const
{
    // The bound is applied again here because stretching can ask for more pixels than the picture
    // itself has.
    if (size.x <= 0 || size.y <= 0 ||
        std::uint64_t(size.x) * std::uint64_t(size.y) > kMaxImagePixels)
        return wxBitmap();
    if (image_.IsOk())
        return wxBitmap(
            image_.GetSize() == size ? image_ : image_.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH),
            32);
    if (!svg_)
        return wxBitmap();
    wxImage canvas(size);
    // The drawing is rendered onto an opaque canvas in the background colour, so the colour
    // becomes part of the bitmap. That is why a colour change must also invalidate the cache. An
    // image instead keeps its own transparency and is blended in onPaint.
    canvas.SetRGB(wxRect(size), background.Red(), background.Green(), background.Blue());
    canvas.InitAlpha();
    std::fill_n(canvas.GetAlpha(), std::size_t(size.x) * std::size_t(size.y), 0xff);
    wxBitmap bitmap(canvas, 32);
    svg_->render(bitmap, 1.0, wxRect2DDouble(0, 0, size.x, size.y));
    return bitmap;
}

// Renders only when the stale flag is set and otherwise returns the cached bitmap. An invalid
// bitmap is cached too, so a panel without a picture does not retry on each paint.
const wxBitmap& BitmapPanelBase::scaledBitmap()
{
    if (stale_) {
        const wxSize target =
            imageTargetSize(pictureSize(), GetClientSize(), stretch_, fixedAspectRatio_);
        scaled_ = renderPicture(target, shownBackground());
        stale_ = false;
    }
    return scaled_;
}

bool BitmapPanelBase::chooseImage()
{
    wxFileDialog dialog(nullptr, translate(String("Select image")), wxString(), wxString(),
                        imageFileFilter(), kImagePickerStyle);
    if (korr::gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return false;
    wxString chosen = dialog.GetPath();
    // Falls back to joining directory and file name when the dialog gives no full path.
    if (chosen.empty())
        chosen = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    // The result is not passed on: true from this method means a file was chosen, not that it
    // loaded.
    loadImage(String(chosen));
    return true;
}

void BitmapPanelBase::setStretch(bool on)
{
    stretch_ = on;
    invalidateLayout();
    layoutModified();
}

void BitmapPanelBase::setFixedAspectRatio(bool on)
{
    fixedAspectRatio_ = on;
    invalidateLayout();
    layoutModified();
}

// Replaces bits 0-1 and keeps the vertical choice in bits 2-3: with 9 stored, setAlignX(2) gives 8
// | 2 = 10.
void BitmapPanelBase::setAlignX(int value)
{
    alignment_ = std::uint8_t((alignment_ & ~0x3) | (value & 0x3));
    invalidateLayout();
    layoutModified();
}

// Replaces bits 2-3 and keeps the horizontal choice: with 10 stored, setAlignY(1) gives 2 | 4 = 6.
void BitmapPanelBase::setAlignY(int value)
{
    alignment_ = std::uint8_t((alignment_ & ~0xC) | ((value << 2) & 0xC));
    invalidateLayout();
    layoutModified();
}

// The panel's own colour comes first, then the page's, then the window's default.
wxColour BitmapPanelBase::shownBackground() const
{
    if (backgroundColour_.isSet())
        return backgroundColour_.toWxColour();
    return pageBackground_.IsOk() ? pageBackground_ : GetBackgroundColour();
}

// Only marks the bitmap and asks for a repaint. Rendering waits for the paint event, so several
// changes in a row cost one rendering.
void BitmapPanelBase::invalidateLayout()
{
    stale_ = true;
    Refresh(true);
}

namespace {

// "Align X" and "Align Y": a choice whose text and script value are the
// label; an unknown label gives the first item. Disabled while read-only.
struct AlignPolicy : korr::ChoicePolicy<int>
{
    korr::Variant toVariant(const int& value) const { return korr::Variant(toText(value)); }
    bool fromVariant(const korr::Variant& v, int& out) const { return fromText(v.toString(), out); }
    // The default is 1, centred, which differs from the fallback of 0 used for an unknown label.
    static bool isDefault(const int& value) { return value == 1; }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        wxWindow* editor = korr::ChoicePolicy<int>::createEditor(property, parent, style);
        if (editor && property.isReadOnly())
            editor->Enable(false);
        return editor;
    }
};

AlignPolicy alignPolicy(const char* first, const char* last)
{
    AlignPolicy policy;
    // The numbers are the two-bit codes that alignedImageOrigin switches on and that the layout
    // stores, so they must stay in step.
    policy.choices = {{translate(String(first)), 0},
                      {translate(String("Center")), 1},
                      {translate(String(last)), 2}};
    policy.fallback = 0;
    return policy;
}

} // namespace

void BitmapPanelBase::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    using korr::makeProperty;
    AppViewPanel::defineProperties(model);
    // The accessors below hold this guarded pointer rather than `this`, so a property used after
    // the panel has gone finds null: getters then return a fixed value and setters do nothing.
    korr::GuardedPtr<gw::Panel> self(this);
    const auto reach = [self] { return dynamic_cast<BitmapPanelBase*>(self.get()); };

    korr::FilenamePolicy policy;
    policy.title = translate(String("Select Image"));
    policy.filter = imageFileFilter();
    policy.flags = int(kImagePickerStyle);
    auto file = makeProperty(
        policy,
        describeProperty(String("image"), translate(String("Image Filename")),
                         translate(String("Selects filename to use for the displayed image"))),
        [reach] {
            auto* panel = reach();
            return panel ? panel->imageFilename() : String();
        },
        [reach](const String& path) {
            if (auto* panel = reach())
                panel->setImageFilename(path);
        });
    model.addProperty(file.get());

    korr::PropertyCategory* style =
        model.findOrAddCategory(String("style"), translate(String("Style")));
    korr::RCPtr<korr::SmartColourProperty> background(new korr::SmartColourProperty(
        String("background_colour"), translate(String("Background Colour")), backgroundColour_,
        translate(String("Background colour for the image panel"))));
    model.addProperty(background.get(), style);

    // The member pointers let one helper build both switches; `get` and `set` are copied into the
    // accessors because they outlive this call.
    const auto yesNo = [&](const char* id, const char* name, const char* help,
                           bool (BitmapPanelBase::*get)() const,
                           void (BitmapPanelBase::*set)(bool)) {
        auto p = makeProperty(
            korr::YesNoPolicy(),
            describeProperty(String(id), translate(String(name)), translate(String(help))),
            [reach, get] {
                auto* panel = reach();
                return panel ? (panel->*get)() : true;
            },
            [reach, set](const bool& on) {
                if (auto* panel = reach())
                    (panel->*set)(on);
            });
        model.addProperty(p.get(), style);
    };
    yesNo("stretch", "Stretch", "Stretch image to fill view", &BitmapPanelBase::stretch,
          &BitmapPanelBase::setStretch);
    yesNo("fixed_aspect_ratio", "Fixed Aspect Ratio", "Maintain image aspect ratio when resizing.",
          &BitmapPanelBase::fixedAspectRatio, &BitmapPanelBase::setFixedAspectRatio);

    // The flag selects the axis, so both alignment properties share this code and differ only in
    // labels and target bits.
    const auto align = [&](const char* id, const char* name, const char* help, AlignPolicy choice,
                           bool horizontal) {
        auto p = makeProperty(
            std::move(choice),
            describeProperty(String(id), translate(String(name)), translate(String(help))),
            [reach, horizontal] {
                auto* panel = reach();
                return panel ? (horizontal ? panel->alignX() : panel->alignY()) : 1;
            },
            [reach, horizontal](const int& value) {
                if (auto* panel = reach())
                    horizontal ? panel->setAlignX(value) : panel->setAlignY(value);
            });
        model.addProperty(p.get(), style);
    };
    align("align_x", "Align X", "Horizontal image alignment.", alignPolicy("Left", "Right"), true);
    align("align_y", "Align Y", "Vertical image alignment.", alignPolicy("Top", "Bottom"), false);

    // A picked background colour shows at once.
    model.propertyChangedSignal.connect(static_cast<gw::Panel*>(this),
                                        [this](korr::Property*) { invalidateLayout(); });
}

void BitmapPanelBase::serializePicture(korr::Archive& archive)
{
    const bool named = archiveKeepsNames(archive);
    if (!archive.loading()) {
        // An archive without names gets both elements every time, even empty ones, since the
        // reader relies on their position. With names only the one that holds a picture is
        // written.
        if (!named || image_.IsOk()) {
            DockArchiveElement img(L"img", archive);
            if (img) {
                String data = String::fromUtf8(encodePictureData(image_));
                DockArchiveElement element(L"data", archive);
                if (element)
                    korr::transferContent(archive, data);
            }
        }
        if (!named || (!image_.IsOk() && svg_)) {
            DockArchiveElement element(L"svg", archive);
            if (element) {
                // The text is written empty when there is an image, so a layout never carries
                // both.
                String text = String::fromUtf8(image_.IsOk() ? std::string() : svgText_);
                korr::transferContent(archive, text);
            }
        }
        return;
    }
    // Cleared first, so that loading a layout without a picture leaves the panel empty instead of
    // keeping the old one.
    clearPicture();
    LayoutPicture picture = readLayoutPicture(archive);
    image_ = std::move(picture.image);
    svg_ = std::move(picture.svg);
    svgText_ = std::move(picture.svgText);
    // A damaged picture is only logged and the rest of the layout goes on loading.
    if (!picture.problem.empty())
        korr::logging::logWarning(String("The layout's picture was not read: "), picture.problem);
}

// Handles both saving and loading. The order of the elements is part of the format for archives
// without names: stretch, aspect, alignment, picture, then the base class data.
void BitmapPanelBase::serialize(korr::Archive& archive)
{
    // Loading works on copies that start with the current values, so an element that is absent
    // leaves its setting as it was.
    bool stretch = stretch_;
    bool fixed = fixedAspectRatio_;
    String align = korr::toString(int(alignment_));
    {
        DockArchiveElement element(L"stretch", archive);
        if (element)
            korr::transferContent(archive, stretch);
    }
    {
        DockArchiveElement element(L"fixed_aspect", archive);
        if (element)
            korr::transferContent(archive, fixed);
    }
    {
        DockArchiveElement element(L"align", archive);
        if (element)
            korr::transferContent(archive, align);
    }
    serializePicture(archive);
    if (archive.loading()) {
        stretch_ = stretch;
        fixedAspectRatio_ = fixed;
        bool ok = false;
        const std::int32_t value = align.toInt(&ok);
        // The alignment is stored as decimal text, such as "9". Text that is no number, or a value
        // outside the four bits (0 to 15), keeps the present alignment.
        if (ok && value >= 0 && value <= 0xF)
            alignment_ = std::uint8_t(value);
    }
    {
        // The destructor resets the flag even if the base class throws; otherwise setImageFilename
        // would stop loading files from then on.
        struct Guard
        {
            bool& flag;
            explicit Guard(bool& f) : flag(f) { flag = true; }
            ~Guard() { flag = false; }
        } guard(loadingArchive_);
        AppViewPanel::serialize(archive);
    }
    if (archive.loading())
        invalidateLayout();
}

void BitmapPanelBase::setPageBackground(const wxColour& colour)
{
    pageBackground_ = colour;
    invalidateLayout();
}

void BitmapPanelBase::onSettingsChanged(wxEvent& event)
{
    invalidateLayout();
    AppViewPanel::onSettingsChanged(event);
}

void BitmapPanelBase::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                          wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<gw::Panel> self(this);
    gw::Icon icon;
    // The icon is optional: if it can't be loaded, the menu item appears without it.
    try {
        icon = gw::loadIcon("gauge-image.png");
    } catch (const korr::Exception&) {
    }
    // Run from the main loop once the menu has gone, and only while the
    // view lives.
    menu.appendItemWithIcon(translate(String("&Load Image...")), icon, [self] {
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
            if (auto* view = dynamic_cast<BitmapPanelBase*>(self.get()))
                view->chooseImage();
        }));
    });
}

gw::Icon BitmapPanelBase::icon()
{
    try {
        return gw::loadIcon("gauge-image.png");
    } catch (const korr::Exception&) {
        return {};
    }
}

void BitmapPanelBase::onPaint(wxPaintEvent&)
{
    // Drawing goes to a buffer first where the platform doesn't buffer by itself, which avoids
    // flicker between the background and the picture.
    wxAutoBufferedPaintDC dc(this);
    const wxColour background = shownBackground();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    const wxSize client = GetClientSize();
    dc.DrawRectangle(wxRect(client));
    const wxBitmap& picture = scaledBitmap();
    // Without a bitmap the panel shows just the background drawn above.
    if (!picture.IsOk())
        return;
    // The last argument turns on transparency, so the background shows through the clear parts of
    // an image.
    dc.DrawBitmap(picture, alignedImageOrigin(picture.GetSize(), client, alignment_), true);
}

void BitmapPanelBase::onSize(wxSizeEvent& event)
{
    // Even an unstretched picture needs this, because its aligned position depends on the client
    // size.
    invalidateLayout();
    // Skipping lets the other size handlers run as well.
    event.Skip();
}

// ---- BitmapView ----

BitmapView::BitmapView(wxWindow* parent) : BitmapPanelBase(parent, "BitmapView") {}

void registerBitmapView()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    // The check makes repeated calls harmless. The name matches the one the constructor gives the
    // panel.
    if (!registry.isRegistered(String("BitmapView")))
        registry.registerView<BitmapView>(String("BitmapView"));
}

} // namespace txcore

/*
 * Draws icons through their sources at a percent scale, derives tinted or backed variants, and
 * converts icons to and from archives and wxWidgets bitmap bundles. An icon is a light handle on a
 * shared source: the variants wrap that source in another one rather than changing pixels, so work
 * happens when a bitmap is asked for. Saving tests the kind of source and writes the form that
 * keeps most of it; loading looks for the same forms and rebuilds the wrappers from the inside
 * out. Both recurse for nested icons.
 */
#include "gui/graphics/Icon.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Base64.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/IconSourceIco.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace korr::gui::wx {

wxBitmap IconSource::scaledInside(const wxSize& size)
{
    return fitBitmap(bitmap(maxScale()), size);
}

bool sameIconSource(const IconSource* a, const IconSource* b)
{
    // Equal pointers, two nulls included, end the test here; a null and a source differ, and
    // equals is called only when both exist.
    if (a == b)
        return true;
    return a && b && a->equals(*b);
}

bool sameIconSource(const std::shared_ptr<const IconSource>& a,
                    const std::shared_ptr<const IconSource>& b)
{
    return sameIconSource(a.get(), b.get());
}

wxBitmap fitBitmap(const wxBitmap& bitmap, const wxSize& size)
{
    if (!bitmap.IsOk() || size.x <= 0 || size.y <= 0)
        return wxBitmap();
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    // The largest size of the bitmap's aspect inside `size`.
    int fitW = size.x;
    // The width is filled first. A 32 x 16 bitmap in 16 x 16 gives a height of 16 * 16 / 32 = 8,
    // which fits. A 16 x 32 one gives 32, too tall, so the height becomes 16 and the width 16 * 16
    // / 32 = 8. The products are 64-bit so that large sides do not overflow.
    int fitH = int(std::int64_t(h) * size.x / w);
    if (fitH > size.y) {
        fitH = size.y;
        fitW = int(std::int64_t(w) * size.y / h);
    }
    // Integer division can reach 0 for very flat or narrow bitmaps: 1000 x 1 in 16 x 16 gives a
    // height of 16 / 1000 = 0, and an image cannot be scaled to that.
    fitW = std::max(fitW, 1);
    fitH = std::max(fitH, 1);
    wxBitmap result;
    if (fitW == w && fitH == h)
        result = bitmap;
    else
        result = wxBitmap(bitmap.ConvertToImage().Scale(fitW, fitH, wxIMAGE_QUALITY_HIGH), 32);
    // The size asked for is in pixels, so a factor carried over from the input must not make the
    // result count as smaller.
    result.SetScaleFactor(1.0);
    return result;
}

Icon Icon::fromBitmap(wxBitmap bitmap)
{
    return Icon(std::make_shared<IconSourceScaled>(std::move(bitmap), 100));
}

IconSource* Icon::drawingSource() const
{
    // The cast gives null both for an empty icon and for a source that is not an IconSource, so
    // callers have one test for "nothing to draw".
    return dynamic_cast<IconSource*>(source().get());
}

std::shared_ptr<IconSource> Icon::sharedSource() const
{
    return std::dynamic_pointer_cast<IconSource>(source());
}

String Icon::name() const
{
    // An icon loaded from a file goes by its path; the source's name is used only without one.
    if (!path().empty())
        return path();
    const IconSource* s = drawingSource();
    return s ? s->name() : String();
}

wxBitmap Icon::bitmap(int scalePercent) const
{
    IconSource* s = drawingSource();
    return s ? s->bitmap(scalePercent) : wxBitmap();
}

wxBitmap Icon::bitmapFor(const wxWindow* window) const
{
    // Without a window the application's top window decides the scale; if there is none either,
    // dpiPercent receives null.
    if (!window && wxTheApp)
        window = wxTheApp->GetTopWindow();
    return bitmap(dpiPercent(window));
}

wxBitmapBundle Icon::bundle() const
{
    if (isEmpty())
        return wxBitmapBundle();
    wxVector<wxBitmap> bitmaps;
    for (const int scale : {100, 125, 150, 200, 300, 400}) {
        wxBitmap b = bitmap(scale);
        if (!b.IsOk())
            continue;
        // The factor makes all the bitmaps count as one logical size: a 16-pixel icon drawn at 150
        // percent has 24 pixels, and 24 / 1.5 is 16 again. Unlike toBitmapBundle, this draws all
        // its scales up front.
        b.SetScaleFactor(scale / 100.0);
        bitmaps.push_back(b);
    }
    return wxBitmapBundle::FromBitmaps(bitmaps);
}

Icon Icon::colourised(const wxColour& colour) const
{
    return Icon(std::make_shared<IconSourceColourized>(sharedSource(), colour));
}

Icon Icon::disabled() const
{
    if (isEmpty())
        return Icon();
    return colourised(systemColour(17));
}

Icon Icon::withBackground(const wxColour& colour) const
{
    const SmartColour c = toSmartColour(colour);
    return Icon(std::make_shared<IconSourceBackground>(sharedSource(), c, c, 0));
}

Icon Icon::highlighted() const
{
    return withBackground(systemColour(13));
}

Icon Icon::withFaintBackground() const
{
    return withBackground(mixColours(systemColour(15), systemColour(18), 0.1));
}

bool Icon::loadFile(const String& path)
{
    // The icon is emptied before any test, so a failed load leaves neither the old image nor the
    // old path.
    static_cast<ui::Icon&>(*this) = ui::Icon();
    // Only a regular file: a path from a stored layout must not make the
    // reader wait on a pipe or a device.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path.toUtf8(), error))
        return false;
    wxBitmap bitmap;
    {
        // A file that does not load gives false, not a message box.
        wxLogNull quiet;
        if (!bitmap.LoadFile(path, wxBITMAP_TYPE_ANY) || !bitmap.IsOk())
            return false;
    }
    // The path is kept with the pixels, so that writeIcon can store a "src" reference instead of
    // the image.
    static_cast<ui::Icon&>(*this) =
        ui::Icon(std::make_shared<IconSourceScaled>(std::move(bitmap), 100), path);
    return true;
}

// ---- the archive form ------------------------------------------------------------

bool transferColourAttribute(Archive& archive, const wchar_t* name, RgbaColour& colour)
{
    // Text is the form in the archive, so the colour is formatted before the transfer when saving
    // and parsed after it when loading. If the transfer fails, the colour keeps the caller's
    // value, which readColourised uses as its default.
    String text;
    if (!archive.loading())
        text = colourHexText(colour);
    if (!transferAttribute(archive, name, text))
        return false;
    if (archive.loading())
        parseColour(text, colour);
    return true;
}

namespace {

String pngData(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return {};
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream out;
    if (!bitmap.ConvertToImage().SaveFile(out, wxBITMAP_TYPE_PNG))
        return {};
    std::vector<std::uint8_t> bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    return String::fromUtf8(encodeBase64(bytes));
}

// The order of the tests decides the form. Wrappers come first and recurse into their inner icon;
// then sources that carry their own bytes or text, which are stored whole even if the icon has a
// path; then named resources; then the path. Other sources, such as a background wrapper without a
// path, are flattened to their pixels at 100 percent. An icon with neither source nor path writes
// nothing.
void writeIcon(Archive& archive, const Icon& icon)
{
    const std::shared_ptr<IconSource> source = icon.sharedSource();
    IconSource* raw = source.get();
    if (auto* theme = dynamic_cast<IconSourceAutoTheme*>(raw)) {
        ArchiveElement element(L"autotheme", archive);
        ArchiveElement inner(L"source", archive);
        Icon(theme->inner()).serialize(archive);
        return;
    }
    if (auto* colourised = dynamic_cast<IconSourceColourized*>(raw)) {
        ArchiveElement element(L"colourized", archive);
        RgbaColour colour = toRgba(colourised->colour());
        transferColourAttribute(archive, L"colour", colour);
        ArchiveElement inner(L"source", archive);
        Icon(colourised->inner()).serialize(archive);
        return;
    }
    // A source without bytes of its own (made from images, or from path
    // data) is kept as its pixels, below.
    if (auto* ico = dynamic_cast<IconSourceIco*>(raw); ico && !ico->icoBytes().empty()) {
        int baseSize = ico->baseSize();
        transferAttribute(archive, L"base_size", baseSize);
        String bytes = String::fromUtf8(encodeBase64(ico->icoBytes()));
        transferAttribute(archive, L"ico", bytes);
        return;
    }
    if (auto* svg = dynamic_cast<IconSourceSvg*>(raw);
        svg && !svg->document().sourceText().empty()) {
        int baseSize = svg->baseSize();
        transferAttribute(archive, L"base_size", baseSize);
        String text = String::fromUtf8(svg->document().sourceText());
        transferAttribute(archive, L"svg", text);
        return;
    }
    if (dynamic_cast<IconSourcePngResource*>(raw) || dynamic_cast<IconSourceResource*>(raw)) {
        // Saved without the dark prefix: loading picks the theme's variant.
        String name = raw->name();
        if (name.StartsWith(L"dark-"))
            name = name.Mid(5);
        transferAttribute(archive, L"name", name);
        return;
    }
    if (!icon.path().empty()) {
        String path = icon.path();
        transferAttribute(archive, L"src", path);
    } else if (raw) {
        String data = pngData(raw->bitmap(100));
        transferAttribute(archive, L"data", data);
    }
}

// Which "src" paths a read may load (any without one).
using FileFilter = std::function<bool(const String&)>;

// Declared ahead because readNested and readIcon call each other; the filter is passed down so
// that nested "src" paths obey it too.
void readIcon(Archive& archive, Icon& icon, const FileFilter* mayLoad);

// The icon of a nested element ("source" of "autotheme" and "colourized").
Icon readNested(Archive& archive, const FileFilter* mayLoad)
{
    Icon inner;
    ArchiveElement element(L"source", archive);
    if (element)
        readIcon(archive, inner, mayLoad);
    return inner;
}

Icon readColourised(Archive& archive, const FileFilter* mayLoad)
{
    // Opaque black stands when the attribute is absent.
    RgbaColour read{0, 0, 0, 255};
    transferColourAttribute(archive, L"colour", read);
    const wxColour colour = toColour(read);
    const std::shared_ptr<IconSource> source = readNested(archive, mayLoad).sharedSource();
    if (!source)
        return Icon();
    // A second tint of the same colour is dropped, so the source is not wrapped twice.
    if (auto* c = dynamic_cast<IconSourceColourized*>(source.get()); c && c->colour() == colour)
        return Icon(source);
    // A resource drawn in the button text is the plain, theme-aware resource.
    const bool buttonText = colour == systemColour(18);
    if (dynamic_cast<IconSourceResource*>(source.get()) && buttonText)
        return Icon(source);
    if (dynamic_cast<IconSourcePngResource*>(source.get()) && buttonText)
        return Icon(std::make_shared<IconSourceResource>(source, source->name()));
    return Icon(std::make_shared<IconSourceColourized>(source, colour));
}

Icon readPngData(const String& text)
{
    // Base64 text of a PNG image, as pngData writes it; data that does not load gives an empty
    // icon.
    const std::vector<std::uint8_t> bytes = decodeBase64(text.toUtf8());
    wxBitmap bitmap;
    if (!loadPngBitmap(bytes.data(), bytes.size(), bitmap))
        return Icon();
    return Icon::fromBitmap(bitmap);
}

// The first form found wins, in the order of the tests below. The name and base_size attributes
// are read beforehand, and base_size stays -1 when absent. When no form is found, the icon passed
// in keeps its value.
void readIcon(Archive& archive, Icon& icon, const FileFilter* mayLoad)
{
    String name;
    transferAttribute(archive, L"name", name);
    int baseSize = -1;
    transferAttribute(archive, L"base_size", baseSize);
    String text;
    if (ArchiveElement element(L"autotheme", archive); element) {
        const std::shared_ptr<IconSource> inner = readNested(archive, mayLoad).sharedSource();
        icon = inner ? Icon(std::make_shared<IconSourceAutoTheme>(inner)) : Icon();
    } else if (ArchiveElement colourised(L"colourized", archive); colourised) {
        // Cleared first, so that an exception from the nested read does not leave the previous
        // icon in place.
        icon = Icon();
        icon = readColourised(archive, mayLoad);
    } else if (transferAttribute(archive, L"ico", text)) {
        icon = Icon(std::make_shared<IconSourceIco>(decodeBase64(text.toUtf8()), baseSize));
    } else if (transferAttribute(archive, L"svg", text)) {
        auto document = std::make_unique<SvgDocument>();
        document->parse(text);
        icon = Icon(std::make_shared<IconSourceSvg>(std::move(document), baseSize));
    } else if (!name.empty()) {
        // Stored names are brought to the form loadIcon is given: "dark-save_png" becomes
        // "dark-save.png", then "save.png".
        std::string resource = name.toUtf8();
        if (resource.ends_with("_png"))
            resource.replace(resource.size() - 4, 4, ".png");
        if (resource.starts_with("dark-"))
            resource.erase(0, 5);
        icon = loadIcon(resource);
        if (icon.isEmpty())
            logging::logWarning("Icon::serialize cannot find resource ", resource);
    } else if (transferAttribute(archive, L"src", text)) {
        // A null mayLoad means no filter, but a pointer to an empty function refuses every path. A
        // path that is empty, refused or fails to load leaves an empty icon.
        if (text.empty() || (mayLoad && (!*mayLoad || !(*mayLoad)(text))) ||
            !icon.loadFile(text))
            icon = Icon();
    } else if (transferAttribute(archive, L"data", text)) {
        icon = text.empty() ? Icon() : readPngData(text);
    }
}

} // namespace

void Icon::serialize(Archive& archive)
{
    if (archive.loading())
        readIcon(archive, *this, nullptr);
    else
        writeIcon(archive, *this);
}

void Icon::serialize(Archive& archive, const std::function<bool(const String&)>& mayLoad)
{
    // The filter matters only when loading. Its address is passed even if the function is empty,
    // which keeps "refuse all" apart from the unfiltered overload's null.
    if (archive.loading())
        readIcon(archive, *this, &mayLoad);
    else
        writeIcon(archive, *this);
}

Icon svgIcon(const String& pathData, const wxColour& colour)
{
    auto document = std::make_unique<SvgDocument>();
    // The path's coordinates are read against a 16 x 16 box. The fill colour is set between push
    // and pop, so it holds for this path alone, and it must come before parsePathData.
    document->setBounds(wxRect2DDouble(0, 0, 16, 16));
    document->pushAttributes();
    document->setFillColour(colour);
    document->parsePathData(pathData);
    document->popAttributes();
    // Path data keeps no SVG text: the glyph and its colour are its content.
    std::string identity =
        "path " + colourHexText(toRgba(colour)).toUtf8() + " " + pathData.toUtf8();
    return Icon(std::make_shared<IconSourceSvg>(std::move(document), -1, std::move(identity)));
}

Icon svgIcon(const String& pathData)
{
    // The system colour is looked up when the icon is made and becomes part of its document and
    // identity.
    return svgIcon(pathData, systemColour(18));
}

wxBitmap colourisedBitmap(const Icon& icon, int scale, const wxColour& colour)
{
    return colouriseBitmap(colour, icon.bitmap(scale));
}

bool operator==(const Icon& a, const Icon& b)
{
    // Paths do not count. The same source object, or none on both sides, is equal at once;
    // otherwise both need a drawable source and the sources are compared by content.
    if (a.source() == b.source())
        return true;
    return a.drawingSource() && b.drawingSource() &&
           sameIconSource(a.drawingSource(), b.drawingSource());
}

namespace {

// The bundle's bitmaps come from the icon at the scale asked for.
class IconBundleImpl : public wxBitmapBundleImpl
{
public:
    IconBundleImpl(Icon icon, wxSize defaultSize) : icon_(std::move(icon)), size_(defaultSize) {}

    wxSize GetDefaultSize() const override { return size_; }
    wxSize GetPreferredBitmapSizeAtScale(double scale) const override
    {
        // Adding 0.5 rounds to the nearest pixel: 16 at scale 1.1 is 17.6 and gives 18.
        return wxSize(int(size_.x * scale + 0.5), int(size_.y * scale + 0.5));
    }
    wxBitmap GetBitmap(const wxSize& size) override
    {
        // The scale is taken from the width alone: 24 pixels for a default of 16 is 150 percent.
        // The division truncates, 17 of 16 giving 106, so the bitmap may miss the size asked for
        // and is then rescaled to it exactly. The max calls prevent a division by zero and a scale
        // of 0.
        const int percent = std::max(1, int(std::int64_t(size.x) * 100 / std::max(1, size_.x)));
        wxBitmap bitmap = icon_.bitmap(percent);
        if (bitmap.IsOk() && bitmap.GetSize() != size)
            bitmap =
                wxBitmap(bitmap.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH), 32);
        return bitmap;
    }

private:
    Icon icon_;
    wxSize size_;
};

} // namespace

wxBitmapBundle toBitmapBundle(const Icon& icon)
{
    if (icon.isEmpty())
        return wxBitmapBundle();
    const wxBitmap base = icon.bitmap(100);
    if (!base.IsOk())
        return wxBitmapBundle();
    // The bundle takes ownership of the new object, which holds its own Icon and so keeps the
    // source alive. The bitmap at 100 percent gives the default size from which the other scales
    // are reckoned.
    return wxBitmapBundle::FromImpl(new IconBundleImpl(icon, base.GetSize()));
}

} // namespace korr::gui::wx

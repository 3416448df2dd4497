// The Variant members that make and read GUI objects. They live outside the
// core library, which links only the base part of the GUI library.
#include "core/foundation/values/Variant.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>

namespace korr {

namespace {

// wxBitmap and wxFont copies share the library's reference-counted data.
class BitmapObject final : public VariantGuiObject
{
public:
    explicit BitmapObject(const wxBitmap& bitmap) : bitmap(bitmap) {}
    std::unique_ptr<VariantGuiObject> clone() const override
    {
        return std::make_unique<BitmapObject>(bitmap);
    }
    // Bitmap Variants never compare equal; nothing asks.
    bool equals(const VariantGuiObject&) const override { return false; }

    wxBitmap bitmap;
};

class FontObject final : public VariantGuiObject
{
public:
    explicit FontObject(const wxFont& font) : font(font) {}
    std::unique_ptr<VariantGuiObject> clone() const override
    {
        return std::make_unique<FontObject>(font);
    }
    bool equals(const VariantGuiObject& other) const override
    {
        const auto* o = dynamic_cast<const FontObject*>(&other);
        return o && font == o->font;
    }

    wxFont font;
};

} // namespace

Variant::Variant(const wxBitmap& bitmap)
    : Variant(Kind::Bitmap, std::make_unique<BitmapObject>(bitmap))
{}

Variant::Variant(const wxFont& font) : Variant(Kind::Font, std::make_unique<FontObject>(font)) {}

Variant::Variant(const wxColour& colour) : Variant(fromRgba(colour.GetRGBA())) {}

wxBitmap Variant::toBitmap() const
{
    if (const auto* o = static_cast<const BitmapObject*>(guiObject(Kind::Bitmap)))
        return o->bitmap;
    return wxNullBitmap;
}

bool Variant::tryGetBitmap(wxBitmap& out) const
{
    const auto* o = static_cast<const BitmapObject*>(guiObject(Kind::Bitmap));
    if (!o)
        return false;
    if (&out != &o->bitmap)
        out = o->bitmap;
    return true;
}

wxFont Variant::toFont() const
{
    if (const auto* o = static_cast<const FontObject*>(guiObject(Kind::Font)))
        return o->font;
    return wxNullFont;
}

} // namespace korr

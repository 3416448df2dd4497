// Untrusted text as the stored form of a label in a layout: its properties
// (read through the label's own property definitions into plain fields that
// take the values as the label view does) and its "label" element with the
// value script. Reading never crashes, hangs or grows without bound: bad
// XML ends in an exception of the korr family; whatever reads leaves a text
// within the label's bound, a font size of 0 or within 8 to 32 points, named
// alignments, and an icon that draws no bitmap beyond the icons' cap.
#include "app/dashboard/controls/LabelProperties.h"
#include "app/dashboard/controls/LabelText.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/IconSources.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <wx/log.h>

namespace {

using fuzzwx::require;
using korr::String;

constexpr std::size_t kMaxInput = 64 * 1024;

// The label's state as the view keeps it.
struct Fields : txcore::ILabelProperties
{
    String text;
    String drag;
    korr::gui::wx::Icon icon;
    unsigned padX = 5;
    unsigned padY = 5;
    txcore::UserTextAlign align = txcore::UserTextAlign::Left;
    txcore::UserTextVAlign valign = txcore::UserTextVAlign::Top;
    double size = 0.0;
    bool isBold = false;
    bool wrap = false;
    bool divider = false;

    String escapedText() const override { return txcore::escapeLabelText(text); }
    void setEscapedText(const String& e) override
    {
        text = txcore::unescapeLabelText(txcore::boundLabelText(e));
    }
    const String& dragTarget() const override { return drag; }
    void setDragTarget(const String& id) override { drag = id; }
    const korr::gui::wx::Icon& labelIcon() const override { return icon; }
    void setLabelIcon(const korr::gui::wx::Icon& i) override { icon = i; }
    unsigned paddingX() const override { return padX; }
    unsigned paddingY() const override { return padY; }
    void setPaddingX(unsigned p) override { padX = p; }
    void setPaddingY(unsigned p) override { padY = p; }
    txcore::UserTextAlign textAlign() const override { return align; }
    txcore::UserTextVAlign textVAlign() const override { return valign; }
    void setTextAlign(txcore::UserTextAlign a) override { align = a; }
    void setTextVAlign(txcore::UserTextVAlign a) override { valign = a; }
    double fontSize() const override { return size; }
    void setFontSize(double points) override { size = std::isfinite(points) ? points : 0.0; }
    bool bold() const override { return isBold; }
    void setBold(bool on) override { isBold = on; }
    bool wordWrap() const override { return wrap; }
    void setWordWrap(bool on) override { wrap = on; }
    bool dividerLine() const override { return divider; }
    void setDividerLine(bool on) override { divider = on; }
};

template <class E>
bool named(E value)
{
    bool found = false;
    korr::EnumRegistry<E>::instance().toText(value, &found);
    return found;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    static korr::gui::wx::ProgramGraphicsScope graphics;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return 0;
    const String xml = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    Fields fields;
    korr::PropertyModel model;
    korr::PropertyCategory* label = model.findOrAddCategory(String("label"), String("Label"));
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), String("Appearance"));
    txcore::defineLabelProperties(
        model, label, appearance, [&fields] { return &fields; }, {}, 9.0);
    String script;
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(xml);
        korr::ArchiveElement root(L"view", in);
        if (korr::ArchiveElement properties(L"properties", in); properties)
            model.serialize(in);
        if (korr::ArchiveElement element(L"label", in); element)
            korr::transferElement(in, L"script", script);
    } catch (const korr::Exception&) {
        return 0;
    }
    require(fields.text.length() <= txcore::kMaxLabelTextLength);
    require(fields.size == 0.0 || (fields.size >= 8.0 && fields.size <= 32.0));
    require(named(fields.align) && named(fields.valign));
    if (!fields.icon.isEmpty()) {
        const wxBitmap bitmap = fields.icon.bitmap(100);
        require(!bitmap.IsOk() || (bitmap.GetWidth() <= korr::gui::wx::kMaxIconSide &&
                                   bitmap.GetHeight() <= korr::gui::wx::kMaxIconSide));
    }
    return 0;
}

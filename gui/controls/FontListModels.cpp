#include "gui/controls/FontListModels.h"

#include <algorithm>

namespace korr::gui::wx {

FontStyleTraits::FontStyleTraits()
{
    addField(translate(String("Style"))).displayTextFunction = [](const FontStyle& s) {
        return s.text();
    };
}

int FontStyleTraits::compare(const FontStyle& a, const FontStyle& b, int) const
{
    return a.text().CmpNoCase(b.text());
}

FontFaceTraits::FontFaceTraits()
{
    addField(translate(String("Face"))).displayTextFunction = [](const String& face) {
        return face;
    };
}

std::array<FontStyle, 4> fontDialogStyles()
{
    return {FontStyle{90, 400}, FontStyle{90, 700}, FontStyle{93, 400}, FontStyle{93, 700}};
}

ModelIndex findRowByText(const Model& model, const String& text, int start, int count,
                         bool caseSensitive)
{
    const int rows = model.rowCount();
    if (start < 0 || count <= 0)
        return ModelIndex();
    const int end =
        static_cast<int>(std::min<long long>(rows, static_cast<long long>(start) + count));
    for (int row = start; row < end; ++row) {
        const String t = model.text(ModelIndex(row, 0), DisplayRole);
        if (caseSensitive ? t == text : t.IsSameAs(text, false))
            return ModelIndex(row, 0);
    }
    return ModelIndex();
}

} // namespace korr::gui::wx

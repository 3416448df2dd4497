#include "app/dashboard/controls/LabelProperties.h"

#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

void defineLabelProperties(korr::PropertyModel& model, korr::PropertyCategory* label,
                           korr::PropertyCategory* appearance,
                           std::function<ILabelProperties*()> reach,
                           IconPropertyPolicy::Choice choose, double guiFontPoints)
{
    using korr::describeProperty;
    using korr::makeProperty;
    const auto with = [reach](auto&& act) {
        if (ILabelProperties* target = reach ? reach() : nullptr)
            act(*target);
    };
    const auto text = [&](const char* id, const char* name, korr::PropertyCategory* category) {
        auto p = makeProperty(
            korr::StringPropertyPolicy(),
            describeProperty(String(id), translate(String(name)),
                             translate(String("Sets the label text."))),
            [with] {
                String value;
                with([&](ILabelProperties& v) { value = v.escapedText(); });
                return value;
            },
            [with](const String& value) {
                with([&](ILabelProperties& v) { v.setEscapedText(value); });
            });
        model.addProperty(p.get(), category);
    };
    text("label", "Label", label);

    auto drag = makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(String("drag_target"), translate(String("Drag Target")),
                         translate(String("Enables mouse-dragging of the label to adjust the "
                                          "value of another view, specified using its 'script "
                                          "ID'."))),
        [with] {
            String value;
            with([&](ILabelProperties& v) { value = v.dragTarget(); });
            return value;
        },
        [with](const String& value) {
            with([&](ILabelProperties& v) { v.setDragTarget(value); });
        });
    model.addProperty(drag.get(), label);

    text("text", "Text", appearance);

    IconPropertyPolicy iconPolicy;
    iconPolicy.choose = std::move(choose);
    auto icon = korr::makeRC<IconProperty>(
        std::move(iconPolicy),
        describeProperty(String("icon"), translate(String("Icon")),
                         translate(String("Sets the icon."))),
        [with] {
            gw::Icon value;
            with([&](ILabelProperties& v) { value = v.labelIcon(); });
            return value;
        },
        [with](const gw::Icon& value) {
            with([&](ILabelProperties& v) { v.setLabelIcon(value); });
        });
    model.addProperty(icon.get(), appearance);

    const auto padding = [&](const char* id, const char* name, const char* help, bool x) {
        auto p = makeProperty(
            korr::UnsignedIntPolicy(),
            describeProperty(String(id), translate(String(name)), translate(String(help))),
            [with, x] {
                unsigned value = 0;
                with([&](ILabelProperties& v) { value = x ? v.paddingX() : v.paddingY(); });
                return value;
            },
            [with, x](const unsigned& value) {
                with([&](ILabelProperties& v) { x ? v.setPaddingX(value) : v.setPaddingY(value); });
            });
        model.addProperty(p.get(), appearance);
    };
    padding("padding_x", "Padding X", "Padding in the horizontal (x) direction", true);
    padding("padding_y", "Padding Y", "Padding in the vertical (y) direction", false);

    auto align = makeProperty(
        korr::EnumPolicy<UserTextAlign>(),
        describeProperty(String("text_align"), translate(String("Align Horizontal")),
                         translate(String("Text alignment in the horizontal (x) direction"))),
        [with] {
            UserTextAlign value = UserTextAlign::Left;
            with([&](ILabelProperties& v) { value = v.textAlign(); });
            return value;
        },
        [with](const UserTextAlign& value) {
            with([&](ILabelProperties& v) { v.setTextAlign(value); });
        });
    model.addProperty(align.get(), appearance);
    auto valign = makeProperty(
        korr::EnumPolicy<UserTextVAlign>(),
        describeProperty(String("text_valign"), translate(String("Align Vertical")),
                         translate(String("Text alignment in the vertical (y) direction"))),
        [with] {
            UserTextVAlign value = UserTextVAlign::Top;
            with([&](ILabelProperties& v) { value = v.textVAlign(); });
            return value;
        },
        [with](const UserTextVAlign& value) {
            with([&](ILabelProperties& v) { v.setTextVAlign(value); });
        });
    model.addProperty(valign.get(), appearance);

    korr::RealPropertyPolicy sizePolicy;
    sizePolicy.minimum = 8.0;
    sizePolicy.span = 24.0;
    sizePolicy.decimals = 2;
    sizePolicy.setDefault(sizePolicy.round(guiFontPoints));
    auto size = makeProperty(
        sizePolicy,
        describeProperty(String("font_size"), translate(String("Font Size")),
                         translate(String("Size of the text."))),
        [with, sizePolicy] {
            double value = 0.0;
            with([&](ILabelProperties& v) {
                value = v.fontSize() > 0.0 ? v.fontSize() : sizePolicy.defaultValue;
            });
            return value;
        },
        [with](const double& value) { with([&](ILabelProperties& v) { v.setFontSize(value); }); });
    model.addProperty(size.get(), appearance);

    const auto yesNo = [&](const char* id, const char* name, const char* help,
                           bool (ILabelProperties::*get)() const,
                           void (ILabelProperties::*set)(bool)) {
        auto p = makeProperty(
            korr::YesNoPolicy(),
            describeProperty(String(id), translate(String(name)), translate(String(help))),
            [with, get] {
                bool value = false;
                with([&](ILabelProperties& v) { value = (v.*get)(); });
                return value;
            },
            [with, set](const bool& value) {
                with([&](ILabelProperties& v) { (v.*set)(value); });
            });
        model.addProperty(p.get(), appearance);
    };
    yesNo("font_bold", "Bold Font", "Enable bold/normal text.", &ILabelProperties::bold,
          &ILabelProperties::setBold);
    yesNo("word_wrap", "Word Wrap", "Enable word wrapping.", &ILabelProperties::wordWrap,
          &ILabelProperties::setWordWrap);
    yesNo("divider_line", "Divider Line", "Enable display of divider line (s).",
          &ILabelProperties::dividerLine, &ILabelProperties::setDividerLine);
}

} // namespace txcore

#include "app/value_editors/VarEdit.h"

#include "app/value_editors/ValueAdjuster.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DragValueController.h"
#include "gui/widgets/EditBorderStyle.h"
#include "gui/widgets/TextEdit.h"

#include <cfloat>
#include <cstdio>
#include <wx/sizer.h>

namespace vellora {

namespace gw = korr::gui::wx;

VarEdit::VarEdit(wxWindow* parent, const VarEditOptions& options)
    : gw::Panel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                gw::editBorderStyle(long(options.windowStyle)))
{
    adjuster_ = new ValueAdjuster(this);
    text_ = new gw::TextEdit(this, korr::String(), wxTE_PROCESS_ENTER);
    resetButton_ = new gw::Button(this, gw::loadIconBundle("reset-default.png"));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(text_, 1, wxEXPAND);
    row->Add(adjuster_, 0, wxEXPAND);
    row->Add(resetButton_, 0, wxEXPAND);
    SetSizer(row);

    setOptions(options);
    resetButton_->clicked.connect(this, &VarEdit::reset);
    text_->editingFinished.connect(this, &VarEdit::setText);
    adjuster_->controller().setTarget(this);
}

VarEdit::~VarEdit() = default;

void VarEdit::setOptions(const VarEditOptions& options)
{
    options_ = options;
    value_ = options.value;
    resetButton_->Enable(options.resetEnabled != 0);
    adjuster_->Enable(options.adjusterEnabled != 0);
    showValue();
    if (GetSizer())
        Layout();
}

void VarEdit::setValue(Var value)
{
    if (options_.targetType != 0 && value.isDefined())
        value.convertTo(options_.targetType);
    if (value.code() == value_.code() && value.payload() == value_.payload())
        return;
    value_ = value;
    showValue();
    valueChanged_(value_);
}

void VarEdit::reset()
{
    setValue(options_.defaultValue);
}

void VarEdit::setText(const korr::String& text)
{
    setValue(parse(text));
    // A text that gave no change (not a number, or the value it already
    // holds in another spelling) must not stay in the field as if it were
    // the value.
    showValue();
}

void VarEdit::clear()
{
    text_->setText(korr::String());
}

korr::String VarEdit::format(const Var& value) const
{
    if (value.isUndefined())
        return options_.emptyText;
    if (options_.typedText)
        return value.toTypedString();
    if (options_.hexadecimal) {
        unsigned bytes = value.size();
        if (bytes == 0)
            bytes = 1;
        if (bytes > 8)
            bytes = 8;
        // The bits of the value's own size: a sign-extended negative number
        // shows as its bytes, not as sixteen digits.
        const std::uint64_t bits = bytes >= 8
                                       ? value.payload()
                                       : value.payload() & ((std::uint64_t(1) << (bytes * 8)) - 1);
        char digits[24];
        std::snprintf(digits, sizeof digits, "%0*llX", int(bytes * 2),
                      static_cast<unsigned long long>(bits));
        return korr::String(digits);
    }
    return value.toString();
}

Var VarEdit::parse(const korr::String& text) const
{
    // An empty text means "default" when the reset button is enabled, also
    // when the empty text of an undefined value is empty itself.
    if (text.empty() && options_.resetEnabled)
        return options_.defaultValue;
    if (text == options_.emptyText)
        return Var();
    if (text.empty())
        return value_;
    Var read = Var::fromString(text);
    if (read.isUndefined())
        return value_;
    if (options_.targetType != 0)
        read.convertTo(options_.targetType);
    return read;
}

double VarEdit::buddyValue() const
{
    if (value_.isDouble())
        return value_.asDouble();
    if (value_.isFloat())
        return value_.asFloat();
    if (value_.isSigned())
        return double(std::int64_t(value_.payload()));
    return double(value_.payload());
}

void VarEdit::setBuddyValue(double value)
{
    Var next = Var::ofDouble(value);
    // Without a target type a drag keeps the value's own type: an integer
    // stays an integer (and keeps its step of 1) rather than turning into a
    // double on the first pixel of a drag.
    if (options_.targetType == 0 && value_.isDefined())
        next.convertTo(value_.code());
    setValue(next);
    Update();
}

gw::BuddyRange VarEdit::buddyRange() const
{
    const bool floating =
        value_.isFloating() || (std::uint32_t(options_.targetType) & VarType::FloatingBit) != 0;
    if (floating)
        return {-DBL_MAX, DBL_MAX, 0.1};
    return {-2147483648.0, 2147483647.0, 1.0};
}

void VarEdit::showValue()
{
    text_->setText(format(value_));
}

} // namespace vellora

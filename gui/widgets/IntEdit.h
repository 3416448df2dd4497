#pragma once
// korr::gui::wx::IntEdit: a TextEdit for signed integers in base 10 or 16,
// guarded by an IntValidator. A commit (Enter, or leaving a changed field)
// parses the text and emits valueChanged with the value; a text the validator
// cannot repair is reverted by the TextEdit and emits nothing. setValue shows
// a value without a signal. As a Buddyable it takes values truncated toward
// zero in -2147483648 .. 2147483647, step 1, and reports each one through
// valueChanged. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/TextEdit.h"

#include <cstdint>

namespace korr::gui::wx {

class IntEdit : public TextEdit, public Buddyable
{
public:
    IntEdit(wxWindow* parent, std::int64_t value = 0, int base = 10, long style = 0);

    // The text as a number in the base; 0 when it does not parse.
    std::int64_t value() const;
    void setValue(std::int64_t value);
    int base() const { return base_; }

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

    Signal<std::int64_t> valueChanged;

private:
    void onEditingFinished(const String& text);

    int base_;
};

} // namespace korr::gui::wx

#pragma once
// korr::gui::wx::EditValue: the real value behind a numeric edit (for
// example a calibration parameter with its scaling), as the knob edits see
// it: its text, its value and its position from 0 to 1 on a knob. The
// application supplies the implementations; the edits only translate
// through them. Reference counted; main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/Buddyable.h"

namespace korr::gui::wx {

class EditValue : public RCObject
{
public:
    // Parses a text into the value; a text that does not parse is ignored.
    virtual void setText(const String& text) = 0;
    virtual void setPosition(double position) = 0;
    virtual void setValue(double value) = 0;
    virtual String text() const = 0;
    virtual double position() const = 0;
    virtual double value() const = 0;
    // Moves by n steps, kept within the range.
    virtual void step(int n) = 0;
    // Minimum 0, maximum 0, step 0.1 unless the value knows better.
    virtual BuddyRange range() const { return {0, 0, 0.1}; }
};

} // namespace korr::gui::wx

#pragma once
// korr::gui::wx::SpinBoxDelegate: what a spin box would ask of another object
// that owns its value (its text, stepping and value). Nothing implements it
// yet. Main thread only.
#include "core/foundation/base/String.h"

namespace korr::gui::wx {

class SpinBoxDelegate
{
public:
    virtual ~SpinBoxDelegate() = default;
    virtual String text() const = 0;
    virtual void setText(const String& text) = 0;
    virtual void step(int direction) = 0;
    virtual double value() const = 0;
    virtual bool hasValue() const = 0;
};

} // namespace korr::gui::wx

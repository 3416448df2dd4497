#pragma once
// korr::gui::wx::Validator: the text rule of a TextEdit. validate answers
// whether a text is Invalid (typing it is undone), Intermediate (it may become
// acceptable by further typing) or Acceptable, and may move the caret; fixup
// may repair a text in place (the base leaves it as it is). Reference counted:
// edits hold it by RCPtr. Never throws a verdict; main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

namespace korr::gui::wx {

class Validator : public RCObject
{
public:
    enum State
    {
        Invalid = 0,
        Intermediate = 1,
        Acceptable = 2
    };

    ~Validator() override = default;

    virtual State validate(const String& text, int& caret) = 0;
    virtual void fixup(String& text);
};

} // namespace korr::gui::wx

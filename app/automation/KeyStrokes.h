#pragma once
// The key strokes a client's key description stands for. A text is read as
// the GUI library reads an accelerator ("Ctrl+Shift+A": modifier names
// joined to a key name by plus signs): Alt (307), Control (308) and Shift
// (306), in this order where the text names them, then the key; they go down
// in that order and up in the reverse one. A number is one key code. Without
// `pressed` each key goes down and up; with it only down (true) or only up
// (false). Strokes carry no modifier flags of their own. A text holding a
// control character is no key description.
//
// Pure functions; any thread.
#include "core/foundation/base/String.h"

#include <optional>
#include <vector>

namespace korr::automation {

struct KeyStroke
{
    int code = 0;
    bool down = true;

    bool operator==(const KeyStroke&) const = default;
};

// None when the text does not parse as an accelerator.
std::optional<std::vector<KeyStroke>> acceleratorStrokes(const String& text,
                                                         std::optional<bool> pressed);
std::vector<KeyStroke> keyCodeStrokes(int code, std::optional<bool> pressed);

} // namespace korr::automation

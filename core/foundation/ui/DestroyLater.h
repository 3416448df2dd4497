#pragma once
// Deferred destruction of GUI windows, for core code that closes windows it
// did not create (in-place cell editors) without linking the GUI library.
//
// The GUI toolkit installs the implementation while its application object
// lives: it posts a message to the main thread that destroys the window when
// it is delivered, if the window still exists by then.
#include "platform/hooks/GlobalHook.h"

#include <functional>

class wxWindow;

namespace korr::ui {

// Destroys the window from a later main-thread message. Null is ignored.
// Without an installed implementation the request is logged and dropped.
void destroyLater(wxWindow* window);

struct DestroyLaterTag;
using DestroyLaterHook = GlobalHook<DestroyLaterTag, void(wxWindow*)>;
using DestroyLaterFunction = DestroyLaterHook::Value;

} // namespace korr::ui

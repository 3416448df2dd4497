#pragma once
// Context help: a dialog's help button asks for a help topic by its number,
// and the program's help viewer opens the page of that topic in the help
// folder. helpTopicPage gives the page of a topic (the index for a topic
// without a page of its own). The viewer (the main frame) installs itself
// as ContextHelpHook for its life; without one a request is only logged and
// answered false. Main thread only.
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

namespace korr {

// The help topic of the units dialog.
inline constexpr int kUnitsHelpTopic = 1760;
// The help topic of the calibration aspect dialogs.
inline constexpr int kCalibrationAspectsHelpTopic = 2;

// The page of `topic` below the help folder, such as "/workspace/units.html";
// "/index.html" for a topic without a page.
String helpTopicPage(int topic);

// The help viewer: opens the topic's page; false when it could not.
struct ContextHelpTag;
using ContextHelpHook = GlobalHook<ContextHelpTag, bool(int topic)>;

// Asks the installed viewer for the topic.
bool showContextHelp(int topic);

} // namespace korr

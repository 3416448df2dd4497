#pragma once
// The shared steps of "Load from A2L" in the XCP port settings: ask for a file
// starting in the folder remembered under "a2l", remember the folder the
// file was chosen in, load the file with the throwing reporter and hand it to
// the caller's reader. A cancelled chooser changes nothing (the remembered
// folder included). Problems come back as texts for an error box: "Load
// failed" for an error code, the reader's "... information not found", and
// the what() of any exception of the reader (an A2L::ReporterError shows file,
// line and column). Main thread only.
#include "core/runtime/settings/Settings.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <optional>

namespace A2L {
class File;
}

namespace txcore {

// Asks the user for an A2L file, starting in `folder`; nothing when cancelled.
using A2lFileChooser = std::function<std::optional<korr::String>(const korr::String& folder)>;

struct A2lFillResult
{
    bool cancelled = false;
    // The values were taken from the file.
    bool applied = false;
    // The text of the error box; empty when there is none.
    korr::String error;
};

// Runs the steps; `read` returns false when the file lacks the block.
A2lFillResult fillFromA2l(korr::Settings& settings, const A2lFileChooser& chooser,
                          const korr::String& notFoundText,
                          const std::function<bool(const A2L::File&)>& read);

} // namespace txcore

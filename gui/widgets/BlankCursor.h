#pragma once
// The one invisible mouse cursor of the process (a 1 x 1 image whose only
// pixel is its mask colour), made on first use and freed when the GUI
// library shuts down. Main thread only, like every cursor.
class wxCursor;

namespace korr::gui::wx {

const wxCursor& blankCursor();

} // namespace korr::gui::wx

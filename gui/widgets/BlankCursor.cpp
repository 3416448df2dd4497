#include "gui/widgets/BlankCursor.h"

#include <wx/cursor.h>
#include <wx/image.h>
#include <wx/module.h>

namespace korr::gui::wx {
namespace {

wxCursor* sharedCursor = nullptr;

// Frees the cursor while the GUI library still runs.
class BlankCursorModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override
    {
        delete sharedCursor;
        sharedCursor = nullptr;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(BlankCursorModule);
};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(BlankCursorModule, wxModule);

const wxCursor& blankCursor()
{
    if (!sharedCursor) {
        // The only pixel is black, the mask colour: the image is all
        // transparent.
        wxImage image(1, 1, true);
        image.SetMaskColour(0, 0, 0);
        sharedCursor = new wxCursor(image);
    }
    return *sharedCursor;
}

} // namespace korr::gui::wx

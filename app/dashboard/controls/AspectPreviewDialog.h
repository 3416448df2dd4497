#pragma once
// AspectPreviewDialog: "Aspect Preview", the confirmation of an aspect
// selector entry made from the current calibration values: the entry written
// as XML under the root element "aspect" in a read-only code viewer, with OK
// and Cancel. Its geometry is kept under "AspectPreviewDialog/geometry".
// Main thread only.
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class CodeEditor;
}

namespace txcore {

struct AspectSelectorItem;

class AspectPreviewDialog : public korr::gui::wx::Dialog
{
public:
    explicit AspectPreviewDialog(wxWindow* parent);
    ~AspectPreviewDialog() override;

    void setContents(const AspectSelectorItem& item);
    korr::gui::wx::CodeEditor* viewer() const { return viewer_; }
    // Through the program's modal loop.
    int runModal();

private:
    korr::gui::wx::CodeEditor* viewer_ = nullptr;
};

// The XML of the entry under the root element "aspect".
korr::String aspectItemXml(const AspectSelectorItem& item);

} // namespace txcore

#pragma once
// korr::gui::wx::FontDialog: picks a font selection: a face from the
// installed faces (sorted by name), a style from the four fixed styles, each
// of which may follow the default font instead ("Use Default Face", "Use
// Default Style"), with a preview at a size of 2 to 100 points (14 at
// first). The face rows are drawn in their own face, the style rows in the
// current face. The edited selection is read back after OK; a style row's
// activation (double click, Enter) accepts the dialog.
//
// Unticking "Use Default Face" with no face selected keeps the selection's
// face. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/controls/FontListModels.h"
#include "gui/graphics/FontSelection.h"
#include "gui/widgets/Dialog.h"

#include <wx/font.h>

namespace korr {
class ModelProxySort;
}

namespace korr::gui::wx {

class CheckBox;
class Label;
class ModelGridAuto;
class SpinBox;

class FontDialog : public Dialog
{
public:
    FontDialog(wxWindow* parent, const String& title, const FontSelection& selection,
               const wxFont& defaultFont);
    ~FontDialog() override;

    const FontSelection& selection() const { return selection_; }
    // Loads a selection: check boxes, the face and style rows, the preview.
    void setSelection(const FontSelection& selection);

    // The parts, for those who drive the dialog.
    ModelGridAuto* faceGrid() const { return faceGrid_; }
    ModelGridAuto* styleGrid() const { return styleGrid_; }
    CheckBox* defaultFaceBox() const { return defaultFace_; }
    CheckBox* defaultStyleBox() const { return defaultStyle_; }
    SpinBox* sizeBox() const { return size_; }
    Label* preview() const { return preview_; }
    FontFaceModel& faceModel() { return *faces_; }
    FontStyleModel& styleModel() { return *styles_; }
    // The face row shown at a grid row (through the sort).
    String faceAtGridRow(int row) const;
    // The grid row showing a face, or -1.
    int gridRowOfFace(const String& face) const;

private:
    void fillFaces();
    void onFaceSelected();
    void onStyleSelected();
    void takeStyleFromGrid();
    void updatePreview();
    void updateEnabled();
    // The style rows draw in the face the selection would show.
    void resetStyles();

    FontSelection selection_;
    wxFont defaultFont_;
    RCPtr<FontFaceModel> faces_;
    RCPtr<ModelProxySort> sortedFaces_;
    RCPtr<FontStyleModel> styles_;
    ModelGridAuto* faceGrid_ = nullptr;
    ModelGridAuto* styleGrid_ = nullptr;
    CheckBox* defaultFace_ = nullptr;
    CheckBox* defaultStyle_ = nullptr;
    Label* preview_ = nullptr;
    SpinBox* size_ = nullptr;
};

} // namespace korr::gui::wx

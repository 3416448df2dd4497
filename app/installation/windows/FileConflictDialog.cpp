/*
 * Builds the copy conflict question as one vertical column and turns the way it was closed into a
 * ConflictAnswer. The constructor's small lambdas append to the column as they are called, so the
 * order of the statements is the layout on screen. Each choice button ends the modal loop with its
 * own window id, and answerOf maps that id to the answer. askFileConflict ties it together for
 * callers that need just the result: it shows the dialog, reads the check box, destroys the window
 * and translates the id.
 */
#include "app/installation/windows/FileConflictDialog.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/windows/ModalLoop.h"

#include <wx/sizer.h>
#include <wx/statline.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

FileConflictDialog::FileConflictDialog(wxWindow* parent, const FileConflict& conflict,
                                       int remaining)
    : Dialog(parent, korr::translate(String(L"Copy File")), kStyle), conflict_(conflict),
      renamed_(conflictRenamedPath(conflict.destination))
{
    const int border = gw::scaleByDpiValue(this, 5);
    const int wrap = gw::scaleByDpiValue(this, kWrapWidth);
    auto* column = new wxBoxSizer(wxVERTICAL);
    const auto addLine = [&] {
        column->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxLI_HORIZONTAL, "staticLine"),
                    0, wxEXPAND | wxLEFT | wxRIGHT, border);
    };
    // The font is set before Wrap, because wrapping measures the text with the label's current
    // font. Each label also goes into labels_, which therefore keeps the order from top to bottom.
    const auto addLabel = [&](const String& text, const wxFont& font) {
        auto* label = new gw::Label(this, text);
        label->SetFont(font);
        label->Wrap(wrap);
        labels_.push_back(label);
        column->Add(label, 0, wxLEFT | wxRIGHT | wxBOTTOM, 2 * border);
        return label;
    };
    const wxFont normal = GetFont();
    // wxFont copies share data until one is changed, so enlarging heading leaves normal as it was:
    // with a 9 point dialog font the heading gets 11 points.
    wxFont heading = normal;
    heading.SetPointSize(normal.GetPointSize() + 2);
    heading.MakeBold();
    const wxFont bold = normal.Bold();
    const wxFont buttonFont = normal.Larger().Bold();
    const gw::Icon go = gw::loadIcon("go.png");
    const auto addChoice = [&](const String& text, int id, const char* helpId) {
        auto* button = new gw::Button(this, go, text, wxBU_LEFT, id);
        button->SetFont(buttonFont);
        korr::AssignHelpId(korr::defineHelpId(helpId), button);
        // The id is captured by value because the click comes long after addChoice has returned.
        // The same id serves as window id and as modal result.
        button->clicked.connect([this, id] { endModal(id); });
        column->Add(button, 0, wxEXPAND | wxALL, border);
        return button;
    };

    column->AddSpacer(2 * border);
    heading_ = addLabel(
        korr::translate(String(L"There is already a file with the same name in this location.")),
        heading);
    name_ = addLabel(korr::fileName(conflict.destination), bold);
    // The folder as this platform writes it, with its separator.
    folder_ = addLabel(korr::parentPath(conflict.destination) + L"/", normal);
    addLine();
    replace_ = addChoice(korr::translate(String(L"Copy and Replace")), wxID_REPLACE,
                         "FileConflictDialog/replaceButton");
    addLabel(korr::translate(
                 String(L"Replace the file in the destination folder with the file being copied.")),
             normal);
    addLine();
    dontCopy_ = addChoice(korr::translate(String(L"Don't copy")), wxID_IGNORE,
                          "FileConflictDialog/dontCopyButton");
    addLabel(korr::translate(String(L"Existing file will be left unchanged.")), normal);
    addLine();
    keepBoth_ = addChoice(korr::translate(String(L"Copy, but keep both files")), wxID_NEW,
                          "FileConflictDialog/renameCopy");
    keepBothText_ =
        addLabel(korr::translate(String(L"The file being copied will be renamed to:\n\"%0\"."))
                     .arg(renamed_),
                 normal);
    addLine();
    forAll_ = new gw::CheckBox(this, korr::translate(String(L"Do for the remaining %0 conflict(s)"))
                                         .arg(String::fromUtf8(std::to_string(remaining))));
    korr::AssignHelpId(korr::defineHelpId("FileConflictDialog/doForAllCheck"), forAll_);
    forAll_->SetValue(false);
    // With remaining at 0 the box stays unchecked and disabled, so doForAll() gives false for the
    // last conflict.
    forAll_->Enable(remaining != 0);
    column->Add(forAll_, 0, wxALL, 2 * border);

    SetSizerAndFit(column);
    // GetSize is in pixels, so the least height is scaled before the comparison. Only the height
    // is raised; the fitted width stays. Centring comes last since it depends on the final size.
    const int least = gw::scaleByDpiValue(this, kLeastHeight);
    if (GetSize().y < least)
        SetSize(GetSize().x, least);
    CentreOnParent();
}

ConflictAnswer FileConflictDialog::answerOf(int result)
{
    switch (result) {
    case wxID_REPLACE:
        return ConflictAnswer::Replace;
    case wxID_IGNORE:
        return ConflictAnswer::Ignore;
    case wxID_NEW:
        return ConflictAnswer::New;
    // Closing the dialog gives wxID_CANCEL and lands here, as does any id not listed, so an
    // unexpected result never replaces a file.
    default:
        return ConflictAnswer::Cancel;
    }
}

bool FileConflictDialog::doForAll() const
{
    return forAll_->GetValue();
}

ConflictAnswer askFileConflict(wxWindow* parent, const FileConflict& conflict, int remaining,
                               bool& forAll)
{
    auto* dialog = new FileConflictDialog(parent, conflict, remaining);
    const int result = gw::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); });
    // The check box belongs to the dialog, so it is read before Destroy. forAll is written on
    // every return, also when the answer is Cancel.
    forAll = dialog->doForAll();
    dialog->Destroy();
    return FileConflictDialog::answerOf(result);
}

} // namespace txcore

/*
 * Keeps a chosen path in step with its label, tooltips and dialog options. A drop and an accepted
 * dialog both end in setFileName followed by changed, so listeners already see the new path in
 * fileName(). The dialog itself sits behind the virtual runDialog, which returns a plain
 * DialogAnswer, and browse alone copies that answer into options_.
 */
#include "gui/widgets/FileBrowseLabel.h"

#include "core/foundation/paths/Paths.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/Label.h"

#include <wx/arrstr.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

FileBrowseLabel::FileBrowseLabel(wxWindow* parent, const String& buttonLabel, const Icon& icon)
    : Panel(parent)
{
    nameLabel_ = new Label(this, String(), 0);
    button_ = icon.isEmpty() ? new Button(this, buttonLabel) : new Button(this, icon, buttonLabel);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(button_, 0, 0, 0);
    row->AddSpacer(5);
    row->Add(nameLabel_, 1, wxALIGN_CENTER_VERTICAL, 0);
    SetSizerAndFit(row);

    // The window owns the drop target once it is set; dropTarget_ only observes it and must not be
    // deleted here.
    dropTarget_ = new FileBrowseEditDropTarget;
    SetDropTarget(dropTarget_);
    dropTarget_->dropped.connect(this, &FileBrowseLabel::onDropped);
    button_->clicked.connect(this, &FileBrowseLabel::onBrowseClicked);
}

void FileBrowseLabel::setFileName(const String& path)
{
    options_.path = path;
    // The untouched path stays in options_; this display form is used only for the tooltips and
    // the label.
    const String shown = displayPathText(path);
    SetToolTip(shown);
    nameLabel_->SetToolTip(shown);
    nameLabel_->SetLabel(korr::fileName(shown));
}

void FileBrowseLabel::onDropped(const String& path)
{
    setFileName(path);
    changed(path);
}

void FileBrowseLabel::onBrowseClicked()
{
    browse();
}

FileBrowseLabel::DialogAnswer FileBrowseLabel::runDialog(int filterIndex)
{
    FileDialog dialog(this, options_.message, options_.directory, options_.path, options_.wildcard,
                      options_.style, "filedlg");
    dialog.SetFilterIndex(filterIndex);
    DialogAnswer answer;
    if (dialog.ShowModal() != wxID_OK)
        return answer;
    answer.chosen = true;
    if (options_.style & wxFD_MULTIPLE) {
        wxArrayString chosen;
        dialog.GetPaths(chosen);
        for (const wxString& p : chosen)
            answer.paths.emplace_back(p);
    } else {
        answer.paths.emplace_back(dialog.GetPath());
    }
    answer.directory = String(dialog.GetDirectory());
    answer.filterIndex = dialog.GetFilterIndex();
    return answer;
}

bool FileBrowseLabel::browse()
{
    // The filter is kept as a pattern, and its index is looked up again for each dialog from the
    // current wildcard.
    const DialogAnswer answer =
        runDialog(AbstractFileBrowseEdit::filterIndexOf(options_.wildcard, options_.filterPattern));
    // Leaving before the first assignment keeps options_ as it was on cancel.
    if (!answer.chosen)
        return false;
    options_.paths = answer.paths;
    const bool multiple = (options_.style & wxFD_MULTIPLE) != 0;
    // With wxFD_MULTIPLE even a single chosen file gives an empty path here, so listeners must
    // read options().paths.
    const String path = multiple || answer.paths.empty() ? String() : answer.paths.front();
    options_.directory = answer.directory;
    options_.filterPattern =
        AbstractFileBrowseEdit::filterPatternAt(options_.wildcard, answer.filterIndex);
    // Paths, directory and filter are stored before changed is emitted, so a listener reads a
    // complete set of options.
    setFileName(path);
    changed(path);
    return true;
}

} // namespace korr::gui::wx

/*
 * Turns chosen or dropped folders into the text of an edit field and back into a list of paths.
 * The browse button and the drop target both end in a commit through editingFinished. The field
 * holds a displayable form while exactText_ holds the real one, so readers go through exactText
 * instead of taking the field's text directly.
 */
#include "gui/widgets/DirBrowseEdit.h"

#include "core/foundation/paths/Paths.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/widgets/TextEdit.h"

#include <list>
#include <wx/dirdlg.h>

namespace korr::gui::wx {

DirBrowseEditDropTarget::DirBrowseEditDropTarget(DirBrowseEdit* edit) : edit_(edit)
{
    SetDataObject(new FileNameDataObject);
}

wxDragResult DirBrowseEditDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult)
{
    return wxDragLink;
}

bool DirBrowseEditDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    // The guarded pointer gives null once the edit is gone; the drop is then accepted without
    // effect.
    DirBrowseEdit* edit = edit_.get();
    if (edit && !names.empty()) {
        std::vector<String> paths;
        paths.reserve(names.size());
        for (const wxString& name : names)
            paths.emplace_back(name);
        edit->addPaths(paths);
    }
    return true;
}

DirBrowseEdit::DirBrowseEdit(wxWindow* parent, const String& buttonLabel)
    : ButtonEdit(parent, String(), buttonLabel, 0)
{
    button()->clicked.connect(this, &DirBrowseEdit::onBrowseClicked);
    dropTarget_ = new DirBrowseEditDropTarget(this);
    // The window takes ownership of the drop target; dropTarget_ is only a view of it and must not
    // be deleted here.
    SetDropTarget(dropTarget_);
}

void DirBrowseEdit::onBrowseClicked()
{
    browse();
}

String DirBrowseEdit::selectFolder(const String& start)
{
    return String(wxDirSelector(message_, start, style_, wxDefaultPosition, this));
}

bool DirBrowseEdit::browse()
{
    String start = exactText();
    if (start.empty())
        start = defaultPath_;
    const String folder = selectFolder(start);
    if (folder.empty())
        return false;
    if (multiple_) {
        addPaths({folder});
    } else {
        exactText_ = folder;
        setValue(displayPathText(folder));
        textEdit()->editingFinished(text());
    }
    return true;
}

void DirBrowseEdit::addPaths(const std::vector<String>& paths)
{
    String result;
    if (multiple_) {
        // Trailing separators go before the new one is added: "a;b;;" plus "c" gives "a;b;c", and
        // an empty field gives "c" with no leading separator.
        wxString kept = wxString(exactText().trimmed());
        while (!kept.empty() && kept.Last() == ';')
            kept.RemoveLast();
        result = String(kept);
        if (!result.empty())
            result += ";";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i > 0)
                result += ";";
            result += paths[i];
        }
    } else if (!paths.empty()) {
        result = paths.front();
    }
    // The field shows bytes that are no UTF-8 as U+FFFD; the folders keep
    // them while the field shows what was set.
    exactText_ = result;
    setValue(displayPathText(result));
    textEdit()->editingFinished(text());
}

String DirBrowseEdit::exactText() const
{
    const String shown = text();
    // The stored text counts only while the field still shows its display form. Once the user
    // types something else, the comparison fails and the typed text is used, so exactText_ needs
    // no reset on edits.
    return shown == displayPathText(exactText_) ? exactText_ : shown;
}

std::vector<String> DirBrowseEdit::paths() const
{
    std::list<String> parts;
    split(parts, exactText(), L';', false);
    return {parts.begin(), parts.end()};
}

String DirBrowseEdit::path() const
{
    const std::vector<String> all = paths();
    return all.empty() ? String() : all.front();
}

} // namespace korr::gui::wx

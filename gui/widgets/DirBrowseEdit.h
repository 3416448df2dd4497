#pragma once
// korr::gui::wx::DirBrowseEdit: a folder field with a browse button (a
// ButtonEdit). The button opens the directory selector at the field's folder
// (the default path while the field is empty); a chosen folder is shown and
// committed as if the user had pressed Enter in the field. In multiple mode
// the field keeps several folders separated by ";" and a chosen or dropped
// folder is appended; otherwise it replaces the text. Folders dropped on the
// edit (DirBrowseEditDropTarget) are taken the same way. Cancelling changes
// nothing. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/ButtonEdit.h"

#include <vector>
#include <wx/dnd.h>

namespace korr::gui::wx {

class DirBrowseEdit;

// The drop target of a folder field: a drop of one or more names goes to the
// edit's addPaths while the edit lives. Every drop counts as accepted, and
// the cursor shows a link whatever the keys held.
class DirBrowseEditDropTarget : public wxFileDropTarget
{
public:
    explicit DirBrowseEditDropTarget(DirBrowseEdit* edit);

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    GuardedPtr<DirBrowseEdit> edit_;
};

class DirBrowseEdit : public ButtonEdit
{
public:
    DirBrowseEdit(wxWindow* parent, const String& buttonLabel);

    void setMessage(const String& message) { message_ = message; }
    void setDefaultPath(const String& path) { defaultPath_ = path; }
    void setStyle(long style) { style_ = style; }
    void setMultiple(bool multiple) { multiple_ = multiple; }
    bool multiple() const { return multiple_; }

    // Runs the directory selector; true when the user chose a folder.
    virtual bool browse();
    // Multiple mode: appends the paths to the field's folders; otherwise the
    // first path (or nothing) replaces them. Then commits the field.
    void addPaths(const std::vector<String>& paths);

    // The field's folders (";" separated, empty parts dropped).
    std::vector<String> paths() const;
    // The first of them, or empty.
    String path() const;

    DirBrowseEditDropTarget* dropTarget() const { return dropTarget_; }

protected:
    // Asks the directory selector, opened at `start`; empty when cancelled.
    virtual String selectFolder(const String& start);

private:
    void onBrowseClicked();
    // The field's text, with the bytes of dropped or chosen names that it
    // shows as U+FFFD.
    String exactText() const;

    String message_;
    String defaultPath_;
    long style_ = 0;
    bool multiple_ = false;
    DirBrowseEditDropTarget* dropTarget_ = nullptr;
    String exactText_;
};

} // namespace korr::gui::wx

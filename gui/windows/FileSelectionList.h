#pragma once
// txcore::FileSelectionList: an editable list of file paths in a panel: a
// one-column grid with an add button (a file dialog of several files) and a
// remove button, an in-place browse field on every row, and a file drop
// target. Only files whose whole path matches one of the list's patterns
// ("*" any run, "?" one character, letters in any case) are taken; a path
// the list holds already (the same text), or one named twice in a batch, is
// not added again. A list without
// patterns takes nothing.
//
// FileSelectionListDropTarget: dropped files are not added while the drag
// runs: they travel to the main thread as a posted message delegate, whose
// run emits the target's `dropped` (connected to the list's addFiles). A
// list that is gone, or on its way out, by then takes nothing. Main thread
// only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelEditorFactory.h"
#include "core/models/model/StandardItemModel.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/widgets/Panel.h"

#include <vector>
#include <wx/arrstr.h>
#include <wx/dnd.h>

namespace txcore {

class FileSelectionList;

class FileSelectionListDropTarget : public wxFileDropTarget
{
public:
    explicit FileSelectionListDropTarget(FileSelectionList* list);

    // A link while the list lives, else what the toolkit suggests.
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    // Posts the names for the main thread; always accepted.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

    FileSelectionList* list() const;

    korr::Signal<const wxArrayString&> dropped;

private:
    korr::GuardedPtr<FileSelectionList> list_;
};

class FileSelectionList : public korr::gui::wx::Panel, public korr::ui::ModelEditorFactory
{
public:
    // `wildcard`: the file dialog's filter ("description|pattern|...");
    // `patterns`: what the list takes.
    FileSelectionList(wxWindow* parent, const korr::String& defaultFolder,
                      const korr::String& wildcard, const std::vector<korr::String>& patterns);
    ~FileSelectionList() override;

    // Emits folderChosen with the first path's folder for a batch that is
    // not empty, then appends every path that matches a pattern and is not
    // listed yet, in order (the list then emits `changed`).
    void addFiles(const std::vector<korr::String>& paths);
    void addFiles(const wxArrayString& paths);
    // The add button's work: the file dialog ("Select File"); its chosen
    // paths go to addFiles, a cancelled dialog does nothing.
    void addWithDialog();

    // The listed paths in order.
    std::vector<korr::String> paths() const;
    // Whether the whole path matches one of the patterns.
    bool accepts(const korr::String& path) const;

    // A browse field with the row's path; choosing a file makes it the
    // row's path.
    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::ui::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;

    korr::gui::wx::GenericModelEditor& editor() { return editor_; }
    korr::StandardItemModel& files() { return *files_; }
    FileSelectionListDropTarget* dropTarget() const { return dropTarget_; }
    const korr::String& defaultFolder() const { return defaultFolder_; }
    void setDefaultFolder(const korr::String& folder) { defaultFolder_ = folder; }
    const korr::String& wildcard() const { return wildcard_; }
    const std::vector<korr::String>& patterns() const { return patterns_; }

    korr::Signal<const korr::String&> folderChosen;
    korr::Signal<> changed;

private:
    korr::gui::wx::GenericModelEditor editor_;
    korr::RCPtr<korr::StandardItemModel> files_;
    korr::String defaultFolder_;
    korr::String wildcard_;
    FileSelectionListDropTarget* dropTarget_ = nullptr;
    std::vector<korr::String> patterns_;
};

} // namespace txcore

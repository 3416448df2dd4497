/*
 * Keeps file paths as rows of a model and shows them in a grid with add and remove buttons. Paths
 * from the file dialog and from a drop meet in addFiles, which filters them and appends the new
 * ones. A drop gets there by way of a posted delegate and the target's signal, while a row's
 * browse field writes to the model directly. Whatever the source, the model's change signal is
 * what makes the list emit its own.
 */
#include "gui/windows/FileSelectionList.h"

#include "core/foundation/base/WildcardList.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/model/ModelEditorHost.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <wx/filedlg.h>
#include <wx/sizer.h>

namespace txcore {

namespace {

using korr::String;
namespace gw = korr::gui::wx;

// The row items' flags: selectable, enabled, editable.
constexpr int kItemFlags = 7;
// Add, remove, and removal through the model.
constexpr unsigned kEditorOptions = 0x103;

} // namespace

// ---- drop target ----

FileSelectionListDropTarget::FileSelectionListDropTarget(FileSelectionList* list) : list_(list)
{
    // Every byte of a dropped name kept, as the toolkit's other drop targets.
    SetDataObject(new gw::FileNameDataObject);
    // The list is the receiver of its own target's signal; a null list leaves the signal
    // unconnected.
    if (list)
        dropped.connect(list, [list](const wxArrayString& names) { list->addFiles(names); });
}

FileSelectionList* FileSelectionListDropTarget::list() const
{
    // A window whose destruction has begun may still be found through the guarded pointer, so that
    // state counts as gone too.
    FileSelectionList* list = list_.get();
    return list && !list->IsBeingDeleted() ? list : nullptr;
}

wxDragResult FileSelectionListDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult suggested)
{
    return list() ? wxDragLink : suggested;
}

bool FileSelectionListDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    // The target dies with its window; the delegate finds it again through
    // the list, and a list gone by then takes nothing.
    korr::GuardedPtr<FileSelectionList> list = list_;
    // The names are copied into the delegate because the caller's array is only borrowed for this
    // call.
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(
        [list](const wxArrayString& dropped) {
            FileSelectionList* alive = list.get();
            if (!alive || alive->IsBeingDeleted() || !alive->dropTarget())
                return;
            alive->dropTarget()->dropped.emit(dropped);
        },
        wxArrayString(names)));
    // Nothing has been added yet at this point, so the result says that the drop was taken, not
    // that a path was listed.
    return true;
}

// ---- list ----

FileSelectionList::FileSelectionList(wxWindow* parent, const String& defaultFolder,
                                     const String& wildcard, const std::vector<String>& patterns)
    : gw::Panel(parent, "FileSelectionList", wxTAB_TRAVERSAL), files_(new korr::StandardItemModel),
      defaultFolder_(defaultFolder), wildcard_(wildcard), patterns_(patterns)
{
    editor_.setIcons(gw::loadIcon("plus.png"), gw::loadIcon("delete.png"));
    SetSizer(editor_.createControls(this, kEditorOptions));
    // grid() and addButton() are used without a null test from here on, so createControls has to
    // run first.
    editor_.grid()->setEditorFactory(this);
    editor_.addButton()->clicked.connect(this, [this] { addWithDialog(); });
    editor_.setModel(files_.get());
    // Passed on without the model's details: a listener reads paths() again to learn what is
    // listed.
    files_->changed.connect(
        this, [this](const korr::ModelSelection&, const korr::Model*) { changed.emit(); });
    // The window owns the target after SetDropTarget; dropTarget_ is a plain pointer for looking
    // it up and must not be deleted here.
    dropTarget_ = new FileSelectionListDropTarget(this);
    SetDropTarget(dropTarget_);
}

FileSelectionList::~FileSelectionList()
{
    // The grid is a child window and outlives this body, going only with the window base class,
    // after the members. It must stop using this object as its editor factory, and the model,
    // before then.
    if (editor_.grid()) {
        editor_.grid()->setEditorFactory(nullptr);
        editor_.grid()->setModel(nullptr);
    }
}

bool FileSelectionList::accepts(const String& path) const
{
    // One match is enough. With the single pattern "*.stl", "/parts/a.stl" is taken; with "a.stl"
    // it is not, since the folder is part of the text compared.
    for (const String& pattern : patterns_)
        if (korr::WildcardList::matchWildcard(path.wc_str(), pattern.wc_str()))
            return true;
    return false;
}

void FileSelectionList::addFiles(const std::vector<String>& paths)
{
    if (paths.empty())
        return;
    // A folderChosen listener may destroy the list, so the guard is tested before any member is
    // used again.
    korr::GuardedPtr<FileSelectionList> self(this);
    // Sent before the filter runs: a batch in which no path is accepted still reports its folder.
    folderChosen.emit(korr::parentPath(paths.front()));
    if (!self)
        return;
    // What is listed now and what this batch adds: a path named twice in
    // one batch is listed once, too.
    std::vector<String> listed = this->paths();
    for (const String& path : paths) {
        if (!accepts(path) || std::find(listed.begin(), listed.end(), path) != listed.end())
            continue;
        // Noting the path here is what catches repeats inside the batch. With a.stl listed, a
        // batch of a.stl, b.stl, b.stl appends b.stl once.
        listed.push_back(path);
        files_->append(
            korr::RCPtr<korr::StandardModelItem>(new korr::StandardModelItem(path, kItemFlags)));
    }
}

void FileSelectionList::addFiles(const wxArrayString& paths)
{
    std::vector<String> list;
    list.reserve(paths.size());
    for (const wxString& path : paths)
        list.emplace_back(path);
    addFiles(list);
}

void FileSelectionList::addWithDialog()
{
    wxFileDialog dialog(this, String(korr::translate("Select File")), defaultFolder_, wxString(),
                        wildcard_, wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    // The dialog's filter only decides what is offered; the chosen paths still have to pass
    // accepts().
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    addFiles(chosen);
}

std::vector<String> FileSelectionList::paths() const
{
    std::vector<String> out;
    out.reserve(std::size_t(files_->count()));
    // Rows without an item are skipped, so a position in the result equals the row only when every
    // row has one.
    for (int row = 0; row < files_->count(); ++row)
        if (const korr::StandardModelItem* item = files_->item(row))
            out.push_back(item->text());
    return out;
}

wxWindow* FileSelectionList::createEditor(wxWindow* parent, korr::Model& model,
                                          const korr::ModelIndex& index,
                                          const korr::ui::ModelEditorStyle&,
                                          korr::ModelEditorHost* host)
{
    auto* edit = new gw::AbstractFileBrowseEdit(parent, String("..."));
    edit->setFileName(model.text(index, korr::DisplayRole));
    edit->setWildcard(wildcard_);
    edit->setDirectory(defaultFolder_);
    // The callback runs after this call has returned, so the model is held guarded and the index
    // is copied.
    korr::GuardedPtr<korr::Model> target(&model);
    const korr::ModelIndex row = index;
    // Connected after the field has been filled, so that setting the initial path does not write
    // back or close the editor. On a choice the path is stored first and the editor closed last.
    edit->changed.connect(edit, [target, row, host](const String& path) {
        if (korr::Model* m = target.get())
            m->setData(row, korr::Variant(path), korr::DisplayRole);
        if (host)
            host->closeEditor(korr::CloseEditorAction::Accept);
    });
    return edit;
}

} // namespace txcore

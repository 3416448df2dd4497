#pragma once
// korr::gui::wx::FileAddressBar: the path bar of the file browser. It shows
// the current shell folder as a row of bread crumbs, the top ancestor first:
// a folder icon area at the left, an arrow for the root's menu, then for each
// ancestor its in-folder name followed by an arrow, and a drop button at the
// right. Crumbs that do not fit are hidden from the first one on; the current
// folder always shows. The part under the pointer is hot while the pointer
// moves over it; a part is pressed between a left press and its release, and
// a press and release over the same part is a click: a crumb's name goes to
// that folder (setPath, pathChanged), the empty area and the folder icon
// start editing the path as text in the bar's inner edit. Enter in the edit
// goes to the typed path (navigateTo) and ends editing.
//
// Painting is buffered, in the window's font and the system's window colours,
// with highlights on the hot and active parts. The folder menus and the
// drop-down list of surrounding folders open from the arrows and the drop
// button; those parts are hot and pressed like the others, and the part
// whose menu or list is open is drawn active. A press on a crumb's arrow
// opens its menu at once; while a menu is open, pressing another crumb, or
// the root arrow, switches to that menu. Menus list synchronously; the
// drop-down list and the completion of typed paths are listed by two worker
// threads (FileAddressBarThread.h) and only the newest listing of each is
// shown. Typing a text other than the current address starts a completion
// listing; choosing a suggestion, Enter or a row of the drop-down list goes
// there. Paths compare as the file system does: names that differ only in
// letter case are different folders. A press anywhere in the application
// outside the bar ends editing. A path deeper than the shell walks go shows
// its deepest crumbs and has no address text. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/shell/ShellPath.h"

#include <memory>
#include <vector>
#include <wx/panel.h>

class wxDC;
class wxEvent;
class wxEventFilter;
class wxMouseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace korr {
class Model;
class ModelIndex;
} // namespace korr

namespace korr::gui::wx {

class TextEdit;
class FileAddressBarDropWindow;
class FileAddressBarPrivate;
class ModelGrid;
class ScrolledMenu;
class TransientFrame;

class FileAddressBar : public wxPanel, public GuardedObject
{
public:
    // Kinds of the parts of the bar.
    enum : int
    {
        emptyArea = 0,
        folderIcon = 1,
        rootArrow = 2,
        crumbText = 3,
        crumbArrow = 4,
        dropButton = 5,
    };
    // A part: its kind and, for crumb texts and arrows, the crumb's index
    // (else -1).
    struct Part
    {
        int kind = emptyArea;
        int index = -1;
        friend bool operator==(const Part& a, const Part& b)
        {
            return a.kind == b.kind && a.index == b.index;
        }
    };
    struct Crumb
    {
        ShellPath path;
        // The in-folder name.
        String name;
        // -1 while hidden.
        int x = -1;
        int textWidth = 0;
        // textWidth + 20: the name with its margins and the arrow.
        int width = 20;
        bool visible = false;
    };

    // The width of the folder icon area, the root arrow and the drop button.
    static constexpr int iconWidth = 19;
    static constexpr int rootArrowWidth = 12;
    static constexpr int dropButtonWidth = 15;

    // The width of a folder menu at 96 DPI.
    static constexpr int menuWidth = 268;

    explicit FileAddressBar(wxWindow* parent);
    ~FileAddressBar() override;

    // applyPath, then pathChanged with the path.
    void setPath(const ShellPath& path);
    // Shows the path (its crumbs) and ends editing; emits nothing.
    void applyPath(const ShellPath& path);
    const ShellPath& path() const { return path_; }
    // The crumbs' in-folder names joined by "/"; empty for a path deeper
    // than the shell walks go (its crumbs are then the deepest ones).
    String addressText() const;
    const std::vector<Crumb>& crumbs() const { return crumbs_; }

    // Places the crumbs (their text widths measured) in a bar of that width.
    static void layoutCrumbs(std::vector<Crumb>& crumbs, int width);
    // The part at a point of a bar of that size; the first match wins.
    static Part hitTest(const std::vector<Crumb>& crumbs, const wxPoint& point, const wxSize& size);
    Part hitTest(const wxPoint& point) const;

    Part hotPart() const { return hot_; }
    Part pressedPart() const { return pressed_; }
    // The part drawn pressed while its menu or list is open.
    Part activePart() const { return active_; }

    // Shows the inner edit with the path's file-system path, all selected.
    void startEditing();
    void endEditing();
    bool isEditing() const;
    // Goes to the path, preferring its place in the current path's branch of
    // the namespace: below the current path, or one of its ancestors with the
    // same file-system path. An invalid path, or the current folder itself,
    // only ends editing.
    void navigateTo(const ShellPath& path);
    TextEdit* edit() const { return edit_; }

    // The application-wide filter of presses while editing: a press on a
    // window outside the bar ends editing. Always lets the event go on.
    int filterPress(wxEvent& event);

    // Lays the crumbs out for the client width and draws the bar.
    void render(wxDC& dc);

    // Marks the part whose menu or list is open (drawn pressed); the crumb
    // whose menu is open follows a crumb part and is cleared by the root.
    void setActive(Part part);
    // The crumb whose menu is open, or -1.
    int openCrumb() const;
    // Lists the folder's sub-folders (the desktop's for an empty list) into
    // a menu and pops it up below the point (client coordinates), closing
    // the menu open before. False, and no menu, when there is nothing to
    // offer.
    bool showFolderMenu(const ShellIdList* folder, const wxPoint& at);
    // showFolderMenu of a visible crumb below it.
    bool openCrumbMenu(int crumb);
    // The menu shown at the moment, or null.
    ScrolledMenu* openMenu() const;

    // The drop-down list: emptied and asked of its worker for the current
    // path; the list shows once the listing is in.
    void showDropWindow();
    void requestDropList();
    // The list window (created on first use), or null.
    FileAddressBarDropWindow* dropWindow() const;
    Model* dropModel() const;
    Model* completionModel() const;
    // The id of the newest completion listing asked for, or -1.
    int pendingCompletion() const;
    // Results of the workers, on the main thread: kept only for the newest
    // request of each kind.
    void onDropListReady(int id);
    void onCompletionReady(int id);

    Signal<ShellPath> pathChanged;

    // Reaching the bar with the keyboard starts editing.
    void SetFocusFromKbd() override { startEditing(); }

protected:
    // 150 pixels at 96 DPI wide; the GUI font's line height + 8 high.
    wxSize DoGetBestSize() const override;

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onMouse(wxMouseEvent& event);
    void onEditEntered(const String& text);
    void onEditTextChanged();
    void onCompletionAccepted(const ModelIndex& index);
    void onCompletionHighlight();
    void onMenuClosed(TransientFrame* menu);
    void onDropItemChosen(const ModelIndex& index);
    void setPressFilter(bool on);

    void measureCrumbs();
    void placeEdit();

    std::unique_ptr<FileAddressBarPrivate> d_;
    ShellPath path_;
    TextEdit* edit_ = nullptr;
    std::vector<Crumb> crumbs_;
    Part hot_;
    Part pressed_;
    Part active_;
    std::unique_ptr<wxEventFilter> pressFilter_;
};

} // namespace korr::gui::wx

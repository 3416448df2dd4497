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
// button; those parts are hot and pressed like the others. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/shell/ShellPath.h"

#include <vector>
#include <wx/panel.h>

class wxDC;
class wxMouseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace korr::gui::wx {

class TextEdit;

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

    explicit FileAddressBar(wxWindow* parent);

    // applyPath, then pathChanged with the path.
    void setPath(const ShellPath& path);
    // Shows the path (its crumbs) and ends editing; emits nothing.
    void applyPath(const ShellPath& path);
    const ShellPath& path() const { return path_; }
    // The crumbs' in-folder names joined by "/".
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

    // Lays the crumbs out for the client width and draws the bar.
    void render(wxDC& dc);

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

    void measureCrumbs();
    void placeEdit();

    ShellPath path_;
    TextEdit* edit_ = nullptr;
    std::vector<Crumb> crumbs_;
    Part hot_;
    Part pressed_;
    Part active_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace korr::gui::wx

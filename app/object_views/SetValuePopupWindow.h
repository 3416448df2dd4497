#pragma once
// SetValuePopupWindow: the small borderless window that opens when the user
// starts typing (or presses Enter or F2) in a table or map grid. It names
// the site or sites that will change, offers an edit prefilled with the
// typed character, and on Enter writes the text as the new value of every
// selected site (one undo step); it closes on Enter, on Escape and on any
// mouse click outside it (the click then goes on), never on one inside.
//
// Description: one selected site names its axis breakpoints ("RPM: 2000
// [rpm]", a line per axis); a rectangle names its corners after "From:" and
// "To:"; a selection whose range ends are unset reads "{Multiple Sites}";
// without an object model a site is "X: <column>, Y: <row>".
//
// Every key typed from the one that opened the pop-up is kept, in order:
// keys that still reach the window that had the keyboard (the pop-up is not
// yet focused) are typed into the edit, and the edit's own selection of its
// text when it takes the focus is dropped before a key replaces it.
//
// The pop-up destroys itself in close(); the owner keeps no reference. The
// owner's window is watched: once it has gone Enter writes nothing. Main
// thread only.
#include "app/calmodel/SiteSelection.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <memory>
#include <wx/frame.h>
#include <wx/weakref.h>

class wxKeyEvent;
class wxStaticText;

namespace korr::gui::wx {
class TextEdit;
}

namespace korr {

class IMetaObjectModel;

class SetValuePopupWindow : public wxFrame, public GuardedObject
{
public:
    // The table and map form: the object model (or none) and a copy of the
    // view's selection of its sites.
    SetValuePopupWindow(wxWindow* parent, wxWindow* owner, IMetaObjectModel* model,
                        const SiteSelection& selection, const String& initialText,
                        const String& title);
    // The item-list form: Enter hands the text to `write`, which sets it on
    // the objects `description` names.
    SetValuePopupWindow(wxWindow* parent, wxWindow* owner, std::function<void(const String&)> write,
                        const String& description, const String& initialText, const String& title);
    ~SetValuePopupWindow() override;

    // Sizes the window to its contents and places it by the cell (screen
    // coordinates): below it, else above, else right, else left, then moved
    // inside the display's client area.
    void placeNear(const wxRect& cell);
    // Shows the window, focuses the edit and starts watching the clicks and
    // Escape of the whole application.
    void popup();
    // Stops watching, gives the focus back to the owner while it exists and
    // destroys the pop-up (later, once the current event is handled).
    void close();
    // The Enter handler: writes the text (not empty, owner alive), closes.
    void apply();

    String description() const;
    gui::wx::TextEdit* edit() const { return edit_; }
    bool isClosing() const { return closing_; }

    // The description of one site and of a selection (see above).
    static String describeSite(const IMetaObjectModel* model, int row, int column);
    static String describeSelection(const IMetaObjectModel* model, const ModelSelection& selection);
    // The placement rule on plain rectangles, for the tests.
    static wxPoint placement(const wxRect& cell, const wxSize& size, const wxRect& area);

    class Filter;

private:
    void build(const String& description, const String& initialText, const String& title);
    // What the application-wide watch does with a key event (a
    // wxEventFilter result).
    int filterKey(wxKeyEvent& event);
    void dropFocusSelection();

    wxWeakRef<wxWindow> owner_;
    std::function<void(const String&)> write_;
    GuardedPtr<IMetaObjectModel> model_;
    SiteSelection selection_;
    wxStaticText* descriptionLabel_ = nullptr;
    gui::wx::TextEdit* edit_ = nullptr;
    std::unique_ptr<Filter> filter_;
    bool closing_ = false;
    // Set until the user places the caret or selects in the edit himself:
    // typed keys then go after the text, whatever the focus selected.
    bool keepTyped_ = true;
};

} // namespace korr

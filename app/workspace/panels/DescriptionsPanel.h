#pragma once
// DescriptionsPanel ("DescriptionsPanel", "Description"): the tool panel
// that shows the description page (DescriptionPage.h) of the session's
// current object, so that selecting an object anywhere explains it here.
//
// History: each object the session makes current is recorded (not while
// the panel itself steps through its history); Back needs two entries
// before the position, Forward an entry after it; showing a new object
// after going back drops the entries that were ahead. A session set anew
// starts a new history with the object it shows (none without one), so that
// Back leads from the first object a link opened to the one shown before.
//
// Links: an object link ("zmap://Fuel", the seven schemes of the page)
// makes the definition's object of that kind and name current; a source
// link ("code:///<path>?line=<n>") opens the file at the line in the
// external code editor, started from an argument vector (never a shell
// command line), else in the A2L source viewer. A relative path that does
// not exist is resolved against the code path, which the panel asks for
// once ("DescriptionsPanel/codePath" keeps the last one chosen); a path
// that still does not exist shows "File not found". Every other link, a
// web address included, does nothing: a definition's description cannot
// send the user anywhere. The page loads nothing its markup names
// (images, frames): the view refuses every resource.
//
// Copy puts the selected text on the clipboard, or the whole page's text
// when nothing is selected (leaving nothing selected).
//
// The workspace panels' registration keeps the one panel of the program
// and hands it out. Main thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Action.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace vellora {
class MetaObject;
}

namespace korr::gui::wx {
class AuiToolBar;
class HtmlView;
} // namespace korr::gui::wx

namespace txcore {

class Session;

class DescriptionsPanel : public AppViewPanel
{
public:
    static constexpr const char* kCodePathKey = "DescriptionsPanel/codePath";

    explicit DescriptionsPanel(wxWindow* parent);
    ~DescriptionsPanel() override;

    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void setSession(IViewSession* session) override;
    void copy() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

    // Builds and shows the object's page (null: no object) and records the
    // object in the history.
    void showObject(vellora::MetaObject* object);
    void goBack();
    void goForward();
    void updateHistoryTools();
    // Follows a link of the page.
    void onLinkClicked(const korr::String& target);
    void openCodeLink(const korr::String& target);
    // Asks for the code path; an empty answer (cancelled) empties it.
    void selectCodePath();

    // The folder chooser (start folder; empty: cancelled); the directory
    // dialog unless set.
    std::function<korr::String(const korr::String& start)> chooseFolder;
    // Starts the external code editor at the file's line; false when there
    // is none. openInCodeEditor unless set.
    std::function<bool(const korr::String& path, int line)> startCodeEditor;

    const korr::String& pageText() const { return pageText_; }
    const korr::String& codePath() const { return codePath_; }
    std::size_t historySize() const { return history_.size(); }
    std::size_t historyPosition() const { return position_; }
    korr::gui::wx::Action& backAction() { return back_; }
    korr::gui::wx::Action& forwardAction() { return forward_; }
    korr::gui::wx::Action& codePathAction() { return codePathTool_; }
    korr::gui::wx::HtmlView* htmlView() const { return htmlView_; }
    korr::gui::wx::AuiToolBar* toolBar() const { return toolBar_; }

private:
    Session* currentSession() const;
    // Makes the object current in the session without recording it.
    void navigateTo(vellora::MetaObject* object);

    korr::gui::wx::Action back_;
    korr::gui::wx::Action forward_;
    korr::gui::wx::Action codePathTool_;
    korr::gui::wx::AuiToolBar* toolBar_ = nullptr;
    korr::gui::wx::HtmlView* htmlView_ = nullptr;
    korr::String pageText_;
    std::vector<korr::GuardedPtr<vellora::MetaObject>> history_;
    std::size_t position_ = 0;
    bool navigating_ = false;
    korr::String codePath_;
    korr::SignalConnectionTemporary currentObjectConnection_;
    korr::GuardedPtr<Session> connectedSession_;
};

} // namespace txcore

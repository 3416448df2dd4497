/*
 * Shows the description page of the session's current object and lets the user move through the
 * objects seen. The session drives the display: links, Back and Forward set its current object,
 * and its currentObjectChanged signal brings the object to showObject, which builds the page.
 * showObject also records the history, except while navigating_ says that the change comes from
 * the history itself. Links with the scheme "code" open a source file instead, in the code editor
 * or, failing that, in the built-in viewer.
 */
#include "app/workspace/panels/DescriptionsPanel.h"

#include "app/session/Session.h"
#include "app/workspace/description/DescriptionPage.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/process/CodeEditor.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ParserScriptDialog.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/wupdlock.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// The page's view: its links go to the panel, and it loads no resource the
// page's markup names (a description's image of a file or a web address).
class DescriptionView : public gw::HtmlView
{
public:
    DescriptionView(wxWindow* parent, std::function<void(const korr::String&)> follow)
        : gw::HtmlView(parent, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow"),
          follow_(std::move(follow))
    {}

    void OnLinkClicked(const wxHtmlLinkInfo& link) override
    {
        if (follow_)
            follow_(korr::String(link.GetHref()));
    }

    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType, const wxString&, wxString*) const override
    {
        return wxHTML_BLOCK;
    }

    // wxDELETE also nulls the pointer, so the repaint finds no selection instead of a deleted one.
    void clearSelection()
    {
        wxDELETE(m_selection);
        Refresh();
    }

private:
    std::function<void(const korr::String&)> follow_;
};

// Gives the HTML form of a colour: red 255, green 128, blue 0 becomes "#FF8000".
korr::String htmlColour(const wxColour& colour)
{
    return korr::String(
        wxString::Format("#%02X%02X%02X", colour.Red(), colour.Green(), colour.Blue()));
}

// In a light theme the colours keep the defaults of DescriptionColours; the system colours are
// read for a dark one.
DescriptionColours themeColours()
{
    DescriptionColours colours;
    colours.dark = gw::isDarkTheme();
    if (colours.dark) {
        colours.background = htmlColour(gw::systemColour(5));
        colours.text = htmlColour(gw::systemColour(8));
        colours.link = htmlColour(gw::systemColour(13));
    }
    return colours;
}

// A start function that is set takes the place of the real editor. False makes the caller fall
// back to the viewer; exceptions other than korr::Exception pass through.
bool startEditor(const std::function<bool(const korr::String&, int)>& start,
                 const korr::String& path, int line)
{
    try {
        return start ? start(path, line) : korr::openInCodeEditor(path, line, -1);
    } catch (const korr::Exception&) {
        // The editor did not start: the viewer shows the file instead.
        return false;
    }
}

// The parts of "scheme://authority/path?query".
struct LinkParts
{
    std::wstring path;
    std::wstring query;
};

LinkParts splitLink(const std::wstring& target)
{
    LinkParts parts;
    std::size_t at = target.find(L"://");
    at = at == std::wstring::npos ? 0 : at + 3;
    const std::size_t slash = target.find(L'/', at);
    if (slash == std::wstring::npos)
        return parts;
    const std::size_t question = target.find(L'?', slash);
    parts.path = target.substr(slash, question == std::wstring::npos ? std::wstring::npos
                                                                     : question - slash);
    if (question != std::wstring::npos)
        parts.query = target.substr(question + 1);
    return parts;
}

// Reads the line from terms joined by "&". "x=1&line=12" gives 12; a missing or unreadable number
// gives 0, and of several line terms the last one counts.
int lineOf(const std::wstring& query)
{
    int line = 0;
    std::size_t at = 0;
    // With <= an empty query still takes one harmless pass. The loop ends because the last term
    // sets at to size() + 1.
    while (at <= query.size()) {
        std::size_t end = query.find(L'&', at);
        if (end == std::wstring::npos)
            end = query.size();
        const std::wstring term = query.substr(at, end - at);
        const std::size_t equals = term.find(L'=');
        const korr::String key = korr::String(term.substr(0, equals)).trimmed();
        const korr::String value = equals == std::wstring::npos
                                       ? korr::String()
                                       : korr::String(term.substr(equals + 1)).trimmed();
        if (key == korr::String("line")) {
            bool ok = false;
            const int read = value.toInt(&ok);
            line = ok ? read : 0;
        }
        at = end + 1;
    }
    return line;
}

} // namespace

DescriptionsPanel::DescriptionsPanel(wxWindow* parent) : AppViewPanel(parent, "DescriptionsPanel")
{
    back_.set(this, korr::translate(korr::String("Back")),
              korr::translate(korr::String("Go back to previous.")),
              gw::loadIcon("arrow-back.png"));
    forward_.set(this, korr::translate(korr::String("Forward")),
                 korr::translate(korr::String("Go forward.")), gw::loadIcon("arrow-forward.png"));
    codePathTool_.set(this, korr::translate(korr::String("Code Path")),
                      korr::translate(korr::String("Select code path for opening source files.")),
                      gw::loadIcon("folder-open.png"));
    // Wraps a member function without arguments as an action handler, so the three tools can share
    // one form of connection.
    const auto run = [this](void (DescriptionsPanel::*operation)()) {
        return [this, operation](bool, gw::ActionEventArgs&) {
            (this->*operation)();
            return true;
        };
    };
    back_.triggered.connect(this, run(&DescriptionsPanel::goBack));
    forward_.triggered.connect(this, run(&DescriptionsPanel::goForward));
    codePathTool_.triggered.connect(this, run(&DescriptionsPanel::selectCodePath));

    toolBar_ = new gw::AuiToolBar(this, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND);
    toolBar_->SetBackgroundColour(gw::systemColour(15));
    toolBar_->SetForegroundColour(gw::systemColour(18));
    for (gw::Action* action : {&back_, &forward_, &codePathTool_})
        action->addToAuiToolBar(*toolBar_);
    toolBar_->Realize();

    htmlView_ =
        new DescriptionView(this, [this](const korr::String& target) { onLinkClicked(target); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(toolBar_, 0, wxEXPAND);
    sizer->Add(htmlView_, 1, wxEXPAND);
    SetSizer(sizer);
    htmlView_->Bind(wxEVT_CONTEXT_MENU,
                    [this](wxContextMenuEvent& event) { onContextMenu(event); });

    gw::ActionHandler::instance().addWindow(this);
    // Needs htmlView_, so it comes after the view is made. A null object gives the page for no
    // object and adds nothing to the history.
    showObject(nullptr);
    setBestSize(gw::scaleByDpi(this, 200, 200));
}

DescriptionsPanel::~DescriptionsPanel()
{
    // Disconnects first, so that no change of object reaches a panel being taken down. The tool
    // bar is a child window that the base class destroys later, so its pointer is still valid for
    // unregistering.
    currentObjectConnection_.disconnect();
    gw::ActionHandler::instance().unregisterAuiToolBar(toolBar_);
}

void DescriptionsPanel::serialize(korr::Archive& archive)
{
    AppView::serialize(archive);
}

Session* DescriptionsPanel::currentSession() const
{
    return dynamic_cast<Session*>(session());
}

void DescriptionsPanel::setSession(IViewSession* session)
{
    // Lets go of the former session before the base class takes the new one, so that its signal
    // can no longer change the page.
    if (connectedSession_.get() || currentObjectConnection_.isConnected()) {
        currentObjectConnection_.disconnect();
        connectedSession_ = korr::GuardedPtr<Session>();
        showObject(nullptr);
    }
    AppViewPanel::setSession(session);
    // Both are reset together, and before showObject below, which uses position_ as an offset into
    // history_.
    history_.clear();
    position_ = 0;
    // The object shown first is the history's first entry, so that Back
    // returns to it from the first object a link leads to.
    if (Session* own = currentSession()) {
        connectedSession_ = korr::GuardedPtr<Session>(own);
        currentObjectConnection_ = own->currentObjectChanged.connect(
            this, [this](vellora::MetaObject* object) { showObject(object); });
        showObject(own->currentObject());
    }
    updateHistoryTools();
}

// position_ counts the history entries up to and including the shown one, so the shown entry is
// history_[position_ - 1]. A newly chosen object cuts off what lay ahead: with A, B, C and
// position_ 2, showing D leaves A, B, D and position_ 3.
void DescriptionsPanel::showObject(vellora::MetaObject* object)
{
    if (object && !navigating_) {
        history_.erase(history_.begin() + std::ptrdiff_t(position_), history_.end());
        history_.emplace_back(object);
        position_ = history_.size();
    }
    pageText_ = buildDescriptionPage(object, themeColours());
    htmlView_->SetPage(pageText_);
    updateHistoryTools();
}

// Makes an object current without recording it as a new visit. The flag is put back on an
// exception too; left set, it would stop the history from growing.
void DescriptionsPanel::navigateTo(vellora::MetaObject* object)
{
    Session* own = currentSession();
    if (!own)
        return;
    const bool was = navigating_;
    navigating_ = true;
    try {
        own->setCurrentObject(object);
    } catch (...) {
        navigating_ = was;
        throw;
    }
    navigating_ = was;
}

// With A, B, C and position_ 3, Back sets position_ to 2 and shows history_[1], which is B. The
// position moves before the object changes, because showObject updates the tools from it.
void DescriptionsPanel::goBack()
{
    if (!currentSession())
        return;
    if (position_ >= 2) {
        --position_;
        navigateTo(history_[position_ - 1].get());
    }
    updateHistoryTools();
}

void DescriptionsPanel::goForward()
{
    if (!currentSession())
        return;
    if (position_ < history_.size()) {
        // The entry at position_ is the one after the shown entry, so it is read before the
        // position moves on.
        vellora::MetaObject* next = history_[position_].get();
        ++position_;
        navigateTo(next);
    }
    updateHistoryTools();
}

// Back needs an entry before the shown one, hence at least 2. Forward needs one beyond it.
void DescriptionsPanel::updateHistoryTools()
{
    back_.setEnabled(position_ >= 2);
    forward_.setEnabled(position_ < history_.size());
}

// Copies the selection or, if there is none, the whole page. For that everything is selected for a
// moment and then cleared, with repainting held back so that the selection does not flash.
void DescriptionsPanel::copy()
{
    // The cast holds because the constructor makes htmlView_ as a DescriptionView.
    auto* view = static_cast<DescriptionView*>(htmlView_);
    wxString text = view->SelectionToText();
    if (text.empty()) {
        const wxWindowUpdateLocker frozen(view);
        view->SelectAll();
        text = view->SelectionToText();
        view->clearSelection();
    }
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

void DescriptionsPanel::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                            wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    menu.appendItem(korr::translate(korr::String("Copy")), [this] { copy(); });
}

// Without a session and its definition no link is followed, code links included. For an object
// link the scheme names the kind and all the text after "://" is the name. The object is set
// directly and not through navigateTo, so the visit can enter the history.
void DescriptionsPanel::onLinkClicked(const korr::String& target)
{
    Session* own = currentSession();
    vellora::Vdf* vdf = own ? own->vdf() : nullptr;
    if (!vdf)
        return;
    const std::wstring text = target.toStdWString();
    const std::size_t separator = text.find(L"://");
    if (separator == std::wstring::npos)
        return;
    const korr::String scheme(text.substr(0, separator));
    if (scheme == korr::String("code")) {
        openCodeLink(target);
        return;
    }
    const int kind = objectKindOfScheme(scheme);
    if (kind < 0)
        return;
    const korr::String name(text.substr(separator + 3));
    if (vellora::VdfItem* found = vdf->find(vellora::VdfObjectId(kind), name))
        own->setCurrentObject(found);
}

void DescriptionsPanel::openCodeLink(const korr::String& target)
{
    const LinkParts parts = splitLink(target.toStdWString());
    const int line = lineOf(parts.query);
    // The link's path starts with the "/" that follows the empty authority;
    // what is left is the source path, a Linux absolute path keeping its
    // own "/".
    korr::String path(parts.path.empty() ? std::wstring() : parts.path.substr(1));
    if (path.empty())
        return;
    // A relative path that exists as it stands is used unchanged. Otherwise it is joined to the
    // code path, which is asked for if still empty; after a cancelled choice the path stays as it
    // was and the check below reports it.
    if (!korr::pathExists(path) && !korr::isAbsolutePath(path)) {
        if (codePath_.empty())
            selectCodePath();
        if (!codePath_.empty())
            path = korr::combinePath(codePath_, path);
    }
    if (!korr::pathExists(path)) {
        gw::showError(korr::translate(korr::String("File not found")), wxOK, this);
        return;
    }
    if (startEditor(startCodeEditor, path, line))
        return;
    gw::A2LScriptDialog* viewer =
        gw::A2LScriptDialog::openScript(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, path);
    // The line is 0 here if the link named none.
    viewer->moveTo(line, 1);
}

// The stored setting supplies the folder the dialog starts in when codePath_ is empty. Cancel
// gives an empty string, which clears codePath_ but leaves the setting alone, so the last real
// choice is offered next time.
void DescriptionsPanel::selectCodePath()
{
    korr::ISettings* settings = korr::installedUserSettings();
    korr::String start = codePath_;
    if (start.empty() && settings)
        start = settings->value(korr::String(kCodePathKey)).toString();
    const korr::String message = korr::translate(korr::String("Select root path for source files"));
    // A chooser that is set replaces the dialog; its result is treated in the same way, with empty
    // meaning no choice.
    if (chooseFolder)
        codePath_ = chooseFolder(start);
    else
        codePath_ = korr::String(wxDirSelector(
            message, start, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST, wxDefaultPosition, this));
    if (!codePath_.empty() && settings)
        settings->setValue(korr::String(kCodePathKey), korr::Variant(codePath_));
}

} // namespace txcore

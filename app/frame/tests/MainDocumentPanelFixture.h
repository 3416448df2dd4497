/*
 * Builds a live document panel for each test, lets the test drive it through its own calls, and
 * takes it down again in a fixed order. The parts are joined by plain pointers: the services point
 * at the view and tab hosts, the panel host at the dock area, and the view host back at the panel
 * and session. What the panel asks of its hosts ends up as counters and texts, or is answered from
 * fields the test sets beforehand. Layouts travel as XML text under a "template" root, which save
 * produces and load takes back.
 */
#pragma once
// The document panel on its own in a plain frame, docked into the real
// workspace dock area, with a real session over the ECU mediator's ECU and a
// definition, real work pages (the plain placed pages of the view services
// without a page factory), and fakes of the frame's hosts that record what
// reaches them. Prompts and boxes are answered through the toolkit's modal
// runner (Answers).
#include "app/docking/DockingViews.h"
#include "app/docking/ITabDialogHost.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockingKinds.h"
#include "app/frame/IDocumentPanelHost.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/AppViewPanel.h"
#include "app/views/IViewHost.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabControl.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace docpaneltest {

using korr::String;
namespace gw = korr::gui::wx;

// A view a "panel" tab holds: one text of its own.
class NoteView : public txcore::AppViewPanel
{
public:
    explicit NoteView(wxWindow* parent) : AppViewPanel(parent, "noteview") {}
    // One function serves both directions. The text is transferred before onRead runs, so a
    // callback sees a view with its content, and writing does not trigger it. The archive tests
    // match the element text exactly, so a further attribute here would change what they look for.
    void serialize(korr::Archive& archive) override
    {
        txcore::AppView::serialize(archive);
        korr::transferAttribute(archive, L"text", text);
        if (archive.loading() && onRead)
            onRead();
    }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}

    String text;
    // Static because views read from a layout are created by the registry, and a test has no
    // pointer to them beforehand. It is shared by all tests in the process and has to be emptied
    // between them.
    static inline std::function<void()> onRead;
};

// Answers the panel's questions about its surroundings from public fields. A test changes lazy or
// overlay before the load they are to affect.
class PanelHost : public txcore::IDocumentPanelHost
{
public:
    txcore::WorkspaceDockArea* workspace() override { return area; }
    void setLayoutChanged() override { ++layoutChanges; }
    void showLayoutHierarchy() override { ++hierarchyShown; }
    bool lazyTabLoading() override { return lazy; }
    bool loadingOverlayEnabled() override { return overlay; }

    txcore::WorkspaceDockArea* area = nullptr;
    int layoutChanges = 0;
    int hierarchyShown = 0;
    // On by default, so after a load a test must select a page that is not current before it looks
    // at the views on it.
    bool lazy = true;
    bool overlay = true;
};

// Stands in for the frame towards the views. It forwards page and lock questions to the panel, and
// keeps the formula requests for the test to inspect.
class ViewHost : public txcore::IViewHost
{
public:
    void setLayoutModified() override {}
    txcore::IViewSession* session() override { return current; }
    // The fake does not emit this signal itself: assigning current changes what session() returns,
    // but tells no listener.
    korr::Signal<txcore::IViewSession*>& sessionChanged() override { return changed; }
    txcore::IViewPage* currentWorkPage() override
    {
        // The panel pointer is null until SetUp has built the panel, and again once TearDown
        // begins, so a question that arrives at either time gets "no page".
        return panel ? panel->currentWorkPage() : nullptr;
    }
    // The frame answers the document lock from its panel.
    bool isDocumentLayoutLocked() override { return panel && panel->isLocked(); }
    gw::Action* command(txcore::CommandId) override { return nullptr; }
    gw::Action* commandByHelpId(std::string_view) override { return nullptr; }
    void showProperties(korr::IPropertyProvider*, bool) override {}
    void forgetProperties(korr::IPropertyProvider*) override {}
    String windowDescription(wxWindow*) override { return String(); }
    bool editFormula(wxWindow*, const String& title, txcore::IViewSession*, const String& text,
                     const std::function<void(const String&)>& apply) override
    {
        formulaTitles.push_back(title);
        formulaTexts.push_back(text);
        // A text in applied is passed on before the call returns, as if the user had typed it and
        // confirmed. With applied empty nothing is passed on, but the result is still true, so the
        // request counts as handled and is recorded.
        if (!applied.empty())
            apply(applied);
        return true;
    }

    txcore::MainDocumentPanel* panel = nullptr;
    txcore::IViewSession* current = nullptr;
    korr::Signal<txcore::IViewSession*> changed;
    std::vector<String> formulaTitles;
    std::vector<String> formulaTexts;
    String applied;
};

// An icon dialog that never opens. Its answer follows from the icon it was given: an empty icon
// means Cancel, any other means Ok.
class IconDialog : public txcore::IIconDialog
{
public:
    explicit IconDialog(gw::Icon chosen) : chosen_(std::move(chosen)) {}
    void setIcon(const gw::Icon&) override {}
    korr::DialogAnswer showModal() override
    {
        return chosen_.isEmpty() ? korr::DialogAnswer::Cancel : korr::DialogAnswer::Ok;
    }
    gw::Icon icon() const override { return chosen_; }

private:
    gw::Icon chosen_;
};

class TabHost : public txcore::ITabDialogHost
{
public:
    String productName() override { return String("Workbench"); }
    std::unique_ptr<txcore::IIconDialog> createIconDialog(wxWindow*, const String& title) override
    {
        iconTitles.push_back(title);
        // The dialog takes the icon as it is at this moment, so a test sets chosen before the
        // action that asks for an icon.
        return std::make_unique<IconDialog>(chosen);
    }
    vellora::FormulaContext* formulaContext() override { return context; }
    gw::Icon chosen;
    std::vector<String> iconTitles;
    // The ECU a tab's condition is bound to; none unless a test sets it.
    vellora::FormulaContext* context = nullptr;
};

// What a dialog showed: its title and message (a prompt's text too).
struct Shown
{
    String title;
    String message;
    String text;
    // Filled for message boxes only; other dialogs leave it at 0.
    long style = 0;
};

// Installs a modal runner for its lifetime: each dialog is recorded and
// answered by `answer` (Cancel when none is given).
class Answers
{
public:
    using Answer = std::function<int(wxDialog& dialog, Shown& shown)>;
    explicit Answers(Answer answer = {})
        : answer_(std::move(answer)), runner_([this](wxDialog& dialog) {
              // The record is filled before the answer runs, so text holds what the prompt offered
              // at first, not what the answer types into it. The answer receives the record by
              // reference and can decide by title or message.
              Shown shown;
              shown.title = String(dialog.GetTitle());
              if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) {
                  shown.message = String(box->GetMessage());
                  shown.style = box->GetMessageDialogStyle();
              }
              // Custom dialogs carry their message in a label. If the body is some other kind of
              // window, the cast gives null and the message stays empty.
              if (auto* custom = dynamic_cast<gw::CustomDialog*>(&dialog))
                  if (auto* body = dynamic_cast<gw::Label*>(custom->bodyLabel))
                      shown.message = body->text();
              if (gw::TextEdit* edit = textEdit(dialog))
                  shown.text = String(edit->GetValue());
              const int result = answer_ ? answer_(dialog, shown) : int(wxID_CANCEL);
              // Added after the answer has run, so a dialog opened from within an answer is listed
              // before the one that led to it.
              dialogs.push_back(shown);
              return result;
          })
    {}
    // The runner's lambda holds this, so a copy would leave it writing into the first object.
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    static gw::TextEdit* textEdit(wxWindow& window)
    {
        // Looks at direct children only and takes the first edit; one nested in an inner panel is
        // not found.
        for (wxWindow* child : window.GetChildren())
            if (auto* edit = dynamic_cast<gw::TextEdit*>(child))
                return edit;
        return nullptr;
    }
    // Types `text` into the prompt's edit and presses the button.
    static Answer type(const char* text, int button = wxID_OK)
    {
        // The text is converted and stored in the lambda, so the caller's buffer need not outlive
        // this call. A dialog without an edit just gets the button.
        return [text = String(text), button](wxDialog& dialog, Shown&) {
            if (gw::TextEdit* edit = textEdit(dialog))
                edit->SetValue(text);
            return button;
        };
    }
    static Answer press(int button)
    {
        return [button](wxDialog&, Shown&) { return button; };
    }

    std::vector<Shown> dialogs;

private:
    Answer answer_;
    // Declared last, so it is destroyed first: the runner is removed while the answer and the list
    // it uses still exist.
    const gw::ModalRunnerHook::Scope runner_;
};

class MainDocumentPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These registrations run again for every test in the process, so they have to tolerate
        // being repeated. The name given to NoteView is the one layouts carry in their "class"
        // attribute.
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        korr::ViewRegistry::instance().registerView<NoteView>(String("NoteView"));
        txcore::MainDocumentPanel::registerView();
        NoteView::onRead = nullptr;

        frame = new wxFrame(nullptr, wxID_ANY, "document", wxPoint(20, 20), wxSize(720, 480));
        area = new txcore::WorkspaceDockArea(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(area, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // Set before the panel is constructed, because the panel receives this host and asks it
        // for the area to dock into.
        panelHost.area = area;

        mediator = std::make_unique<EcuMediator>(mediatorHost.appServices(), mediatorHost,
                                                 mediatorHost, mediatorDialogs);
        mediator->ecu()->setDefinition(&vdf);
        // Built on the mediator's ECU after that has its definition, and it keeps using both, so
        // the mediator must outlive it.
        session = std::make_unique<txcore::Session>(mediator->ecu(), mediator.get(), 0,
                                                    txcore::SessionServices(userSettings));
        viewHost.current = session.get();
        services.host = &viewHost;
        services.tabDialogs = &tabHost;
        // A raw pointer, as with the frame and the area: wxWidgets parents own their children, and
        // destroying the frame removes them all.
        panel = new txcore::MainDocumentPanel(frame, services, &panelHost);
        viewHost.panel = panel;
        frame->Show();
        frame->Layout();
        // Lets pending idle work finish, so the test starts from a window that is shown and laid
        // out.
        wxTheApp->ProcessIdle();
    }
    void TearDown() override
    {
        // Cleared first, so that a view asking for its page or the lock during destruction is told
        // there is no panel and does not reach one half destroyed.
        viewHost.panel = nullptr;
        frame->Destroy();
        // Destroy on a top-level window only schedules the deletion; idle processing carries it
        // out. It has to happen here, while the session and mediator that the windows refer to
        // still exist.
        wxTheApp->ProcessIdle();
        session.reset();
        // The ECU lets go of the definition before the mediator is destroyed. The definition is a
        // member of the fixture and goes later.
        mediator->ecu()->setDefinition(nullptr);
        mediator.reset();
    }

    gw::TabControl& tabs() { return *panel->tabControl(); }
    // The titles of the whole tab list.
    std::vector<std::string> titles()
    {
        // Follows the control's own order, which runs group by group: tabs A and C in the first
        // group and B in the second come out as A, C, B, whatever order they were made in.
        std::vector<std::string> out;
        for (int i = 0; i < panel->pageCount(); ++i)
            out.push_back(panel->pageTitle(panel->pageAt(i)).toUtf8());
        return out;
    }
    // The titles of the shown group's tabs.
    std::vector<std::string> shownTitles()
    {
        std::vector<std::string> out;
        // The result is not checked, so a group must be current. This differs from titles once
        // there is more than one group.
        const auto* group = tabs().findGroup(tabs().currentGroupKey());
        for (const auto* item : group->tabs)
            out.push_back(item->info.caption.toUtf8());
        return out;
    }
    gw::TabPage addTab(const char* title, bool select = false)
    {
        // A page that could not be created comes back as an empty TabPage. The icon's file name
        // matters too, because a saved layout carries it as the tab's bitmap name.
        txcore::IWorkPage* page =
            panel->createWorkPage(String(title), gw::loadIcon("windows.png"), select, false);
        return page ? gw::TabPage::ofWindow(page->pageWindow()) : gw::TabPage();
    }
    korr::Uuid addGroup(const char* name) { return tabs().addGroup(String(name)); }
    String save()
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            // The block ends the root element before the text is taken, so the XML is complete.
            korr::ArchiveElement root(L"template", out);
            panel->save(out);
        }
        String text;
        out.writeToString(text, false);
        return text;
    }
    // Does not clear existing pages; a test that wants only the file's tabs calls clearPages
    // first. Reports are collected from the panel's load but not from parsing, as the signal is
    // connected after the text is read. Exceptions pass through to the caller.
    void load(const std::string& xml, std::vector<String>* reports = nullptr)
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(String::fromUtf8(xml));
        if (reports)
            in.reportSignal().connect([reports](const String& text) { reports->push_back(text); });
        korr::ArchiveElement root(L"template", in);
        panel->load(in);
    }
    static std::string exceptionText(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const korr::Exception& e) {
            // Only korr::Exception is turned into text; any other type leaves this function and
            // fails the test. A call that does not throw gives "no exception", so a comparison
            // shows plainly what was missing.
            return e.message().toUtf8();
        }
        return "no exception";
    }

    // The first member, so it is set up before the others and released after them.
    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    mediatortest::FakeHost mediatorHost;
    mediatortest::FakeDialogs mediatorDialogs;
    std::unique_ptr<EcuMediator> mediator;
    korr::UserSettings userSettings;
    std::unique_ptr<txcore::Session> session;
    PanelHost panelHost;
    ViewHost viewHost;
    TabHost tabHost;
    txcore::ViewServices services;
    wxFrame* frame = nullptr;
    txcore::WorkspaceDockArea* area = nullptr;
    txcore::MainDocumentPanel* panel = nullptr;
};

} // namespace docpaneltest

/*
 * Moves a dialog along a chain of pages, where each page's own links decide the path and the page
 * on show is asked before every step by button. Next and Back validate the page, ask its consent
 * and hand the neighbour to setPage, the one place where the leave, enter and shown hooks run.
 * Relinking a page ends in updateButtons, which does nothing until buildLayout has made the
 * buttons, so pages may be chained before that.
 */
#include "gui/windows/Wizard.h"

#include "core/foundation/base/GuardedObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/windows/PageContainer.h"

#include <functional>
#include <wx/textwrapper.h>

namespace korr::gui::wx {

Wizard::Wizard(wxWindow* parent, const String& title, long style, wxWindowID id)
    : Dialog(parent, title, style, id)
{
    destroyOnClose = true;
    // Cancel ends the wizard through its click signal only (reject), never
    // through the dialog's own button handling as well.
    SetEscapeId(wxID_NONE);
    pages_ = new PageContainer(this);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { onUpdateUI(event); });
    // Where wxWidgets is set to send idle and update events to specified windows only, these
    // styles keep them coming, and with them the button updates.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE | wxWS_EX_PROCESS_UI_UPDATES);
}

Wizard::~Wizard()
{
    // The pages go after this destructor, with the windows: what they do
    // as they go (a list's selection cleared) must not reach a wizard that
    // is no longer one.
    const std::function<void(wxWindow&)> forget = [&](wxWindow& window) {
        // Searches at any depth, since the pages sit inside the container. The comparison with
        // this spares pages of another wizard that is a child window of this one.
        for (wxWindow* child : window.GetChildren()) {
            if (auto* page = dynamic_cast<WizardPage*>(child); page && page->wizard_ == this)
                page->wizard_ = nullptr;
            forget(*child);
        }
    };
    forget(*this);
}

void Wizard::makeButtons()
{
    backButton_ = new Button(this, String("< &Back"), 0, kBackId);
    nextButton_ = new Button(this, nextLabel(), 0, kNextId);
    cancelButton_ = new Button(this, String("&Cancel"), 0, kCancelId);
    // The direction is set before the move, so page hooks can read it through goingForward(). A
    // direct call of goNext or goBack leaves it as the last click set it.
    backButton_->clicked.connect([this] {
        goingForward_ = false;
        goBack();
    });
    nextButton_->clicked.connect([this] {
        goingForward_ = true;
        goNext();
    });
    cancelButton_->clicked.connect([this] { reject(); });
    updateButtons();
}

void Wizard::buildLayout()
{
    if (!nextButton_)
        makeButtons();
    if (!titleDivider_)
        titleDivider_ = new LabelDivider(this);
    // Integer pixels: at 150 % this is 5 * 150 / 100 = 7.
    const int s = 5 * dpiPercent(this) / 100;

    auto* row = new BoxSizer(wxHORIZONTAL, defaultBorder());
    row->Add(s, s, 0, wxEXPAND);
    row->AddStretchSpacer(1);
    row->Add(backButton_, 0, wxEXPAND);
    row->Add(nextButton_, 0, wxEXPAND);
    row->Add(2 * s, 2 * s, 0, wxEXPAND);
    // A hidden Cancel button keeps its space, so Back and Next stay where they are.
    row->Add(cancelButton_, 0, wxRESERVE_SPACE_EVEN_IF_HIDDEN);
    row->Add(s, s, 0, wxEXPAND);

    auto* sizer = new BoxSizer(wxVERTICAL, 0);
    sizer->Add(pages_, 1, wxEXPAND);
    sizer->Add(titleDivider_, 0, wxEXPAND);
    sizer->Add(s, s, 0, wxEXPAND);
    sizer->Add(row, 0, wxEXPAND);
    sizer->Add(s, s, 0, wxEXPAND);
    SetSizer(sizer);

    SetSize(scaleByDpi(this, kWidth, kHeight));
    Layout();
    Centre(wxBOTH);
    updateButtons();
}

void Wizard::addPage(WizardPage* page)
{
    pages_->addPage(page);
}

WizardPage* Wizard::currentPage() const
{
    // Null also when the container shows something that is no WizardPage; callers treat that as
    // having no page.
    return dynamic_cast<WizardPage*>(pages_->currentPage());
}

WizardPage* Wizard::nextPage() const
{
    WizardPage* page = currentPage();
    return page ? page->next() : nullptr;
}

WizardPage* Wizard::previousPage() const
{
    WizardPage* page = currentPage();
    return page ? page->previous() : nullptr;
}

String Wizard::nextLabel() const
{
    return translate(String("&Next >"));
}

String Wizard::finishLabel() const
{
    return translate(String("Fi&nish"));
}

void Wizard::updateNextLabel()
{
    if (!nextButton_)
        return;
    const String label = isLastPage() ? finishLabel() : nextLabel();
    if (String(nextButton_->GetLabel()) != label)
        nextButton_->SetLabel(label);
}

void Wizard::setPage(WizardPage* page)
{
    // The hooks below run page code that may destroy the wizard or set another page, so the guard
    // is tested before members are used again.
    GuardedPtr<Wizard> self(this);
    WizardPage* previous = currentPage();
    // Setting the page already shown, as runModal does, skips onLeave but still runs onEnter and
    // onShown.
    if (previous && previous != page)
        previous->onLeave(page);
    if (!self)
        return;
    pages_->setCurrentPage(page);
    if (page)
        page->onEnter();
    // If onEnter of page A calls setPage(B), the inner call has already shown B and updated the
    // buttons; the outer one stops here, so A gets no onShown.
    if (!self || !page || currentPage() != page)
        return;
    page->onShown(previous);
    if (!self)
        return;
    updateButtons();
    page->Refresh();
    Refresh();
    Update();
}

bool Wizard::validateCurrentPage()
{
    WizardPage* page = currentPage();
    if (!page)
        return false;
    return page->Validate() && page->TransferDataFromWindow();
}

bool Wizard::goNext()
{
    if (!validateCurrentPage())
        return false;
    WizardPage* page = currentPage();
    if (!page->canGoNext())
        return false;
    // Asked after canGoNext, so a page can still relink its successor in that hook and turn Finish
    // into another step.
    if (isLastPage()) {
        accept();
        return true;
    }
    WizardPage* next = nextPage();
    setPage(next);
    // Asks for the current page again, because a redirect may have shown another page than next.
    if (WizardPage* shown = currentPage())
        shown->TransferDataToWindow();
    return true;
}

bool Wizard::goBack()
{
    WizardPage* previous = previousPage();
    if (!previous || !validateCurrentPage())
        return false;
    if (!currentPage()->canGoBack())
        return false;
    setPage(previous);
    if (WizardPage* shown = currentPage())
        shown->TransferDataToWindow();
    return true;
}

void Wizard::reject()
{
    WizardPage* page = currentPage();
    if (page && !page->canCancel())
        return;
    endModal(cancelId);
}

void Wizard::updateButtons()
{
    if (!nextButton_)
        return;
    updateNextLabel();
    WizardPage* page = currentPage();
    if (!page) {
        backButton_->Enable(false);
        nextButton_->Enable(false);
        return;
    }
    // Next needs no neighbour, since on the last page it finishes the wizard.
    backButton_->Enable(page->previous() != nullptr && page->isBackEnabled());
    nextButton_->Enable(page->isNextEnabled());
}

void Wizard::onUpdateUI(wxUpdateUIEvent& event)
{
    event.Skip();
    updateButtons();
}

int Wizard::runModal()
{
    // Runs the hooks for the starting page, whose onShown receives the page itself as previous.
    setPage(currentPage());
    return ShowModal();
}

void Wizard::runModeless()
{
    setPage(currentPage());
    Show(true);
}

WizardPage::WizardPage(Wizard* wizard) : Panel(wizard, 0), wizard_(wizard) {}

WizardPage::~WizardPage()
{
    // Neighbours must not point at a page that is gone.
    if (previous_ && previous_->next_ == this)
        previous_->next_ = nullptr;
    if (next_ && next_->previous_ == this)
        next_->previous_ = nullptr;
}

void WizardPage::updateWizardButtons()
{
    if (wizard_)
        wizard_->updateButtons();
}

void WizardPage::setNext(WizardPage* page)
{
    // One-sided: if page already points back to B, Back from it still leads to B, not here.
    next_ = page;
    updateWizardButtons();
}

void WizardPage::chain(WizardPage* page)
{
    next_ = page;
    if (page)
        page->previous_ = this;
    updateWizardButtons();
}

void WizardPage::clearPrevious()
{
    previous_ = nullptr;
    updateWizardButtons();
}

void WizardPage::unlink()
{
    // The links need not be mutual, so a neighbour that points elsewhere by now is left alone. In
    // A-B-C, unlinking B does not join A to C: A becomes a last page and C has no way back.
    if (previous_ && previous_->next_ == this)
        previous_->next_ = nullptr;
    if (next_ && next_->previous_ == this)
        next_->previous_ = nullptr;
    previous_ = nullptr;
    next_ = nullptr;
    updateWizardButtons();
}

namespace {

// Collects the lines that wxTextWrapper hands out one by one into a single text with line breaks.
class LineJoiner : public wxTextWrapper
{
public:
    wxString text;

protected:
    void OnOutputLine(const wxString& line) override { text += line; }
    void OnNewLine() override { text += '\n'; }
};

} // namespace

String WizardPage::wrapLabel(const String& label) const
{
    LineJoiner joiner;
    // Wrap measures with the window's font and takes a non-const window, hence the cast. At 150 %
    // the limit is 720 pixels.
    joiner.Wrap(const_cast<WizardPage*>(this), label, 480 * dpiPercent(this) / 100);
    return String(joiner.text);
}

} // namespace korr::gui::wx

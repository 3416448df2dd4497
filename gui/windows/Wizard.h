#pragma once
// korr::gui::wx::Wizard and korr::gui::wx::WizardPage: a dialog that shows
// one page at a time with Back, Next (Finish on the last page) and Cancel.
//
// Pages form a chain through their previous and next pointers, so a wizard
// changes its path at run time by relinking pages; every relink updates the
// buttons at once. A page decides whether it may be left forwards or
// backwards (Next and Finish validate it first), whether the buttons are
// enabled and whether the wizard may be cancelled: a page that refuses keeps
// the wizard open on Cancel, Escape and the close box alike. The buttons are
// also brought up to date on every user-interface update.
//
// A page may redirect the wizard from its onEnter (setPage with another
// page); the redirected page is then never told onShown. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

#include <wx/defs.h>

class wxUpdateUIEvent;

namespace korr::gui::wx {

class Button;
class LabelDivider;
class PageContainer;
class WizardPage;

class Wizard : public Dialog
{
public:
    static constexpr int kBackId = wxID_BACKWARD; // 5107
    static constexpr int kNextId = wxID_FORWARD;  // 5106
    static constexpr int kCancelId = wxID_CANCEL; // 5101
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    Wizard(wxWindow* parent, const String& title, long style = wxDEFAULT_DIALOG_STYLE,
           wxWindowID id = wxID_ANY);
    ~Wizard() override;

    // Derived wizards call it at the end of their constructor: the buttons
    // and the divider, the layout, 640 x 480 scaled by the DPI, centred.
    void buildLayout();
    void addPage(WizardPage* page);

    virtual void setPage(WizardPage* page);
    virtual WizardPage* nextPage() const;
    virtual WizardPage* previousPage() const;
    virtual WizardPage* currentPage() const;
    // The Next button reads finishLabel() on the last page, else nextLabel();
    // it is only set when it differs.
    virtual void updateNextLabel();
    virtual String nextLabel() const;
    virtual String finishLabel() const;
    virtual void onUpdateUI(wxUpdateUIEvent& event);
    // Validates and leaves the current page forwards; on the last page the
    // wizard is accepted. False when the page stays.
    virtual bool goNext();
    // Validates and leaves the current page backwards. False when it stays.
    virtual bool goBack();
    virtual void updateButtons();
    // Nothing while the current page refuses cancelling.
    void reject() override;

    bool isLastPage() const { return nextPage() == nullptr; }
    // The page's Validate and then its TransferDataFromWindow.
    bool validateCurrentPage();

    int runModal();
    void runModeless();

    bool goingForward() const { return goingForward_; }
    PageContainer* pages() const { return pages_; }
    Button* backButton() const { return backButton_; }
    Button* nextButton() const { return nextButton_; }
    Button* cancelButton() const { return cancelButton_; }
    LabelDivider* titleDivider() const { return titleDivider_; }

private:
    void makeButtons();

    PageContainer* pages_ = nullptr;
    LabelDivider* titleDivider_ = nullptr;
    Button* backButton_ = nullptr;
    Button* nextButton_ = nullptr;
    Button* cancelButton_ = nullptr;
    bool goingForward_ = true;
};

class WizardPage : public Panel
{
public:
    explicit WizardPage(Wizard* wizard);
    ~WizardPage() override;

    virtual bool canGoNext() { return true; }
    virtual bool canGoBack() { return true; }
    virtual bool isNextEnabled() { return true; }
    virtual bool isBackEnabled() { return true; }
    virtual void onEnter() {}
    virtual void onShown(WizardPage* /*previous*/) {}
    virtual void onLeave(WizardPage* /*next*/) {}
    virtual bool canCancel() { return true; }

    // next = page, then the wizard's buttons follow.
    void setNext(WizardPage* page);
    // next = page and, with a page, its previous = this; then the buttons.
    void chain(WizardPage* page);
    void clearPrevious();
    // Removes the mutual links to both neighbours (their pointers back to
    // this page are cleared), then the buttons.
    void unlink();
    void updateWizardButtons();
    // Wraps at 480 pixels scaled by the DPI.
    String wrapLabel(const String& label) const;

    Wizard* wizard() const { return wizard_; }
    WizardPage* previous() const { return previous_; }
    WizardPage* next() const { return next_; }

private:
    // The wizard's destructor forgets itself in its pages.
    friend class Wizard;

    Wizard* wizard_;
    WizardPage* previous_ = nullptr;
    WizardPage* next_ = nullptr;
};

// A page of one kind of wizard, which it knows by its own type.
template <class W>
class TWizardPage : public WizardPage
{
public:
    explicit TWizardPage(W* wizard) : WizardPage(wizard), owner_(wizard) {}
    W* owner() const { return owner_; }

private:
    W* owner_;
};

} // namespace korr::gui::wx

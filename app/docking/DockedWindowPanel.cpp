#include "app/docking/DockedWindowPanel.h"

#include "app/docking/DockButton.h"
#include "app/docking/DockCaption.h"
#include "app/docking/DockTabStrip.h"
#include "app/docking/DragFrame.h"
#include "app/docking/IDockCaptionOwner.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/LoadIcon.h"

#include <wx/sizer.h>

#include <memory>

namespace txcore {

DockedWindowPanel::DockedWindowPanel(wxWindow* parent, DockedWindow* owner)
    : korr::gui::wx::Panel(parent, wxString("DockedWindowPanel"), wxBORDER_NONE | wxCLIP_SIBLINGS),
      owner_(owner)
{}

DockedWindowPanel::~DockedWindowPanel()
{
    if (std::function<void()> callback = std::move(ownerCallback_))
        callback();
}

void DockedWindowPanel::setOwnerCallback(std::function<void()> callback)
{
    ownerCallback_ = std::move(callback);
}

void DockedWindowPanel::setArea(DockArea* area)
{
    inPlacedArea_ = area && area->areaKind() == 1;
    updateBorder();
}

void DockedWindowPanel::setBorderShown(bool on)
{
    if (borderShown_ == on)
        return;
    borderShown_ = on;
    updateBorder();
}

int DockedWindowPanel::borderWidth() const
{
    return inPlacedArea_ && borderShown_ ? 4 : 0;
}

int DockedWindowPanel::borderInset()
{
    const int width = borderWidth();
    return width == 0 ? 0 : 2 * width + 2;
}

void DockedWindowPanel::updateBorder()
{
    // The frame sizer sits inside the border.
    if (wxSizer* outer = GetSizer())
        if (wxSizerItem* item = outer->GetItem(std::size_t(0)))
            item->SetBorder(borderWidth());
    Layout();
    Refresh();
}

FloatFrame::FloatFrame(wxWindow* parent, const korr::String& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW)
{}

namespace {

// The dock caption as the docked window uses it; it passes the caption's
// presses on to the docked window.
// An icon of the program's images; the empty icon where there are none
// (a program without its image collection still gets working buttons).
korr::gui::wx::Icon buttonIcon(const korr::String& name)
{
    try {
        return korr::gui::wx::loadIcon(name.toUtf8());
    } catch (const korr::Exception&) {
        return korr::gui::wx::Icon();
    }
}

class ChromeButton : public IDockCaptionButton
{
public:
    ChromeButton(DockCaption* caption, korr::RCPtr<DockButton> button)
        : caption_(caption), button_(std::move(button))
    {}
    void setVisible(bool on) override { button_->setVisible(on); }
    void setToggled(bool on) override { button_->setToggled(on); }
    bool isToggled() override { return button_->isToggled(); }
    void announceChange() override { caption_->Refresh(); }

private:
    DockCaption* caption_;
    korr::RCPtr<DockButton> button_;
};

class ChromeCaptionOwner : public IDockCaptionOwner
{
public:
    explicit ChromeCaptionOwner(DockedWindow* owner) : owner_(owner) {}
    void selectForLayoutEditor() override
    {
        if (DockedWindow* w = owner())
            if (auto* area = dynamic_cast<DockArea*>(w->dockArea())) {
                w->setSelected(true);
                area->updateSelection();
            }
    }
    void select() override
    {
        if (DockedWindow* w = owner())
            w->select();
    }
    void startDrag(int mouseButton, const wxPoint& screenPoint) override
    {
        if (DockedWindow* w = owner())
            w->startDrag(mouseButton, screenPoint);
    }

protected:
    ~ChromeCaptionOwner() = default;

private:
    DockedWindow* owner() const { return static_cast<DockedWindow*>(owner_.get()); }
    korr::GuardedPtr<DockComponent> owner_;
};

class ChromeCaption final : public ChromeCaptionOwner, public DockCaption, public IDockCaption
{
public:
    ChromeCaption(wxWindow* parent, const korr::String& title, DockedWindow* owner)
        : ChromeCaptionOwner(owner), DockCaption(parent, title, this)
    {}

    wxWindow* captionWindow() override { return this; }
    IDockCaptionButton* addButton(const DockCaptionButtonSpec& spec) override
    {
        const korr::gui::wx::Icon icon = buttonIcon(spec.icon);
        korr::RCPtr<DockButton> button;
        if (spec.toggle)
            button =
                addToggleButton(icon, buttonIcon(spec.toggledIcon), spec.callback, spec.tooltip);
        else
            button = DockCaption::addButton(
                icon,
                [callback = spec.callback] {
                    if (callback)
                        callback(false);
                },
                spec.tooltip);
        handles_.push_back(std::make_unique<ChromeButton>(this, std::move(button)));
        return handles_.back().get();
    }
    void setTitle(const korr::String& title) override { DockCaption::setTitle(title); }
    void setExtraButtons(const std::vector<korr::RCPtr<korr::RCObject>>& buttons) override
    {
        std::vector<korr::RCPtr<DockButton>> extra;
        for (const korr::RCPtr<korr::RCObject>& b : buttons)
            if (auto* button = dynamic_cast<DockButton*>(b.get()))
                extra.emplace_back(button);
        DockCaption::setExtraButtons(extra);
    }
    void updateButtons() override { rebuildVisibleButtons(); }
    void refreshActive() override { refreshActiveFromFocus(); }
    int minHeight() override { return GetMinSize().y > 0 ? GetMinSize().y : GetSize().y; }

private:
    std::vector<std::unique_ptr<ChromeButton>> handles_;
};

// The tab strip's owner: the docked window.
class ChromeStripOwner : public IDockTabStripOwner
{
public:
    explicit ChromeStripOwner(DockedWindow* owner) : owner_(owner) {}
    DockArea* tabStripArea() override
    {
        DockedWindow* w = owner();
        return w ? dynamic_cast<DockArea*>(w->dockArea()) : nullptr;
    }
    void activateTabFromStrip(DockedWindowInfo* tab) override
    {
        if (DockedWindow* w = owner())
            w->activateTab(tab);
    }
    DockComponentPtr makeWindowForTab(DockedWindowInfo* tab) override
    {
        // Without windows until it is docked: the view stays with the
        // owner while the drag may still be refused.
        return tab ? DockComponentPtr(new DockedWindow(DockedWindowInfoPtr(tab).get(), false))
                   : DockComponentPtr();
    }
    void removeDraggedTab(DockedWindowInfo* tab) override
    {
        if (DockedWindow* w = owner())
            w->releaseTab(tab);
    }

private:
    DockedWindow* owner() const { return static_cast<DockedWindow*>(owner_.get()); }
    korr::GuardedPtr<DockComponent> owner_;
};

class ChromeTabStrip final : public ChromeStripOwner, public DockTabStrip, public IDockTabStrip
{
public:
    ChromeTabStrip(wxWindow* parent, DockedWindowTabList& tabs, DockedWindow* owner)
        : ChromeStripOwner(owner), DockTabStrip(parent, tabs, this)
    {}
    wxWindow* stripWindow() override { return this; }
    void forgetTabDrag() override { resetDrag(); }
    void repaintNow() override
    {
        Refresh();
        Update();
    }
};

} // namespace

void installDockedWindowChrome()
{
    DockedWindowChromeFactories& chrome = dockedWindowChrome();
    chrome.panel = [](wxWindow* parent, DockedWindow* owner) -> IDockedWindowPanel* {
        return new DockedWindowPanel(parent, owner);
    };
    chrome.floatFrame = [](wxWindow* parent, const korr::String& title) -> wxTopLevelWindow* {
        return new FloatFrame(parent, title);
    };
    chrome.caption = [](wxWindow* panel, const korr::String& title,
                        DockedWindow* owner) -> IDockCaption* {
        return new ChromeCaption(panel, title, owner);
    };
    chrome.dragFrame = [](wxWindow* areaWindow, const korr::String& title,
                          const korr::gui::wx::Icon& icon) -> wxWindow* {
        return createDragFrame(areaWindow, title, icon);
    };
    chrome.tabStrip = [](wxWindow* panel, DockedWindowTabList& tabs,
                         DockedWindow* owner) -> IDockTabStrip* {
        return new ChromeTabStrip(panel, tabs, owner);
    };
}

} // namespace txcore

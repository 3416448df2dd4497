/*
 * Wraps one ScriptButton in a view and keeps the button's text, icon, tooltip and size in step
 * with the user's settings and with the action or wizard named by action_. Setters store a value,
 * push it to the button through the update methods, which choose between the user's value and the
 * action's, and report layoutModified. Action and script displace each other through setAction and
 * onScriptSet, linked by the button's scriptChanged signal. Properties, menu items and the refresh
 * after loading hold guarded pointers, since they can run when the view is gone.
 */
#include "app/dashboard/controls/ButtonView.h"

#include "app/dashboard/controls/ActionPropertyPolicy.h"
#include "app/dashboard/controls/IconPropertyPolicy.h"
#include "app/dashboard/controls/ScriptPropertyPolicy.h"
#include "app/docking/model/DockArchive.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"

#include <wx/event.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

const std::string kWizardPrefix = "wizard/";

bool isWizard(const std::string& id)
{
    // The search may match at position 0 alone, which makes this a starts-with test: "wizard/12"
    // passes, "my/wizard/12" does not.
    return id.rfind(kWizardPrefix, 0) == 0;
}

std::string pixels(int n)
{
    return std::to_string(n) + "px";
}

} // namespace

ButtonView::ButtonView(wxWindow* parent) : AppViewPanel(parent, "ButtonView")
{
    setBestSize(gw::scaleByDpi(this, 100, 70));
    button_ = new ScriptButton(this, translate(String("Button")), this);
    button_->Move(5, 5);
    // The button's own click handler (its script's onClick) was connected
    // first, by the button.
    button_->clicked.connect(static_cast<gw::Panel*>(this), [this] { onClicked(); });
    button_->scriptChanged.connect(static_cast<gw::Panel*>(this), [this] { onScriptSet(); });
    Bind(wxEVT_SIZE, &ButtonView::onSize, this);
    // A non-empty title replaces the action's tooltip; setting an empty one brings the action's
    // back, as updateTooltip chooses again.
    titleConnection_ = titleChanged().connect([this](const String& title) {
        givenTitle_ = title;
        updateTooltip();
    });
    // Comes last because the hints are measured from the finished button.
    updateLayoutHints();
}

ButtonView::~ButtonView()
{
    // The title handler captures this and, unlike the button's connections, was made without a
    // receiver, so it is cut by hand before the members it writes are destroyed.
    titleConnection_.disconnect();
}

// ---- state ----------------------------------------------------------------------------------

void ButtonView::setLabel(const String& text)
{
    label_ = text;
    String title = translate(String("%0 : Script"));
    // The label "Start" gives the script the title "Start : Script". The placeholder is replaced
    // after translation, so a translator may move it.
    title.Replace(L"%0", text);
    button_->setScriptTitle(title);
    updateLabel();
    layoutModified();
    // Runs after updateLabel, because the button's best size depends on the new text.
    updateLayoutHints();
}

void ButtonView::setAction(const std::string& id)
{
    // Setting the same id again neither clears the script nor marks the layout as modified.
    if (id == action_)
        return;
    // The id is stored before the script is cleared. Clearing can call onScriptSet, which returns
    // on an empty script and so leaves the new id in place. An empty id leaves the script alone.
    action_ = id;
    if (!id.empty())
        button_->setScript(String());
    layoutModified();
    refreshAll();
}

void ButtonView::setIcon(const gw::Icon& icon)
{
    icon_ = icon;
    // An empty icon does not mean a bare button: updateIcon then falls back to the action's icon.
    updateIcon();
    updateLayoutHints();
    layoutModified();
}

void ButtonView::setStretch(bool on)
{
    if (on == stretch_)
        return;
    stretch_ = on;
    placeButton();
    layoutModified();
}

void ButtonView::refreshAll()
{
    // The hints follow the label and the icon, since both affect the best size they record.
    updateLabel();
    updateIcon();
    updateTooltip();
    updateLayoutHints();
}

// Returns null for an empty id, for a wizard's id and while the view has no host, so callers must
// test the result.
gw::Action* ButtonView::findAction() const
{
    if (action_.empty() || isWizard(action_))
        return nullptr;
    IViewHost* host = viewHost();
    return host ? host->commandByHelpId(action_) : nullptr;
}

// Requires that isWizard(action_) holds: the prefix is cut off by length, turning "wizard/12" into
// "12".
String ButtonView::wizardName() const
{
    IViewHost* host = viewHost();
    return host ? host->wizardName(action_.substr(kWizardPrefix.size())) : String();
}

String ButtonView::actionLabel() const
{
    if (action_.empty())
        return String();
    if (isWizard(action_))
        return wizardName();
    gw::Action* action = findAction();
    if (!action)
        return String();
    const String shortcut = action->shortcutText();
    if (shortcut.empty())
        return action->plainLabel();
    // Label "Save" with shortcut "Ctrl+S" gives "Save (Ctrl+S)". Going through translate lets a
    // language change the order or the brackets.
    String text = translate(String("%0 (%1)"));
    text.Replace(L"%0", action->plainLabel());
    text.Replace(L"%1", shortcut);
    return text;
}

String ButtonView::actionTooltip() const
{
    if (action_.empty() || isWizard(action_))
        return String();
    gw::Action* action = findAction();
    if (!action)
        return String();
    // Label, shortcut, an empty line, then the help text. Without a shortcut the second line stays
    // empty.
    return action->plainLabel() + String("\n") + action->shortcutText() + String("\n\n") +
           action->tooltip();
}

gw::Icon ButtonView::actionIcon() const
{
    gw::Action* action = findAction();
    return action ? action->icon() : gw::Icon();
}

void ButtonView::updateLabel()
{
    String text = label_;
    // An action takes precedence over the title even when its label comes out empty; the title is
    // used just when neither label nor action is set.
    if (text.empty() && !action_.empty())
        text = actionLabel();
    else if (text.empty())
        text = const_cast<ButtonView*>(this)->title();
    button_->SetLabel(text);
    // Outside stretch mode the button's size is its best size, which the new text may have
    // changed.
    if (stretch_)
        placeButton();
}

void ButtonView::updateIcon()
{
    const gw::Icon shown = icon_.isEmpty() ? actionIcon() : icon_;
    button_->setIcon(shown, shown.name());
}

void ButtonView::updateTooltip()
{
    button_->setToolTipText(givenTitle_.empty() ? actionTooltip() : givenTitle_);
}

// Publishes the button's sizes as style values for the layout. Shrink and grow are both "0"
// vertically, so the height is meant to stay as given. Call it again after a change of text or
// icon.
void ButtonView::updateLayoutHints()
{
    gw::StyleSheet& style = defaultStyleSheet();
    const wxSize best = button_->GetBestSize();
    const wxSize minimum = button_->GetMinSize();
    style.set("layout_shrink_y", "0");
    style.set("layout_grow_y", "0");
    style.set("best_height", pixels(best.y));
    style.set("best_width", pixels(best.x));
    // An unset minimum is -1 in wxWidgets; clamping turns it into "0px" instead of "-1px".
    style.set("min_height", pixels(std::max(minimum.y, 0)));
    style.set("min_width", pixels(std::max(minimum.x, 0)));
}

void ButtonView::placeButton()
{
    if (stretch_) {
        button_->Move(0, 0);
        button_->SetSize(GetClientSize());
    } else {
        button_->Move(5, 5);
        button_->SetSize(button_->GetBestSize());
    }
}

void ButtonView::onSize(wxSizeEvent& event)
{
    if (stretch_)
        placeButton();
    // Skipping lets other handlers of the size event run as well.
    event.Skip();
}

void ButtonView::onClicked()
{
    // Exclusion keeps this from doubling the button's script: while an action is set the script
    // was cleared. With neither set, a click still raises the event below.
    if (!action_.empty())
        ActionPropertyPolicy::invokeAction(this, action_);
    fireScriptEvent("click", nullptr, 0);
}

void ButtonView::onScriptSet()
{
    // setAction clears the script too, and that must not wipe the id it has just stored.
    if (button_->script().empty())
        return;
    action_.clear();
    layoutModified();
}

void ButtonView::pickIcon()
{
    const std::optional<gw::Icon> chosen =
        chooseViewIcon(this, this, icon_, translate(String("Select Button Icon")));
    // A cancelled dialog or an empty choice keeps the current icon; removing it is left to
    // clearIcon.
    if (chosen && !chosen->isEmpty())
        setIcon(*chosen);
}

void ButtonView::editScript()
{
    button_->editScript();
}

// ---- properties, session, archive -----------------------------------------------------------

void ButtonView::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    korr::PropertyCategory* category =
        model.findOrAddCategory(String("button1"), translate(String("Button")));
    // The getters and setters below may be called after the view is destroyed. reach then gives
    // null, getters return a neutral value and setters do nothing.
    korr::GuardedPtr<gw::Panel> self(this);
    const auto reach = [self] { return dynamic_cast<ButtonView*>(self.get()); };

    auto label = korr::makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(String("label"), translate(String("Label")),
                         translate(String("Sets the button label.  Set this to nothing to get "
                                          "action/wizard text, if defined"))),
        [reach] {
            ButtonView* v = reach();
            return v ? v->label() : String();
        },
        [reach](const String& text) {
            if (ButtonView* v = reach())
                v->setLabel(text);
        });
    model.addProperty(label.get(), category);

    IconPropertyPolicy iconPolicy;
    iconPolicy.choose = [self](wxWindow* parent, const gw::Icon& current) {
        return chooseViewIcon(self.get(), parent, current, translate(String("Button Icon")));
    };
    auto icon = korr::makeRC<IconProperty>(
        std::move(iconPolicy),
        describeProperty(String("icon"), translate(String("Icon")),
                         translate(String("Button Icon"))),
        [reach] {
            ButtonView* v = reach();
            return v ? v->buttonIcon() : gw::Icon();
        },
        [reach](const gw::Icon& chosen) {
            if (ButtonView* v = reach())
                v->setIcon(chosen);
        });
    model.addProperty(icon.get(), category);

    korr::YesNoPolicy stretchPolicy;
    // Matches the initial value of stretch_, and the getter's fallback agrees with both.
    stretchPolicy.setDefault(true);
    auto stretch = korr::makeProperty(
        stretchPolicy,
        describeProperty(String("stretch"), translate(String("Stretch")),
                         translate(String("Stretch the button to fill the view contents."))),
        [reach] {
            ButtonView* v = reach();
            return v ? v->stretch() : true;
        },
        [reach](const bool& on) {
            if (ButtonView* v = reach())
                v->setStretch(on);
        });
    model.addProperty(stretch.get(), category);

    ScriptPropertyPolicy scriptPolicy;
    scriptPolicy.owner = [reach]() -> IScriptable* {
        ButtonView* v = reach();
        return v ? v->button() : nullptr;
    };
    auto script = korr::makeProperty(
        scriptPolicy,
        describeProperty(String("script"), translate(String("Script")),
                         translate(String("Edit the button script."))),
        [reach] {
            ButtonView* v = reach();
            return v ? v->button()->script() : String();
        },
        [reach](const String& text) {
            // Goes through the button, so its scriptChanged signal leads to onScriptSet, where a
            // non-empty script drops the action.
            if (ButtonView* v = reach())
                v->button()->setScript(text);
        });
    model.addProperty(script.get(), category);

    ActionPropertyPolicy actionPolicy;
    // The host is asked when the policy needs the list, not while the properties are defined, so
    // commands registered in between are included.
    actionPolicy.actionIds = [reach] {
        ButtonView* v = reach();
        IViewHost* host = v ? v->viewHost() : nullptr;
        return host ? host->commandIds() : std::vector<std::string>();
    };
    actionPolicy.wizardIds = [reach] {
        ButtonView* v = reach();
        IViewHost* host = v ? v->viewHost() : nullptr;
        return host ? host->wizardIds() : std::vector<std::string>();
    };
    auto action = korr::makeProperty(
        actionPolicy,
        describeProperty(String("action"), translate(String("Action")),
                         translate(String("Action to invoke when clicked.  This is more efficient "
                                          "than using a script for the same puropse."))),
        [reach] {
            ButtonView* v = reach();
            // The id is kept as UTF-8 in action_, while the property works with String; the setter
            // converts back.
            return v ? String::fromUtf8(v->action()) : String();
        },
        [reach](const String& id) {
            if (ButtonView* v = reach())
                v->setAction(id.toUtf8());
        });
    model.addProperty(action.get(), category);

    AppViewPanel::defineProperties(model);
}

void ButtonView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    button_->setSession(session);
}

void ButtonView::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
    {
        DockArchiveElement element(L"button1", archive);
        if (element) {
            // Starts as the current script: saving writes it, and loading from a layout without
            // the "script" element keeps it. The icon below works the same way.
            String text = button_->script();
            {
                DockArchiveElement scriptElement(L"script", archive);
                if (scriptElement)
                    korr::transferContent(archive, text);
            }
            gw::Icon kept = icon_;
            {
                DockArchiveElement iconElement(L"icon", archive);
                if (iconElement)
                    kept.serialize(archive);
            }
            if (archive.loading()) {
                // A non-empty script also clears the action through onScriptSet; an empty one
                // leaves it.
                button_->setScript(text);
                setIcon(kept);
            }
        }
    }
    // A view with its own label and no action depends on nothing that may appear later, so it
    // needs no second refresh. The guard covers a view closed before the main loop gets to the
    // call.
    if (archive.loading() && (!action_.empty() || label_.empty())) {
        korr::GuardedPtr<gw::Panel> self(this);
        CallAfter([self] {
            if (auto* view = dynamic_cast<ButtonView*>(self.get()))
                view->refreshAll();
        });
    }
}

void ButtonView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<gw::Panel> self(this);
    // Turns a method into a menu handler that posts a message instead of calling directly, so a
    // dialog opens from the main loop and not from inside the menu. The view is looked up again
    // when the message is delivered.
    const auto later = [self](void (ButtonView::*what)()) {
        return [self, what] {
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, what] {
                if (auto* view = dynamic_cast<ButtonView*>(self.get()))
                    (view->*what)();
            }));
        };
    };
    menu.appendItem(translate(String("Clear Icon")), later(&ButtonView::clearIcon));
    menu.appendItem(translate(String("Pick Icon...")), later(&ButtonView::pickIcon));
    menu.appendItemWithIcon(translate(String("Edit Script...")), gw::loadIconOrNone("script.png"),
                            later(&ButtonView::editScript));
}

IViewScriptTemplate* ButtonView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::Button);
}

gw::Icon ButtonView::icon()
{
    return gw::loadIconOrNone("button.png");
}

String ButtonView::defaultTitle()
{
    return translate(String("Button"));
}

} // namespace txcore

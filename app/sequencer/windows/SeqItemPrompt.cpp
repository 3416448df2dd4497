/*
 * Implements a sequence step that asks the user something and passes or fails by the button
 * chosen. The stored texts, buttons and icons are a template: run() copies them, expands macros in
 * the copy and shows a modeless window, so the step stays open until onDialogClosed() receives the
 * result. Closing the window from within, by a new run, a cancel or destruction, first cuts that
 * connection and so yields no result. The button counts decide which buttons are shown and which
 * properties exist, which is why loading sets them before the base class reads its part.
 */
#include "app/sequencer/windows/SeqItemPrompt.h"

#include "app/dashboard/controls/IconPropertyPolicy.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "app/sequencer/windows/ButtonIDPolicy.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "gui/graphics/LoadIcon.h"

#include <algorithm>
#include <functional>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

// The second word of every button this step makes.
constexpr int kPlacement = 512;

gw::Icon defaultButtonIcon()
{
    return gw::loadIconOrNone("go.png");
}

gw::ButtonDescription newButton(int id = -1, const String& label = String(), int flags = 0)
{
    // An id of -1 means no result code has been chosen yet; the getters return the same value for
    // an index out of range.
    gw::ButtonDescription b;
    b.id = id;
    b.label = label;
    b.buttonFlags = flags;
    b.placement = kPlacement;
    return b;
}

// A property the sequence file does not carry in its properties element
// (the step's own record holds it).
template <class Base>
class UnsavedProperty : public Base
{
public:
    using Base::Base;
    // Both overrides are needed: one reports that there is nothing to save, the other keeps the
    // property from touching the archive if it is called anyway. The value then has a single
    // source, SeqItemPrompt::serialize().
    bool shouldSave() const override { return false; }
    void serialize(korr::Archive&) override {}
};

template <class T>
using Getter = std::function<T()>;
template <class T>
using Setter = std::function<void(const T&)>;

// A property without storage of its own: reading and writing go through the two functions, so
// edits pass through the step's setters and their notifications.
template <class Policy>
using PlainProperty = korr::Property2<
    korr::PropertyAccessor<Getter<typename Policy::ValueType>, Setter<typename Policy::ValueType>>,
    Policy>;

// Caption and help are passed untranslated and translated here, while the key is used as it stands
// and so does not depend on the language. Pass saved as false for a value that serialize() writes
// itself.
template <class Policy>
void add(korr::PropertyModel& model, korr::PropertyCategory* category, Policy policy,
         const String& key, const String& caption, const char* help,
         Getter<typename Policy::ValueType> get, Setter<typename Policy::ValueType> set,
         bool saved = true)
{
    auto description = korr::describeProperty(key, translate(caption), translate(help));
    korr::RCPtr<korr::Property> property;
    if (saved)
        property = korr::RCPtr<korr::Property>(new PlainProperty<Policy>(
            std::move(policy), std::move(description), std::move(get), std::move(set)));
    else
        property = korr::RCPtr<korr::Property>(new UnsavedProperty<PlainProperty<Policy>>(
            std::move(policy), std::move(description), std::move(get), std::move(set)));
    model.addProperty(property.get(), category);
}

// Icon properties are always of the unsaved kind, since serialize() stores the icons in elements
// of their own. The owner window is captured by the chooser and may be null when the step has no
// environment.
void addIcon(korr::PropertyModel& model, korr::PropertyCategory* category, wxWindow* owner,
             const String& key, const char* help, IconGetter get, IconSetter set)
{
    IconPropertyPolicy policy;
    policy.choose = [owner](wxWindow* parent, const gw::Icon& current) {
        return chooseViewIcon(owner, parent, current, translate("Prompt Icon"));
    };
    auto property = korr::RCPtr<korr::Property>(new UnsavedProperty<IconProperty>(
        std::move(policy), korr::describeProperty(key, translate("Icon"), translate(help)),
        std::move(get), std::move(set)));
    model.addProperty(property.get(), category);
}

// Turns a zero-based index into the one-based number used in keys and captions: "button%0" with i
// = 0 gives "button1".
String numbered(const char* format, unsigned i)
{
    return String(format).arg(int(i + 1)).str();
}

// A text with its macros expanded; empty when the expansion fails.
String expanded(SequencerEnv* env, const String& text)
{
    // Without an environment there is nothing to expand with, so the text is shown as written,
    // macros included.
    if (!env)
        return text;
    bool ok = false;
    const String out = env->expandMacros(text, &ok);
    return ok ? out : String();
}

void transferIcon(korr::Archive& archive, gw::Icon& icon)
{
    // Sequence files come from outside: an icon is never read from a file
    // they name.
    if (archive.loading())
        icon.serialize(archive, {});
    else
        icon.serialize(archive);
}

} // namespace

// Starts with a Yes and a No button, Yes being the default. buttonIcons_ runs parallel to buttons_
// by index, so it gets two entries as well.
SeqItemPrompt::SeqItemPrompt(SequencerModel* model) : SeqItem(model)
{
    info_.title = translate("Prompt");
    buttons_.push_back(newButton(kYes, translate("Yes"), gw::ButtonDescription::kDefault));
    buttons_.push_back(newButton(kNo, translate("No")));
    buttonIcons_.assign(2, defaultButtonIcon());
    promptIcon_ = gw::loadIconOrNone("question.48x48.png");
    setDefaultDescription(translate("Prompt"));
}

SeqItemPrompt::~SeqItemPrompt()
{
    // An open window would otherwise still hold a connection to this object and report its closing
    // to a destroyed step.
    closeDialog();
}

// For edits that leave the set of buttons alone. The count setters use notifyItemLayoutChanged()
// instead, because the list of properties depends on the counts.
void SeqItemPrompt::changed()
{
    if (SequencerModel* m = model())
        m->notifyItemChanged(this);
}

void SeqItemPrompt::setTitle(const String& text)
{
    // As in the other setters, the value is stored before the notification, so a listener that
    // reads it back gets the new one. There is no comparison with the old value: setting the same
    // text again notifies too.
    info_.title = text;
    changed();
}

void SeqItemPrompt::setMainInstruction(const String& text)
{
    info_.heading = text;
    changed();
}

void SeqItemPrompt::setContent(const String& text)
{
    info_.text = text;
    changed();
}

void SeqItemPrompt::setPromptIcon(const gw::Icon& icon)
{
    promptIcon_ = icon;
    changed();
}

void SeqItemPrompt::setCheckMethod(SeqValueCheckMethod method)
{
    checkMethod_ = method;
    changed();
}

void SeqItemPrompt::setCheckCode(int code)
{
    checkCode_ = code;
    changed();
}

void SeqItemPrompt::setCancelCode(int code)
{
    cancelCode_ = code;
    changed();
}

void SeqItemPrompt::setMinWidth(int width)
{
    minWidth_ = width;
    changed();
}

void SeqItemPrompt::setMinHeight(int height)
{
    minHeight_ = height;
    changed();
}

// Limits the count to kMaxButtons and grows the vectors to fit, but never shrinks them. Going from
// 3 to 1 and back to 3 therefore brings back the second and third button with their texts. run()
// relies on buttons_ holding at least buttonCount_ entries.
void SeqItemPrompt::setButtonCount(unsigned n)
{
    buttonCount_ = std::min(n, kMaxButtons);
    while (buttons_.size() < buttonCount_)
        buttons_.push_back(newButton());
    // Loading may leave fewer icons than buttons: with 3 buttons and 1 stored icon, the last two
    // get the default icon. A longer list is left alone.
    if (buttonIcons_.size() < buttonCount_)
        buttonIcons_.resize(buttonCount_, defaultButtonIcon());
    if (SequencerModel* m = model())
        m->notifyItemLayoutChanged(this);
}

void SeqItemPrompt::setCommonButtonCount(unsigned n)
{
    // Same rule as for the main buttons, without icons, as common buttons have none here.
    commonButtonCount_ = std::min(n, kMaxButtons);
    while (commonButtons_.size() < commonButtonCount_)
        commonButtons_.push_back(newButton());
    if (SequencerModel* m = model())
        m->notifyItemLayoutChanged(this);
}

String SeqItemPrompt::buttonCaption(unsigned i) const
{
    // The bound in these accessors is the vector's size, not buttonCount_, so a button hidden by a
    // lower count can still be read and changed.
    return i < buttons_.size() ? buttons_[i].label : String();
}

void SeqItemPrompt::setButtonCaption(unsigned i, const String& text)
{
    // An index out of range changes nothing, yet the model is still notified.
    if (i < buttons_.size())
        buttons_[i].label = text;
    changed();
}

String SeqItemPrompt::buttonSubText(unsigned i) const
{
    return i < buttons_.size() ? buttons_[i].description : String();
}

void SeqItemPrompt::setButtonSubText(unsigned i, const String& text)
{
    if (i < buttons_.size())
        buttons_[i].description = text;
    changed();
}

gw::Icon SeqItemPrompt::buttonIcon(unsigned i) const
{
    // Checked against the icon vector's own size, which can differ from that of buttons_.
    return i < buttonIcons_.size() ? buttonIcons_[i] : gw::Icon();
}

void SeqItemPrompt::setButtonIcon(unsigned i, const gw::Icon& icon)
{
    if (i < buttonIcons_.size())
        buttonIcons_[i] = icon;
    changed();
}

int SeqItemPrompt::buttonResult(unsigned i) const
{
    return i < buttons_.size() ? buttons_[i].id : -1;
}

void SeqItemPrompt::setButtonResult(unsigned i, int code)
{
    if (i < buttons_.size())
        buttons_[i].id = code;
    changed();
}

bool SeqItemPrompt::buttonDefault(unsigned i) const
{
    return i < buttons_.size() && (buttons_[i].buttonFlags & gw::ButtonDescription::kDefault);
}

void SeqItemPrompt::setButtonDefault(unsigned i, bool on)
{
    if (i < buttons_.size()) {
        // Only the default bit is touched and other flags survive. Marks on other buttons stay as
        // they are, so setting one does not move the mark from another.
        int& flags = buttons_[i].buttonFlags;
        flags = on ? flags | gw::ButtonDescription::kDefault
                   : flags & ~gw::ButtonDescription::kDefault;
    }
    changed();
}

String SeqItemPrompt::commonButtonCaption(unsigned j) const
{
    return j < commonButtons_.size() ? commonButtons_[j].label : String();
}

void SeqItemPrompt::setCommonButtonCaption(unsigned j, const String& text)
{
    if (j < commonButtons_.size())
        commonButtons_[j].label = text;
    changed();
}

int SeqItemPrompt::commonButtonResult(unsigned j) const
{
    return j < commonButtons_.size() ? commonButtons_[j].id : -1;
}

void SeqItemPrompt::setCommonButtonResult(unsigned j, int code)
{
    if (j < commonButtons_.size())
        commonButtons_[j].id = code;
    changed();
}

bool SeqItemPrompt::commonButtonDefault(unsigned j) const
{
    return j < commonButtons_.size() &&
           (commonButtons_[j].buttonFlags & gw::ButtonDescription::kDefault);
}

void SeqItemPrompt::setCommonButtonDefault(unsigned j, bool on)
{
    // Works on the common buttons' own flags; the main buttons' marks are independent of these.
    if (j < commonButtons_.size()) {
        int& flags = commonButtons_[j].buttonFlags;
        flags = on ? flags | gw::ButtonDescription::kDefault
                   : flags & ~gw::ButtonDescription::kDefault;
    }
    changed();
}

// Describes the step to the property editor and to the saved properties. Each property reads and
// writes the live step through lambdas that capture this, so they must not be called after the
// step is gone. The button categories are made for the counts at the time of the call, so a count
// change needs a new pass, which the layout notification announces.
void SeqItemPrompt::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* prompt =
        model.findOrAddCategory(String("prompt"), translate("Prompt"));
    // Null when the step has no environment; it is only handed on to the icon choosers.
    wxWindow* owner = env() ? env()->ownerWindow() : nullptr;

    add(model, prompt, korr::StringPropertyPolicy(), String("prompt_title"), String("Title"),
        "Prompt title.", Getter<String>([this] { return info_.title; }),
        Setter<String>([this](const String& v) { setTitle(v); }));
    addIcon(model, prompt, owner, String("prompt_icon"), "Prompt icon.",
            [this] { return promptIcon_; }, [this](const gw::Icon& v) { setPromptIcon(v); });
    add(model, prompt, korr::StringPropertyPolicy(), String("main_instruction"),
        String("Main Instruction"), "Main instruction.",
        Getter<String>([this] { return info_.heading; }),
        Setter<String>([this](const String& v) { setMainInstruction(v); }));
    add(model, prompt, korr::StringPropertyPolicy(), String("content"), String("Content"),
        "Content text.", Getter<String>([this] { return info_.text; }),
        Setter<String>([this](const String& v) { setContent(v); }));
    korr::EnumPolicy<SeqValueCheckMethod> method;
    method.setDefault(SeqValueCheckMethod::EqualTo);
    add(model, prompt, method, String("check_method"), String("Check Method"),
        "Method for comparing result code with check result code",
        Getter<SeqValueCheckMethod>([this] { return checkMethod_; }),
        Setter<SeqValueCheckMethod>([this](const SeqValueCheckMethod& v) { setCheckMethod(v); }));
    // ButtonIDPolicy treats no value as a default, so -1 and the stock codes are handled alike.
    add(model, prompt, ButtonIDPolicy(), String("check_code"), String("Check Result Code"),
        "Code for comparing with button result code", Getter<int>([this] { return checkCode_; }),
        Setter<int>([this](const int& v) { setCheckCode(v); }));
    add(model, prompt, ButtonIDPolicy(), String("cancel_code"), String("Cancel Result Code"),
        "Result code when prompt is closed via the close button.",
        Getter<int>([this] { return cancelCode_; }),
        Setter<int>([this](const int& v) { setCancelCode(v); }));
    add(model, prompt, korr::SignedIntPolicy(), String("min_width"), String("Min Width"),
        "Minimum width of the dialog box.", Getter<int>([this] { return minWidth_; }),
        Setter<int>([this](const int& v) { setMinWidth(v); }));
    add(model, prompt, korr::SignedIntPolicy(), String("min_height"), String("Min Height"),
        "Minimum height of the dialog box.", Getter<int>([this] { return minHeight_; }),
        Setter<int>([this](const int& v) { setMinHeight(v); }));
    // The two counts are not saved as properties: serialize() writes them as attributes, since
    // they must be known before the properties of the single buttons can be defined.
    add(model, prompt, korr::UnsignedIntPolicy(), String("button_count"), String("Button Count"),
        "Number of buttons on the prompt", Getter<unsigned>([this] { return buttonCount_; }),
        Setter<unsigned>([this](const unsigned& v) { setButtonCount(v); }), false);
    add(model, prompt, korr::UnsignedIntPolicy(), String("common_button_count"),
        String("Common Button Count"), "Number of common buttons on the prompt",
        Getter<unsigned>([this] { return commonButtonCount_; }),
        Setter<unsigned>([this](const unsigned& v) { setCommonButtonCount(v); }), false);

    // Runs to buttonCount_, not to the vector's size, so hidden buttons offer no properties. The
    // lambdas capture i by value, because they are called long after the loop has ended.
    for (unsigned i = 0; i < buttonCount_; ++i) {
        korr::PropertyCategory* category = model.findOrAddCategory(
            numbered("button%0", i), String(translate("Button %0")).arg(int(i + 1)).str());
        add(model, category, korr::StringPropertyPolicy(), numbered("button_caption%0", i),
            String("Caption"), "Button caption text",
            Getter<String>([this, i] { return buttonCaption(i); }),
            Setter<String>([this, i](const String& v) { setButtonCaption(i, v); }));
        add(model, category, korr::StringPropertyPolicy(), numbered("button_subtext%0", i),
            String("Sub Text"), "Button sub-text",
            Getter<String>([this, i] { return buttonSubText(i); }),
            Setter<String>([this, i](const String& v) { setButtonSubText(i, v); }));
        addIcon(model, category, owner, numbered("button_icon%0", i), "Prompt icon.",
                [this, i] { return buttonIcon(i); },
                [this, i](const gw::Icon& v) { setButtonIcon(i, v); });
        add(model, category, ButtonIDPolicy(), numbered("button_result%0", i),
            String("Result Code"), "Button result code",
            Getter<int>([this, i] { return buttonResult(i); }),
            Setter<int>([this, i](const int& v) { setButtonResult(i, v); }));
        // No policy default: every shown button's mark is written.
        add(model, category, korr::YesNoPolicy(), numbered("button_default%0", i),
            String("Default"), "Sets the button as the default button",
            Getter<bool>([this, i] { return buttonDefault(i); }),
            Setter<bool>([this, i](const bool& v) { setButtonDefault(i, v); }));
    }
    // Common buttons have only a caption, a result code and a default mark; their keys carry their
    // own prefix so that they cannot clash with those of the main buttons.
    for (unsigned j = 0; j < commonButtonCount_; ++j) {
        korr::PropertyCategory* category = model.findOrAddCategory(
            numbered("common_button%0", j),
            String(translate("Common Button %0")).arg(int(j + 1)).str());
        add(model, category, korr::StringPropertyPolicy(), numbered("common_button_caption%0", j),
            String("Caption"), "Button caption text",
            Getter<String>([this, j] { return commonButtonCaption(j); }),
            Setter<String>([this, j](const String& v) { setCommonButtonCaption(j, v); }));
        add(model, category, ButtonIDPolicy(), numbered("common_button_result%0", j),
            String("Result Code"), "Button result code",
            Getter<int>([this, j] { return commonButtonResult(j); }),
            Setter<int>([this, j](const int& v) { setCommonButtonResult(j, v); }));
        add(model, category, korr::YesNoPolicy(), numbered("common_button_default%0", j),
            String("Default"), "Sets the button as the default button",
            Getter<bool>([this, j] { return commonButtonDefault(j); }),
            Setter<bool>([this, j](const bool& v) { setCommonButtonDefault(j, v); }));
    }
}

// One routine for both directions. It keeps what the property list leaves out, the counts and the
// icons, and leaves the rest to the base class at the end.
void SeqItemPrompt::serialize(korr::Archive& archive)
{
    // Local copies, so that a count read from a file reaches the members only through the setters,
    // which limit it to kMaxButtons and grow the vectors. Read straight into the members, a count
    // of 1000 would send run() past the end of buttons_.
    unsigned count = buttonCount_;
    unsigned common = commonButtonCount_;
    korr::transferAttribute(archive, L"button_count", count);
    korr::transferAttribute(archive, L"common_button_count", common);
    {
        korr::ArchiveElement element(L"button_icons", archive);
        if (element) {
            if (archive.loading()) {
                std::vector<gw::Icon> icons;
                std::uint32_t length = 0;
                // The stated length is read but sizes nothing; the icons are counted by the items
                // actually found.
                korr::transferAttribute(archive, L"length", length);
                for (korr::ArchiveElementIterator it(L"item", archive); it.next();) {
                    gw::Icon icon;
                    transferIcon(archive, icon);
                    // Items beyond the limit are still read, then dropped, so the list cannot
                    // outgrow the largest button count.
                    if (icons.size() < kMaxButtons)
                        icons.push_back(icon);
                }
                // The whole list is replaced, and may now be shorter than the button count until
                // setButtonCount() below fills it up.
                buttonIcons_ = std::move(icons);
            } else {
                // Icons of hidden buttons are written too, as the vector's size counts here and
                // not buttonCount_.
                std::uint32_t length = static_cast<std::uint32_t>(buttonIcons_.size());
                korr::transferAttribute(archive, L"length", length);
                for (gw::Icon& icon : buttonIcons_) {
                    korr::ArchiveElement item(L"item", archive);
                    if (item)
                        transferIcon(archive, icon);
                }
            }
        }
    }
    {
        korr::ArchiveElement element(L"prompt_icon", archive);
        if (element)
            transferIcon(archive, promptIcon_);
    }
    // Has to follow the icons, so that missing ones are filled with the default, and precede the
    // base class, so that defineProperties() covers the right number of buttons when the
    // properties are transferred.
    setButtonCount(count);
    setCommonButtonCount(common);
    SeqItem::serialize(archive);
}

// Takes the window down without a result. The connection is cut first, so that closing cannot
// reach onDialogClosed() and pass or fail the step. Does no harm when no window is open.
void SeqItemPrompt::closeDialog()
{
    closedConnection_.disconnect();
    closedConnection_ = korr::SignalConnectionTemporary();
    if (gw::TaskDialog* d = dialog_.get()) {
        // Destroying a top-level window is deferred by wxWidgets, so it is hidden first to vanish
        // at once.
        d->Hide();
        d->Destroy();
    }
    dialog_.reset();
}

// Shows the prompt and returns while it is still open; the step is decided later in
// onDialogClosed(). A window left from an earlier run is closed first, without a result.
void SeqItemPrompt::run()
{
    closeDialog();
    gw::TaskDialogInfo shown = info_;
    // Mind the names: the step's main buttons become the dialog's command links, and its common
    // buttons become the dialog's buttons. The iterator ranges are valid because the count setters
    // keep both vectors at least as long as their counts.
    shown.commandLinks.assign(buttons_.begin(), buttons_.begin() + buttonCount_);
    shown.buttons.assign(commonButtons_.begin(), commonButtons_.begin() + commonButtonCount_);
    shown.icon = promptIcon_;
    for (unsigned i = 0; i < buttonCount_ && i < buttonIcons_.size(); ++i)
        shown.commandLinks[i].icon = buttonIcons_[i];

    SequencerEnv* e = env();
    // Expansion works on the copy, so the step keeps its macros and every run shows their current
    // values.
    shown.heading = expanded(e, shown.heading);
    shown.text = expanded(e, shown.text);
    for (gw::ButtonDescription& b : shown.commandLinks) {
        b.label = expanded(e, b.label);
        b.description = expanded(e, b.description);
    }

    wxWindow* parent = e ? e->ownerWindow() : nullptr;
    auto* window = new gw::TaskDialog(parent, shown);
    // Guarded because the window can be destroyed from outside the step; dialog_ then reads as
    // null instead of dangling.
    dialog_ = korr::GuardedPtr<gw::TaskDialog>(window);
    window->destroyOnClose = true;
    window->Layout();
    wxSize size = window->GetMinSize();
    // An unset minimum contains -1 in wxWidgets, in which case the best size for the content
    // serves as the base.
    if (!size.IsFullySpecified())
        size = window->GetBestSize();
    // The configured minimum can only enlarge the window: a base of 300 x 150 with minimums 400
    // and 100 gives 400 x 150. Zero or a negative value has no effect.
    size.x = std::max(size.x, minWidth_);
    size.y = std::max(size.y, minHeight_);
    window->SetMinSize(size);
    window->SetSize(size);
    // Connected before the window is shown, so no closing can be missed.
    closedConnection_ = window->closed.connect(this, &SeqItemPrompt::onDialogClosed);
    window->SetEscapeId(cancelCode_);
    window->Show();
    window->CentreOnParent(wxBOTH);
}

// Ends the step once the user has closed the window. The return code is read before the window is
// destroyed, and dialog_ is cleared before pass() or fail(), so a run started from those finds no
// old window.
void SeqItemPrompt::onDialogClosed()
{
    gw::TaskDialog* window = dialog_.get();
    if (!window)
        return;
    closedConnection_.disconnect();
    closedConnection_ = korr::SignalConnectionTemporary();
    int result = window->GetReturnCode();
    window->Destroy();
    dialog_.reset();
    // A plain cancel result is replaced by the configured code, so the variable and the check both
    // see that code. This also holds for a button whose own result code is kCancel.
    if (result == kCancel)
        result = cancelCode_;
    // Stored before the check, so the variable holds the answer even when the step fails, and is
    // already set when pass() or fail() is called.
    if (!resultVariable().empty())
        if (SequencerEnv* e = env())
            e->setVariable(resultVariable(), korr::Variant(static_cast<std::int32_t>(result)));
    // With EqualTo and a check code of kYes, answering Yes passes the step and No fails it.
    if (checkValue(checkMethod_, result, checkCode_))
        pass();
    else
        fail(translate("Failure identified by user."));
}

void SeqItemPrompt::cancel()
{
    // Closing first ensures that the window cannot report a result afterwards: no variable is set,
    // and the step ends as canceled, not as passed or failed.
    closeDialog();
    setState(SeqItemState::Canceled);
}

} // namespace txcore

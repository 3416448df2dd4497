/*
 * Joins a number edit to an optional value script and to the view's "change" event. Numbers reach
 * it by two paths: the edit's own signal goes to onEdited, which calls the script and then raises
 * the event, while the property, the script and other callers use setValue, which skips numbers
 * already shown and does not call the script. The script object exists only while its text is not
 * empty. It needs the session's calibration and vdf, which setScript hands over when it makes the
 * object and setSession hands over again on each change of session.
 */
#include "app/dashboard/controls/NumberEditView.h"

#include "app/calmodel/ISession.h"
#include "app/docking/model/DockArchive.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/Menu.h"

#include <cmath>

#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

// Works without any ECU option: the number lives in the script's own variable. onGetValue gives 0
// until onSetValue has run; after onSetValue(5) it gives 5.
const wchar_t* const NumberEditView::kDefaultScript =
    L"// e.g.\n// var opt = vdf.options.find(\"Test\");\nvar value = 0;\nfunction onGetValue() {\n"
    L"    // e.g.\n    // return opt.getReal();\n    return value;\n}\nfunction onSetValue(v) {\n"
    L"    // e.g.\n    // opt.setReal(v);\n    value = v;\n}\n";

namespace {

gw::Icon numberEditIcon(const char* name)
{
    // A failed load gives an empty icon, so the menu entry is still added.
    try {
        return gw::loadIcon(name);
    } catch (const korr::Exception&) {
        return {};
    }
}

// wxTE_RIGHT
constexpr long kRightAligned = 0x200;

} // namespace

NumberEditView::NumberEditView(wxWindow* parent) : AppViewPanel(parent, "NumberEditView")
{
    setBestSize(gw::scaleByDpi(this, 120, 30));
    edit_ = new gw::DoubleEdit(this, kRightAligned, 0.0);
    // A height of -1 means no minimum of its own; updateLayoutHints turns it into 0.
    edit_->SetMinSize(wxSize(20, -1));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(edit_, 1, wxEXPAND | wxALL, gw::defaultBorder());
    SetSizer(sizer);
    edit_->valueChanged.connect(edit_, [this](double value) { onEdited(value); });
    // Must come after the edit is made and given its minimum size, since the hints are read from
    // it.
    updateLayoutHints();
}

NumberEditView::~NumberEditView()
{
    // The script object was given a pointer to this view, so it goes first, while edit_ and the
    // view's overrides can still be used.
    valueScript_.reset();
}

double NumberEditView::value() const
{
    return edit_->value();
}

void NumberEditView::setValue(double value)
{
    // NaN compares unequal to itself, so without the second test setting NaN again would raise
    // "change" each time. The early return also ends a loop in which a "change" handler sets the
    // same number back.
    if (value == edit_->value() || (std::isnan(value) && std::isnan(edit_->value())))
        return;
    edit_->setValue(value);
    layoutModified();
    resetPropertyValues();
    // Reports the number the edit holds now, not the argument, in case the two differ.
    fireChange(edit_->value());
}

void NumberEditView::onEdited(double value)
{
    // This is the only place that calls the script's setter. setValue leaves it out, so a number
    // the script supplies is not sent straight back to it from there.
    if (valueScript_)
        valueScript_->callSetValue();
    layoutModified();
    resetPropertyValues();
    fireChange(value);
}

void NumberEditView::fireChange(double value)
{
    const ViewScriptArgument argument(value);
    fireScriptEvent("change", argument);
}

void NumberEditView::updateLayoutHints()
{
    gw::StyleSheet& style = defaultStyleSheet();
    const auto pixels = [](int n) { return std::to_string(n) + "px"; };
    const wxSize best = edit_->GetBestSize();
    const wxSize minimum = edit_->GetMinSize();
    // Only the vertical hints are set to zero; no width counterpart is set here.
    style.set("layout_shrink_y", "0");
    style.set("layout_grow_y", "0");
    style.set("best_width", pixels(best.x));
    style.set("best_height", pixels(best.y));
    style.set("min_width", pixels(minimum.x));
    // The minimum height set in the constructor is -1, which would give "-1px"; the clamp makes it
    // "0px". The minimum width of 20 becomes "20px".
    style.set("min_height", pixels(std::max(minimum.y, 0)));
}

// ---- properties, session, archive ------------------------------------------------------------

void NumberEditView::defineProperties(korr::PropertyModel& model)
{
    // Asked for before the base class adds its properties, so the "edit" category is already there
    // when they arrive.
    korr::PropertyCategory* edit =
        model.findOrAddCategory(String("edit"), translate(String("Edit")));
    AppViewPanel::defineProperties(model);
    // The property's functions may be called after the view has gone. The getter then gives 0.0
    // and the setter does nothing.
    korr::GuardedPtr<gw::Panel> self(this);
    auto value = korr::makeProperty(
        korr::RealPropertyPolicy(),
        korr::describeProperty(String("value"), translate(String("Value")),
                               translate(String("Sets the value."))),
        [self] {
            auto* view = dynamic_cast<NumberEditView*>(self.get());
            return view ? view->value() : 0.0;
        },
        [self](const double& v) {
            if (auto* view = dynamic_cast<NumberEditView*>(self.get()))
                view->setValue(v);
        });
    model.addProperty(value.get(), edit);
}

void NumberEditView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    // The calibration comes from IViewSession but the vdf from ISession. A session that is no
    // ISession gives a null vdf, and a null session gives null for both, which takes the old
    // session's data away from the script.
    auto* s = dynamic_cast<korr::ISession*>(session);
    if (valueScript_)
        valueScript_->setHolder(session ? session->calibration() : nullptr, s ? s->vdf() : nullptr);
}

void NumberEditView::serialize(korr::Archive& archive)
{
    // Set before the script is read, because setScript takes the host, calibration and vdf from
    // the current session. When the archive carries no session, the present one stays.
    if (archive.loading())
        if (IViewSession* loading = IViewSession::fromContext(archive))
            setSession(loading);
    AppViewPanel::serialize(archive);
    DockArchiveElement element(L"edit", archive);
    if (!element)
        return;
    // One variable serves both directions: it holds the current source when saving and is
    // overwritten when loading.
    String text = script();
    {
        DockArchiveElement scriptElement(L"script", archive);
        if (!scriptElement)
            return;
        korr::transferContent(archive, text);
    }
    if (archive.loading())
        setScript(text);
}

// ---- commands --------------------------------------------------------------------------------

void NumberEditView::editScript()
{
    if (!valueScript_)
        setScript(String(kDefaultScript));
    ScriptEditorFrame::open(this);
}

void NumberEditView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                         wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<gw::Panel> self(this);
    // Run from the main loop once the menu has gone, and only while the
    // view lives.
    menu.appendItemWithIcon(
        translate(String("Edit Script...")), numberEditIcon("script.png"), [self] {
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
                if (auto* view = dynamic_cast<NumberEditView*>(self.get()))
                    view->editScript();
            }));
        });
}

// ---- scripting -------------------------------------------------------------------------------

IViewScriptTemplate* NumberEditView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::NumberEdit);
}

String NumberEditView::scriptSourceName() const
{
    // title() is not const but this interface method is, hence the cast.
    return const_cast<NumberEditView*>(this)->title();
}

String NumberEditView::script() const
{
    return valueScript_ ? valueScript_->source() : String();
}

void NumberEditView::setScript(const String& text)
{
    // script() is empty when there is no script object, so an empty text for a view without a
    // script ends here as well.
    if (text == script())
        return;
    // An empty text removes the script object, after which scriptContext() gives null.
    if (text.empty()) {
        valueScript_.reset();
    } else {
        if (!valueScript_) {
            auto* s = dynamic_cast<korr::ISession*>(session());
            valueScript_ = std::make_unique<ValueScript>(this, static_cast<gw::Panel*>(this),
                                                         s ? s->scriptHost() : nullptr);
            // Handed over before the text is set, so the script has its data from the start. An
            // existing object keeps its holder and only gets the new text.
            valueScript_->setHolder(session() ? session()->calibration() : nullptr,
                                    s ? s->vdf() : nullptr);
        }
        valueScript_->setScriptText(text);
    }
    Refresh();
    layoutModified();
    changed();
}

String NumberEditView::defaultScript() const
{
    return String(kDefaultScript);
}

String NumberEditView::scriptTitle() const
{
    return const_cast<NumberEditView*>(this)->title() + String(" - Script");
}

JScriptContext* NumberEditView::scriptContext() const
{
    return valueScript_ ? valueScript_->context() : nullptr;
}

korr::Variant NumberEditView::scriptValue(JScriptContext&)
{
    return korr::Variant(value());
}

void NumberEditView::setScriptValue(JScriptContext&, const korr::Variant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that is no number, such as the text "abc", leaves the shown number alone. One that
    // is goes through setValue, so a script giving 3 again and again raises "change" only the
    // first time.
    if (ok)
        setValue(number);
}

gw::Icon NumberEditView::icon()
{
    return numberEditIcon("numberedit.png");
}

String NumberEditView::defaultTitle()
{
    return translate(String("Number Edit"));
}

} // namespace txcore

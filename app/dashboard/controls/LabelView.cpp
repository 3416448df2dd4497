#include "app/dashboard/controls/LabelView.h"

#include "app/calmodel/ISession.h"
#include "app/dashboard/controls/ControlScript.h"
#include "app/dashboard/controls/LabelProperties.h"
#include "app/dashboard/controls/LabelText.h"
#include "app/dashboard/controls/StringWrapper.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockedWindow.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/DragValueController.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"

#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

const wchar_t* const LabelView::kDefaultScript =
    L"// e.g.\n// var opt = vdf.options.find(\"Test\");\nfunction onGetValue() {\n    // e.g.\n"
    L"    // return opt.getReal();\n    return 0;\n}\n";

namespace {

// The gap between the text and a divider line, before scaling.
constexpr int kDividerGap = 10;

korr::ISession* calibrationSession(IViewSession* session)
{
    return dynamic_cast<korr::ISession*>(session);
}

double guiFontPointSize()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize();
}

} // namespace

LabelView::LabelView(wxWindow* parent) : AppViewPanel(parent, "LabelView")
{
    SetMinSize(wxSize(20, 16));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_SIZE, &LabelView::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &LabelView::onLeftDown, this);
    applyFont();
    // Until its text lays it out, a new label asks for this much.
    setBestSize(gw::scaleByDpi(this, 150, 20));
}

LabelView::~LabelView()
{
    pageConnection_.disconnect();
    for (auto& connection : unitsConnections_)
        connection.disconnect();
    // The controller rides on this window's events: it goes first.
    drag_.reset();
    valueScript_.reset();
}

// ---- text ------------------------------------------------------------------------------------

void LabelView::setText(const String& text)
{
    const String bounded = boundLabelText(text);
    const bool changed = bounded != text_;
    text_ = bounded;
    updateText();
    if (changed)
        layoutModified();
}

String LabelView::escapedText() const
{
    return escapeLabelText(text_);
}

void LabelView::setEscapedText(const String& escaped)
{
    setText(unescapeLabelText(boundLabelText(escaped)));
}

String LabelView::unitsOf(const String& name) const
{
    korr::ISession* session = calibrationSession(this->session());
    vellora::Vdf* vdf = session ? session->vdf() : nullptr;
    if (!vdf)
        return String();
    vellora::ICalibration* calibration = vdf->calibration();
    for (vellora::EcuObject* object : vdf->ecuObjects())
        if (object && sameLabelName(object->displayName(calibration), name))
            return vdf->unitsText(object->unitsRecord(calibration));
    return String();
}

void LabelView::updateText()
{
    if (updating_)
        return;
    updating_ = true;
    displayText_ = expandLabelText(text_, [this](const String& name) { return unitsOf(name); });
    wrappedText_ = displayText_;
    if (wordWrap_)
        wrappedText_ = StringWrapper::wrap(this, displayText_, geometry().textArea.width);
    updateLayoutHints();
    updating_ = false;
    Refresh();
}

// ---- appearance ------------------------------------------------------------------------------

void LabelView::setPaddingX(unsigned pixels)
{
    paddingX_ = pixels;
    updateText();
    layoutModified();
}

void LabelView::setPaddingY(unsigned pixels)
{
    paddingY_ = pixels;
    updateText();
    layoutModified();
}

void LabelView::setTextAlign(UserTextAlign align)
{
    if (align == textAlign_)
        return;
    textAlign_ = align;
    Refresh();
    layoutModified();
}

void LabelView::setTextVAlign(UserTextVAlign align)
{
    if (align == textVAlign_)
        return;
    textVAlign_ = align;
    Refresh();
    layoutModified();
}

void LabelView::setFontSize(double points)
{
    fontSize_ = std::isfinite(points) ? points : 0.0;
    applyFont();
    layoutModified();
}

double LabelView::shownFontSize() const
{
    const double size = fontSize_ > 0.0 ? fontSize_ : guiFontPointSize();
    return korr::UserSettings::instance().clampFontSize(size);
}

void LabelView::applyFont()
{
    wxFont font = GetFont();
    if (!font.IsOk())
        font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFractionalPointSize(shownFontSize());
    font.SetNumericWeight(bold_ ? 700 : 400);
    SetFont(font);
    updateText();
}

void LabelView::setBold(bool on)
{
    if (on == bold_)
        return;
    bold_ = on;
    applyFont();
    layoutModified();
}

void LabelView::setWordWrap(bool on)
{
    if (on == wordWrap_)
        return;
    wordWrap_ = on;
    updateText();
    layoutModified();
}

void LabelView::setDividerLine(bool on)
{
    if (on == dividerLine_)
        return;
    dividerLine_ = on;
    updateLayoutHints();
    Refresh();
    layoutModified();
}

void LabelView::setLabelIcon(const gw::Icon& icon)
{
    icon_ = icon;
    updateText();
    layoutModified();
}

// ---- geometry --------------------------------------------------------------------------------

int LabelView::scaled(unsigned pixels) const
{
    return gw::scaleByDpiValue(this, int(std::min(pixels, 10000u)));
}

wxSize LabelView::iconSize() const
{
    if (icon_.isEmpty())
        return wxSize();
    const wxBitmap bitmap = icon_.bitmapFor(this);
    if (!bitmap.IsOk())
        return wxSize();
    return bitmap.GetLogicalSize();
}

wxSize LabelView::extentOf(const String& text) const
{
    if (text.empty())
        return wxSize();
    wxClientDC dc(const_cast<LabelView*>(this));
    dc.SetFont(GetFont());
    return dc.GetMultiLineTextExtent(text);
}

LabelGeometry LabelView::geometry() const
{
    return labelGeometry(GetClientSize(), scaled(paddingX_), scaled(paddingY_), iconSize());
}

wxRect LabelView::textBox() const
{
    return placeLabelText(geometry().textArea, extentOf(wrappedText_), textAlign_, textVAlign_);
}

LabelDividers LabelView::dividers() const
{
    return labelDividers(geometry().padded, textBox(), !icon_.isEmpty() && iconSize().x > 0,
                         wrappedText_.empty(), gw::scaleByDpiValue(this, kDividerGap));
}

void LabelView::updateLayoutHints()
{
    const LabelSizeHints hints =
        labelSizeHints(extentOf(displayText_), extentOf(wrappedText_), wordWrap_, scaled(paddingX_),
                       scaled(paddingY_), iconSize());
    setBestSize(wxSize(hints.width, hints.height));
    gw::StyleSheet& style = defaultStyleSheet();
    const auto pixels = [](int n) { return std::to_string(n) + "px"; };
    style.set("min_height", pixels(hints.height));
    style.set("min_width", wordWrap_ ? std::string() : pixels(hints.width));
    style.set("layout_grow_y", wordWrap_ ? "1" : "0");
    style.set("layout_shrink_y", "0");
}

// ---- painting and events ---------------------------------------------------------------------

void LabelView::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : gw::systemColour(17));
    const LabelGeometry g = geometry();
    const wxRect box = textBox();
    if (!wrappedText_.empty())
        dc.DrawLabel(wrappedText_, box);
    if (dividerLine_) {
        const LabelDividers d = dividers();
        dc.SetPen(wxPen(gw::systemColour(16), 1, wxPENSTYLE_SOLID));
        if (d.left)
            dc.DrawLine(d.leftFrom, d.y, d.leftTo, d.y);
        if (d.right)
            dc.DrawLine(d.rightFrom, d.y, d.rightTo, d.y);
    }
    if (!icon_.isEmpty()) {
        const wxBitmap bitmap = icon_.bitmapFor(this);
        if (bitmap.IsOk())
            dc.DrawBitmap(bitmap, g.iconAt, true);
    }
}

void LabelView::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (wordWrap_)
        updateText();
    else
        Refresh();
}

void LabelView::onLeftDown(wxMouseEvent& event)
{
    event.Skip();
    if (DockedWindow* window = dockedWindow())
        window->startMove(1, ClientToScreen(event.GetPosition()));
}

void LabelView::onSettingsChanged(wxEvent& event)
{
    applyFont();
    AppViewPanel::onSettingsChanged(event);
}

// ---- drag target -----------------------------------------------------------------------------

void LabelView::setDragTarget(const String& scriptId)
{
    dragTarget_ = scriptId;
    if (dragTarget_.empty()) {
        pageConnection_.disconnect();
        drag_.reset();
        return;
    }
    if (!drag_) {
        drag_ = std::make_unique<gw::DragValueController>(this, true);
        if (IWorkPage* page = dynamic_cast<IWorkPage*>(workPage())) {
            korr::GuardedPtr<gw::Panel> self(this);
            pageConnection_ = page->modified().connect([self] {
                if (auto* label = dynamic_cast<LabelView*>(self.get()))
                    label->resolveDragTarget();
            });
        }
    }
    resolveDragTarget();
}

void LabelView::resolveDragTarget()
{
    if (!drag_)
        return;
    IWorkPage* page = dynamic_cast<IWorkPage*>(workPage());
    AppView* target = page ? page->findViewByScriptId(dragTarget_) : nullptr;
    drag_->setTarget(target && target != this ? target->window() : nullptr);
}

// ---- commands --------------------------------------------------------------------------------

void LabelView::editLabel()
{
    const String entered = gw::msgbox::AppGetTextFromUser(
        translate(String("Enter label text:")), translate(String("Label")),
        gw::loadIconOrNone("gauge-text.png"), this, escapedText());
    if (!entered.empty())
        setEscapedText(entered);
}

void LabelView::editScript()
{
    if (!valueScript_)
        setScript(String(kDefaultScript));
    ScriptEditorFrame::open(this);
}

void LabelView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style, wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<gw::Panel> self(this);
    // Run from the main loop once the menu has gone, and only while the
    // view lives.
    const auto later = [self](void (LabelView::*command)()) {
        return [self, command] {
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, command] {
                if (auto* label = dynamic_cast<LabelView*>(self.get()))
                    (label->*command)();
            }));
        };
    };
    menu.appendItemWithIcon(translate(String("Edit Label...")), gw::loadIconOrNone("gauge-text.png"),
                            later(&LabelView::editLabel));
    menu.appendItemWithIcon(translate(String("Edit Script...")), gw::loadIconOrNone("script.png"),
                            later(&LabelView::editScript));
}

// ---- properties ------------------------------------------------------------------------------

void LabelView::defineProperties(korr::PropertyModel& model)
{
    korr::PropertyCategory* label =
        model.findOrAddCategory(String("label"), translate(String("Label")));
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), translate(String("Appearance")));
    AppViewPanel::defineProperties(model);

    // The properties may outlive the view (the panel holds the model).
    korr::GuardedPtr<gw::Panel> self(this);
    const auto reach = [self]() -> ILabelProperties* {
        return dynamic_cast<LabelView*>(self.get());
    };
    const auto choose = [self](wxWindow* parent, const gw::Icon& current) {
        return chooseViewIcon(self.get(), parent, current, translate(String("Select Icon")));
    };
    defineLabelProperties(model, label, appearance, reach, choose, guiFontPointSize());
}

// ---- session, archive, scripting -------------------------------------------------------------

void LabelView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    korr::ISession* s = calibrationSession(session);
    if (valueScript_)
        valueScript_->setHolder(session ? session->calibration() : nullptr, s ? s->vdf() : nullptr);
    connectUnits();
    updateText();
}

void LabelView::connectUnits()
{
    for (auto& connection : unitsConnections_)
        connection.disconnect();
    korr::ISession* s = calibrationSession(session());
    if (!s)
        return;
    korr::GuardedPtr<gw::Panel> self(this);
    const auto update = [self] {
        if (auto* view = dynamic_cast<LabelView*>(self.get()))
            view->updateText();
    };
    if (vellora::Vdf* vdf = s->vdf())
        unitsConnections_[0] = vdf->unitsChanged.connect(update);
    // The units the session shows (its unit preferences' units).
    if (auto* shown = dynamic_cast<Session*>(session()))
        unitsConnections_[1] = shown->unitsModel().changed.connect(update);
}

void LabelView::serialize(korr::Archive& archive)
{
    if (archive.loading())
        setSession(IViewSession::fromContext(archive));
    AppViewPanel::serialize(archive);
    DockArchiveElement element(L"label", archive);
    if (!element)
        return;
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

IViewScriptTemplate* LabelView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::Label);
}

String LabelView::scriptSourceName() const
{
    return const_cast<LabelView*>(this)->title();
}

String LabelView::script() const
{
    return valueScript_ ? valueScript_->source() : String();
}

void LabelView::setScript(const String& text)
{
    if (text == script())
        return;
    setControlScript(valueScript_, text, this, static_cast<gw::Panel*>(this), session());
    Refresh();
    layoutModified();
    changed();
}

String LabelView::defaultScript() const
{
    return String(kDefaultScript);
}

String LabelView::scriptTitle() const
{
    return const_cast<LabelView*>(this)->title() + String(" - Script");
}

JScriptContext* LabelView::scriptContext() const
{
    return valueScript_ ? valueScript_->context() : nullptr;
}

korr::Variant LabelView::scriptValue(JScriptContext&)
{
    return korr::Variant(text_);
}

void LabelView::setScriptValue(JScriptContext&, const korr::Variant& value)
{
    setText(value.toString());
}

gw::Icon LabelView::icon()
{
    return gw::loadIconOrNone("gauge-text.png");
}

String LabelView::defaultTitle()
{
    return translate(String("Label"));
}

} // namespace txcore

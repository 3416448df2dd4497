#include "app/dashboard/controls/LabelView.h"

#include "app/calmodel/ISession.h"
#include "app/dashboard/controls/IconPropertyPolicy.h"
#include "app/dashboard/controls/LabelText.h"
#include "app/dashboard/controls/StringWrapper.h"
#include "app/docking/ITabDialogHost.h"
#include "app/docking/model/DockedWindow.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewServices.h"
#include "app/docking/model/DockArchive.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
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

gw::Icon iconOrNone(const char* name)
{
    try {
        return gw::loadIcon(name);
    } catch (const korr::Exception&) {
        return {};
    }
}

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
    Bind(wxEVT_PAINT, &LabelView::onPaint, this);
    Bind(wxEVT_SIZE, &LabelView::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &LabelView::onLeftDown, this);
    setBestSize(gw::scaleByDpi(this, 150, 20));
    applyFont();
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
        labelSizeHints(extentOf(displayText_), extentOf(wrappedText_), wordWrap_,
                       scaled(paddingX_), scaled(paddingY_), iconSize());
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
        iconOrNone("gauge-text.png"), this, escapedText());
    if (!entered.empty())
        setEscapedText(entered);
}

void LabelView::editScript()
{
    if (!valueScript_)
        setScript(String(kDefaultScript));
    ScriptEditorFrame::open(this);
}

void LabelView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                    wxContextMenuEvent* event)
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
    menu.appendItemWithIcon(translate(String("Edit Label...")), iconOrNone("gauge-text.png"),
                            later(&LabelView::editLabel));
    menu.appendItemWithIcon(translate(String("Edit Script...")), iconOrNone("script.png"),
                            later(&LabelView::editScript));
}

// ---- properties ------------------------------------------------------------------------------

void LabelView::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    using korr::makeProperty;
    korr::PropertyCategory* label =
        model.findOrAddCategory(String("label"), translate(String("Label")));
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), translate(String("Appearance")));
    AppViewPanel::defineProperties(model);

    // The properties may outlive the view (the panel holds the model).
    korr::GuardedPtr<gw::Panel> self(this);
    const auto with = [self](auto&& act) {
        if (auto* view = dynamic_cast<LabelView*>(self.get()))
            act(*view);
    };
    const auto text = [&](const char* id, const char* name, korr::PropertyCategory* category) {
        auto p = makeProperty(
            korr::StringPropertyPolicy(),
            describeProperty(String(id), translate(String(name)),
                             translate(String("Sets the label text."))),
            [with] {
                String value;
                with([&](LabelView& v) { value = v.escapedText(); });
                return value;
            },
            [with](const String& value) { with([&](LabelView& v) { v.setEscapedText(value); }); });
        model.addProperty(p.get(), category);
    };
    text("label", "Label", label);

    auto drag = makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(String("drag_target"), translate(String("Drag Target")),
                         translate(String("Enables mouse-dragging of the label to adjust the "
                                          "value of another view, specified using its 'script "
                                          "ID'."))),
        [with] {
            String value;
            with([&](LabelView& v) { value = v.dragTarget(); });
            return value;
        },
        [with](const String& value) { with([&](LabelView& v) { v.setDragTarget(value); }); });
    model.addProperty(drag.get(), label);

    text("text", "Text", appearance);

    IconPropertyPolicy iconPolicy;
    iconPolicy.choose = [self](wxWindow* parent,
                               const gw::Icon& current) -> std::optional<gw::Icon> {
        auto* view = dynamic_cast<LabelView*>(self.get());
        const ViewServices* services = view ? viewServicesOf(view) : nullptr;
        if (!services || !services->tabDialogs)
            return std::nullopt;
        std::unique_ptr<IIconDialog> dialog =
            services->tabDialogs->createIconDialog(parent, translate(String("Select Icon")));
        if (!dialog)
            return std::nullopt;
        if (!current.isEmpty())
            dialog->setIcon(current);
        if (dialog->showModal() != korr::DialogAnswer::Ok)
            return std::nullopt;
        return dialog->icon();
    };
    auto icon = korr::makeRC<IconProperty>(
        std::move(iconPolicy),
        describeProperty(String("icon"), translate(String("Icon")),
                         translate(String("Sets the icon."))),
        [with] {
            gw::Icon value;
            with([&](LabelView& v) { value = v.labelIcon(); });
            return value;
        },
        [with](const gw::Icon& value) { with([&](LabelView& v) { v.setLabelIcon(value); }); });
    model.addProperty(icon.get(), appearance);

    const auto padding = [&](const char* id, const char* name, const char* help, bool x) {
        auto p = makeProperty(
            korr::UnsignedIntPolicy(),
            describeProperty(String(id), translate(String(name)), translate(String(help))),
            [with, x] {
                unsigned value = 0;
                with([&](LabelView& v) { value = x ? v.paddingX() : v.paddingY(); });
                return value;
            },
            [with, x](const unsigned& value) {
                with([&](LabelView& v) { x ? v.setPaddingX(value) : v.setPaddingY(value); });
            });
        model.addProperty(p.get(), appearance);
    };
    padding("padding_x", "Padding X", "Padding in the horizontal (x) direction", true);
    padding("padding_y", "Padding Y", "Padding in the vertical (y) direction", false);

    auto align = makeProperty(
        korr::EnumPolicy<UserTextAlign>(),
        describeProperty(String("text_align"), translate(String("Align Horizontal")),
                         translate(String("Text alignment in the horizontal (x) direction"))),
        [with] {
            UserTextAlign value = UserTextAlign::Left;
            with([&](LabelView& v) { value = v.textAlign(); });
            return value;
        },
        [with](const UserTextAlign& value) { with([&](LabelView& v) { v.setTextAlign(value); }); });
    model.addProperty(align.get(), appearance);
    auto valign = makeProperty(
        korr::EnumPolicy<UserTextVAlign>(),
        describeProperty(String("text_valign"), translate(String("Align Vertical")),
                         translate(String("Text alignment in the vertical (y) direction"))),
        [with] {
            UserTextVAlign value = UserTextVAlign::Top;
            with([&](LabelView& v) { value = v.textVAlign(); });
            return value;
        },
        [with](const UserTextVAlign& value) {
            with([&](LabelView& v) { v.setTextVAlign(value); });
        });
    model.addProperty(valign.get(), appearance);

    // 8 to 32 points; a size of 0 (the GUI font's) shows as that size and,
    // being the default, is not stored, so that it reads back as 0.
    korr::RealPropertyPolicy sizePolicy;
    sizePolicy.minimum = 8.0;
    sizePolicy.span = 24.0;
    sizePolicy.decimals = 2;
    sizePolicy.setDefault(sizePolicy.round(guiFontPointSize()));
    auto size = makeProperty(
        sizePolicy,
        describeProperty(String("font_size"), translate(String("Font Size")),
                         translate(String("Size of the text."))),
        [with, sizePolicy] {
            double value = 0.0;
            with([&](LabelView& v) {
                value = v.fontSize() > 0.0 ? v.fontSize() : sizePolicy.defaultValue;
            });
            return value;
        },
        [with](const double& value) { with([&](LabelView& v) { v.setFontSize(value); }); });
    model.addProperty(size.get(), appearance);

    const auto yesNo = [&](const char* id, const char* name, const char* help,
                           bool (LabelView::*get)() const, void (LabelView::*set)(bool)) {
        auto p = makeProperty(
            korr::YesNoPolicy(),
            describeProperty(String(id), translate(String(name)), translate(String(help))),
            [with, get] {
                bool value = false;
                with([&](LabelView& v) { value = (v.*get)(); });
                return value;
            },
            [with, set](const bool& value) { with([&](LabelView& v) { (v.*set)(value); }); });
        model.addProperty(p.get(), appearance);
    };
    yesNo("font_bold", "Bold Font", "Enable bold/normal text.", &LabelView::bold,
          &LabelView::setBold);
    yesNo("word_wrap", "Word Wrap", "Enable word wrapping.", &LabelView::wordWrap,
          &LabelView::setWordWrap);
    yesNo("divider_line", "Divider Line", "Enable display of divider line (s).",
          &LabelView::dividerLine, &LabelView::setDividerLine);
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
    if (text.empty()) {
        valueScript_.reset();
    } else {
        if (!valueScript_) {
            korr::ISession* s = calibrationSession(session());
            valueScript_ = std::make_unique<ValueScript>(
                this, static_cast<gw::Panel*>(this), s ? s->scriptHost() : nullptr);
            valueScript_->setHolder(session() ? session()->calibration() : nullptr,
                                    s ? s->vdf() : nullptr);
        }
        valueScript_->setScriptText(text);
    }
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
    return iconOrNone("gauge-text.png");
}

String LabelView::defaultTitle()
{
    return translate(String("Label"));
}

} // namespace txcore

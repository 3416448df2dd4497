#include "gui/widgets/Button.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/SystemColours.h"

#include <memory>
#include <wx/settings.h>

namespace korr::gui::wx {

wxIMPLEMENT_DYNAMIC_CLASS(Button, ButtonBase);

Button::Button()
{
    bindClick();
}

Button::Button(wxWindow* parent, const String& label, long style, wxWindowID id)
    : ButtonBase(parent, id, label, style)
{
    bindClick();
    applyThemeDefaults();
}

Button::Button(wxWindow* parent, const Icon& icon, const String& label, long style, wxWindowID id)
    : ButtonBase(parent, id, label, label.IsEmpty() ? style | wxBU_NOTEXT : style)
{
    bindClick();
    makeOwnerDrawn();
    setIcon(icon);
    if (hasImageData())
        DoSetBitmap(wxBitmapBundle(bitmapForWindow(icon.disabled().bitmap(this), this)),
                    State_Disabled);
    applyThemeDefaults();
}

Button::Button(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id, long style)
    : ButtonBase(parent, id, String(), style | wxBU_NOTEXT)
{
    bindClick();
    if (image.IsOk())
        DoSetBitmap(image, State_Normal);
    applyThemeDefaults();
}

// The weak references see the button dead before its window parts go.
Button::~Button() = default;

// Bound when the object is made (the two-step form too), so that nothing of
// the click's routing is built before the application.
void Button::bindClick()
{
    Bind(wxEVT_BUTTON, &Button::onButtonEvent, this);
}

void Button::applyThemeDefaults()
{
    if (hasImageData() && !GetLabel().empty())
        DoSetBitmapMargins(-3, -3);
    if (isDarkTheme()) {
        SetForegroundColour(systemColour(wxSYS_COLOUR_BTNTEXT));
        SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
    }
}

void Button::onClicked(wxCommandEvent& event)
{
    if (clicked.hasConnections())
        clicked.emit();
    else
        event.Skip();
}

Icon& okIcon()
{
    static Icon icon;
    return icon;
}

Icon& cancelIcon()
{
    static Icon icon;
    return icon;
}

wxBitmap& okBitmap()
{
    static wxBitmap bitmap;
    return bitmap;
}

wxBitmap& cancelBitmap()
{
    static wxBitmap bitmap;
    return bitmap;
}

StandardButtonImagesScope::StandardButtonImagesScope(const Icon& ok, const Icon& cancel,
                                                     const wxBitmap& okFallback,
                                                     const wxBitmap& cancelFallback)
    : ok_(okIcon()), cancel_(cancelIcon()), okFallback_(okBitmap()), cancelFallback_(cancelBitmap())
{
    okIcon() = ok;
    cancelIcon() = cancel;
    okBitmap() = okFallback;
    cancelBitmap() = cancelFallback;
}

StandardButtonImagesScope::~StandardButtonImagesScope()
{
    okIcon() = ok_;
    cancelIcon() = cancel_;
    okBitmap() = okFallback_;
    cancelBitmap() = cancelFallback_;
}

namespace {

Button* makeStandardButton(wxWindow* parent, const String& label, wxWindowID id, const Icon& icon,
                           const wxBitmap& bitmap)
{
    if (!icon.isEmpty())
        return new Button(parent, icon, label, 0, id);
    if (bitmap.IsOk())
        return new Button(parent, Icon(std::make_shared<IconSourceScaled>(bitmap)), label, 0, id);
    return new Button(parent, label, 0, id);
}

} // namespace

Button* makeOkButton(wxWindow* parent)
{
    return makeLabelledOkButton(parent, translate(String("&Ok")));
}

Button* makeLabelledOkButton(wxWindow* parent, const String& label)
{
    return makeStandardButton(parent, label, wxID_OK, okIcon(), okBitmap());
}

Button* makeCancelButton(wxWindow* parent)
{
    return makeLabelledCancelButton(parent, translate(String("&Cancel")));
}

Button* makeLabelledCancelButton(wxWindow* parent, const String& label)
{
    return makeStandardButton(parent, label, wxID_CANCEL, cancelIcon(), cancelBitmap());
}

} // namespace korr::gui::wx

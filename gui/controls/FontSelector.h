#pragma once
// korr::gui::wx::FontSelector: the one-line control that shows a font
// selection ("Default: <face> (<style>)" or "<face> (<style>)") in the
// selected font, sized to fit the line, with a "..." button that opens the
// font dialog. After OK in the dialog the selection is taken and
// selectionChanged is emitted with it; setSelection emits nothing.
//
// A size change of the line refits its font on a later turn of the main
// loop (once the new size is known). Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/FontSelection.h"
#include "gui/widgets/Panel.h"

#include <wx/font.h>

#include <functional>

namespace korr::gui::wx {

class Button;
class FontDialog;
class TextEdit;

class FontSelector : public Panel
{
public:
    FontSelector(wxWindow* parent, const String& dialogTitle, const FontSelection& initial,
                 const wxFont& defaultFont);
    ~FontSelector() override;

    void setSelection(const FontSelection& selection);
    const FontSelection& selection() const { return selection_; }
    const wxFont& defaultFont() const { return defaultFont_; }

    Signal<const FontSelection&> selectionChanged;

    TextEdit* edit() const { return edit_; }
    Button* button() const { return button_; }
    // The client height the line's font was last fitted to (0: never).
    int fittedHeight() const { return fittedHeight_; }

    // What the button does: the dialog, modal; on OK the selection is taken
    // and announced. The dialog is handed to `show`, which answers its end
    // code (tests answer without a modal loop); empty: ShowModal.
    void openDialog();
    std::function<int(FontDialog&)> showDialog;

private:
    void refit();

    String title_;
    FontSelection selection_;
    wxFont defaultFont_;
    TextEdit* edit_ = nullptr;
    Button* button_ = nullptr;
    int fittedHeight_ = 0;
    // The dialog while it is shown: a selector destroyed meanwhile ends its
    // modal loop and leaves it to openDialog to destroy, rather than taking
    // it along from inside that loop.
    GuardedPtr<FontDialog> shownDialog_;
    // Emitted later than a size change of the line: refits when its height
    // is not the one fitted.
    Signal0 refitRequested;
};

} // namespace korr::gui::wx

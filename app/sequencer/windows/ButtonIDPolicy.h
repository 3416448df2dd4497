#pragma once
// A button identifier as a property (the result codes of prompt buttons):
// its text is the number, followed for the GUI library's stock identifiers
// by " - " and the stock label without mnemonic. Typed text reads as an
// integer in any base ("0x", "$", a trailing "h", "0b", "b"). The editor is
// a field with a "..." button that opens "Select ID" (ButtonIDDialog): the
// 72 stock identifiers, the current one selected; OK or activating a row
// takes the selected number (-1 when none is selected), Cancel changes
// nothing. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "core/models/properties/PropertyPolicy.h"
#include "gui/widgets/Dialog.h"

#include <functional>
#include <optional>
#include <vector>

class wxWindow;

namespace korr::gui::wx {
class ButtonEdit;
class Button;
class StandardItemGrid;
} // namespace korr::gui::wx

namespace txcore {

// The stock identifiers the dialog lists, in its order.
const std::vector<int>& stockButtonIds();
// "5103 - Yes" for a stock identifier, else the number alone.
korr::String buttonIdText(int id);

class ButtonIDDialog : public korr::gui::wx::Dialog
{
public:
    ButtonIDDialog(wxWindow* parent, int current);

    // The number of the selected row, or -1.
    int selectedId();
    korr::gui::wx::StandardItemGrid* grid() const { return grid_; }

private:
    korr::gui::wx::StandardItemGrid* grid_ = nullptr;
};

struct ButtonIDPolicy : korr::PropertyPolicy
{
    using ValueType = int;

    static korr::String toText(int id) { return buttonIdText(id); }
    static bool fromText(const korr::String& text, int& out);
    static korr::Variant toVariant(int id) { return korr::Variant(id); }
    static bool fromVariant(const korr::Variant& v, int& out);
    static bool isDefault(int) { return false; }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int) const
    {
        korr::gui::wx::ButtonEdit* edit = createEdit(parent);
        korr::GuardedPtr<P> guard(&property);
        connectEdit(
            edit, [guard](const korr::String& text) {
                if (P* p = guard.get(); p && !p->isReadOnly())
                    p->setValueText(text);
            },
            [guard]() -> int {
                P* p = guard.get();
                return p ? p->typedValue() : -1;
            },
            [guard](int id) {
                if (P* p = guard.get(); p && !p->isReadOnly())
                    p->writeValue(id);
            });
        korr::property_detail::followProperty(
            property, *edit,
            [](const ButtonIDPolicy&, korr::gui::wx::ButtonEdit& e, P& p) {
                showNumber(e, p.typedValue());
            },
            [](korr::gui::wx::ButtonEdit& e) { showNumber(e, std::nullopt); });
        return windowOf(edit);
    }

    static korr::gui::wx::ButtonEdit* createEdit(wxWindow* parent);
    // Typed text goes to `typed`; the button runs the dialog on `current`
    // and hands its choice to `chosen`.
    static void connectEdit(korr::gui::wx::ButtonEdit* edit,
                            std::function<void(const korr::String&)> typed,
                            std::function<int()> current, std::function<void(int)> chosen);
    static void showNumber(korr::gui::wx::ButtonEdit& edit, std::optional<int> id);
    static wxWindow* windowOf(korr::gui::wx::ButtonEdit* edit);
};

} // namespace txcore

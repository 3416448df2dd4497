#pragma once
// korr::gui::wx::ItemSelectorStrip: an owner-drawn row of equally wide cells,
// one per item (days, channels, options), each on or off. A press toggles the
// cell under the pointer and a drag with the button down gives every cell it
// passes the state the first one got; Enter, Space and the keypad's Enter
// toggle the keyboard cursor's cell, Left and Right move the cursor and, at
// either end, the focus to the neighbouring control; Tab moves the focus on.
// In exclusive mode the strip acts as a row of radio buttons: a click selects
// its cell and clears the others, and never unselects.
//
// Items are found by their values (korr::Variant equality) for selecting
// from outside; `changed` is emitted whenever the checked state of items
// changes. The cell width follows the widest item text in the strip's font at
// the time items are added, so set the font first. A selected cell is drawn
// in the highlight colour, moved until the highlight text reads on it at
// 4.5 : 1; each cell's text is the strip's or the highlight text, whichever
// reads better on the cell. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Variant.h"
#include "gui/widgets/Panel.h"

#include <utility>
#include <vector>

class wxKeyEvent;
class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxFocusEvent;

namespace korr::gui::wx {

class ItemSelectorStrip : public Panel
{
public:
    // One cell of the strip. `secondText` is the cell's tooltip, `flag` whether
    // it is selected (checked), `data` the value that identifies it, `index`
    // its position in the strip (set by the strip when items are added).
    struct Item
    {
        String text;
        String secondText;
        Variant data;
        bool flag = false;
        int index = 0;

        Item() = default;
        explicit Item(const String& text, const Variant& data = Variant(),
                      const String& tooltip = String())
            : text(text), secondText(tooltip), data(data)
        {}
        Item(const Item&) = default;
        Item& operator=(const Item&) = default;
        // Takes over the value's payload and leaves the source's value empty;
        // the texts are copied.
        Item(Item&& other) noexcept
            : text(other.text), secondText(other.secondText), data(std::move(other.data)),
              flag(other.flag), index(other.index)
        {}
        Item& operator=(Item&& other) noexcept
        {
            text = other.text;
            secondText = other.secondText;
            data = std::move(other.data);
            flag = other.flag;
            index = other.index;
            return *this;
        }

        // The same fields under the names the strip's callers use.
        const String& tooltip() const { return secondText; }
        const Variant& value() const { return data; }
        bool selected() const { return flag; }
    };

    explicit ItemSelectorStrip(wxWindow* parent);
    ~ItemSelectorStrip() override;

    // Appends copies of the items, numbers every item from 0 and lays the
    // strip out again (cell width, height, best, minimum and maximum size).
    void addItems(const std::vector<Item>& items);
    void appendItems(const std::vector<Item>& items) { addItems(items); }
    const std::vector<Item>& items() const { return items_; }
    int itemCount() const { return static_cast<int>(items_.size()); }

    // Toggles the item: false for no item; in exclusive mode the item is
    // selected and true returned; otherwise its new state.
    bool toggle(int index);
    // Nothing for no item or an unchanged state. In exclusive mode switching
    // an item off does nothing and switching one on clears the others first.
    void setSelected(int index, bool on);
    bool isSelected(int index) const;
    // Every item becomes selected exactly when its value equals one of the
    // list (several may, whatever the mode); repaints and emits `changed`
    // once when any item changed, else neither.
    void selectValues(const std::vector<Variant>& values);
    void setCheckedValues(const std::vector<Variant>& values) { selectValues(values); }
    // Whether a selected item carries the value.
    bool isValueSelected(const Variant& value) const;
    bool isChecked(const Variant& value) const { return isValueSelected(value); }
    // The values of the selected items in display order.
    std::vector<Variant> selectedValues() const;

    // With no cursor yet the cursor becomes 0; else it moves by delta when
    // that stays on an item. False when it did not move.
    bool moveCursor(int delta);
    int cursor() const { return cursor_; }
    int focusIndex() const { return cursor_; }
    int hover() const { return hover_; }
    int hoverIndex() const { return hover_; }

    bool exclusive() const { return exclusive_; }
    void setExclusive(bool exclusive) { exclusive_ = exclusive; }
    bool dragging() const { return dragging_; }
    bool dragValue() const { return dragValue_; }

    // The layout of the last addItems.
    int padding() const { return padding_; }
    int charHeight() const { return charHeight_; }
    int lineWidth() const { return lineWidth_; }
    int cellWidth() const { return cellWidth_; }
    int stripHeight() const { return height_; }
    // The item whose cell holds x (client pixels), -1 for none.
    int itemAt(int x) const;

    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }

protected:
    void onPaint(wxPaintEvent& event) override;
    virtual void notifyChanged();

private:
    void layoutItems();
    bool isItem(int index) const { return index >= 0 && index < itemCount(); }
    void onKeyDown(wxKeyEvent& event);
    void onHover(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftDoubleClick(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onFocus(wxFocusEvent& event);
    void navigate(bool forward);

    std::vector<Item> items_;
    int cursor_ = -1;
    int hover_ = -1;
    int padding_ = 0;
    int charHeight_ = 0;
    int lineWidth_ = 1;
    int cellWidth_ = 0;
    int height_ = 0;
    bool exclusive_ = false;
    bool dragging_ = false;
    bool dragValue_ = false;

public:
    // Declared last, so that it goes before the items.
    Signal<> changed;
};

} // namespace korr::gui::wx

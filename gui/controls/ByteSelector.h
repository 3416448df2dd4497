#pragma once
// korr::gui::wx::ByteSelector: chooses byte positions of a value of at most
// eight bytes (a korr::BytePack). One row of square byte cells, numbered from
// the most significant byte on the left to byte 0 on the right, between the
// labels "MSB" and "LSB" (in the selector's own font, the GUI font unless
// set otherwise), and an "All Bytes" check box. Ticking the box
// selects every cell, also after the size grows; deselecting a cell by hand
// unticks it, while selecting every cell by hand leaves it as it is.
// `changed` is emitted whenever the grid's selection changes.
//
// The size is kept to 1..8 bytes: a pack has no bits beyond its eighth byte.
// Main thread only.
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/BytePack.h"
#include "core/models/model/StandardItemModel.h"
#include "gui/widgets/Panel.h"

namespace korr::gui::wx {

class CheckBox;
class Label;
class ModelGridAuto;

class ByteSelector : public Panel
{
public:
    static constexpr int kMinimumSize = 1;
    static constexpr int kMaximumSize = 8;

    explicit ByteSelector(wxWindow* parent);
    ~ByteSelector() override;

    // Shows `size` cells (kept to 1..8); nothing when unchanged. With "All
    // Bytes" ticked every cell is selected afterwards, otherwise the bytes
    // selected before that still exist.
    void setSize(int size);
    int size() const { return size_; }

    // The current size, and bit (size - c - 1) for each selected column c.
    BytePack selection() const;
    // Takes the pack's size, ticks "All Bytes" exactly when every byte of it
    // is set, then selects the cells of its bits.
    void setSelection(const BytePack& pack);

    ModelGridAuto* grid() const { return grid_; }
    CheckBox* allBytes() const { return allBytes_; }
    Label* msbLabel() const { return msbLabel_; }
    Label* lsbLabel() const { return lsbLabel_; }
    const StandardItemModel& model() const { return model_; }

private:
    // Selects the cells whose bits of `mask` are set, and no others.
    void selectMask(unsigned mask);
    void selectAll();
    void onAllBytesToggled();
    void onGridSelectionChanged();

    int size_ = 0;
    bool rebuilding_ = false;
    Label* msbLabel_ = nullptr;
    Label* lsbLabel_ = nullptr;
    ModelGridAuto* grid_ = nullptr;
    CheckBox* allBytes_ = nullptr;
    StandardItemModel model_;

public:
    // Declared last, so that it goes before the model.
    Signal<> changed;
};

} // namespace korr::gui::wx

#include "app/object_views/QuickKeysCopyFill.h"

#include "core/foundation/base/String.h"

namespace korr {

namespace {

constexpr int kDirections[4] = {16, 32, 64, 128};
const char* const kLabels[4] = {"Copy Fill Left", "Copy Fill Right", "Copy Fill Up",
                                "Copy Fill Down"};
constexpr int kKeys[4] = {WXK_LEFT, WXK_RIGHT, WXK_UP, WXK_DOWN};

} // namespace

QuickKeysCopyFill::QuickKeysCopyFill(wxWindow* parent, std::function<void(int)> fill)
    : QuickKeyDialog(parent, translate("Copy Fill")), fill_(std::move(fill))
{
    QuickKeyModel::Entries entries;
    for (int i = 0; i < 4; ++i) {
        auto entry = std::make_shared<QuickKeyAction>();
        entry->setLabel(translate(kLabels[i]));
        entry->setShortcut(wxACCEL_NORMAL, kKeys[i]);
        const int direction = kDirections[i];
        entry->triggered.connect([this, direction](bool, gui::wx::ActionEventArgs&) {
            if (fill_)
                fill_(direction);
        });
        entries.push_back(std::move(entry));
    }
    setEntries(std::move(entries));
    fitToContents();
    CentreOnParent();
}

QuickKeyAction* QuickKeysCopyFill::action(int direction) const
{
    for (int i = 0; i < 4; ++i)
        if (kDirections[i] == direction)
            return const_cast<QuickKeysCopyFill*>(this)->model().actionAt(i);
    return nullptr;
}

void QuickKeysCopyFill::choose(int direction)
{
    for (int i = 0; i < 4; ++i)
        if (kDirections[i] == direction)
            activateRow(model().index(i, 0));
}

} // namespace korr

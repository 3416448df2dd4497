#include "app/wizards/UserWizardUndo.h"

#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardUI.h"

#include "core/foundation/compression/Xz.h"
#include "core/foundation/streams/Stream.h"

namespace txcore {

using korr::String;

std::vector<std::uint8_t> compressSnapshot(const std::string& text)
{
    korr::TStdStringStream source(text);
    korr::TStdStringStream target;
    korr::XzCompressor(UserWizardUndoState::kPreset).compress(source, target);
    const std::string& packed = target.str();
    return std::vector<std::uint8_t>(packed.begin(), packed.end());
}

std::string decompressSnapshot(const std::vector<std::uint8_t>& data)
{
    korr::TConstMemRefStream source(data.data(), static_cast<std::uint32_t>(data.size()));
    korr::TStdStringStream target;
    korr::xzDecompress(source, target, UserWizardUndoState::kMaxText);
    return target.take();
}

std::shared_ptr<const UserWizardUndoState> UserWizardUndoState::capture(UserWizardUI& ui)
{
    auto state = std::make_shared<UserWizardUndoState>();
    state->snapshot = compressSnapshot(ui.wizard().fileText(&ui).toUtf8());
    state->pageId = ui.currentStepId();
    return state;
}

std::string UserWizardUndoState::text() const
{
    return decompressSnapshot(snapshot);
}

std::shared_ptr<UserWizard> UserWizardUndoState::read() const
{
    return UserWizard::loadText(String::fromUtf8(text()));
}

UserWizardUndoCommand::UserWizardUndoCommand(UserWizardUI& ui, UserWizardUndoStatePtr before,
                                             UserWizardUndoStatePtr after)
    : ui_(&ui), before_(std::move(before)), after_(std::move(after))
{}

void UserWizardUndoCommand::redo()
{
    if (UserWizardUI* ui = ui_.get())
        (void)ui->restoreState(after_);
}

void UserWizardUndoCommand::undo()
{
    if (UserWizardUI* ui = ui_.get())
        (void)ui->restoreState(before_);
}

bool UserWizardUndoCommand::merge(korr::Command& earlier)
{
    auto* other = dynamic_cast<UserWizardUndoCommand*>(&earlier);
    if (!other)
        return false;
    // The pair becomes one step from the older state to the newer one.
    before_ = other->before_;
    other->after_ = after_;
    return true;
}

String UserWizardUndoCommand::description() const
{
    return String(korr::translate("Layout Changed"));
}

} // namespace txcore

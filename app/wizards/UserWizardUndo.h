#pragma once
// The undo steps of the wizard editor.
//
// UserWizardUndoState: one snapshot of the wizard being edited: its file
// text with the live layout (root "wizard"), XZ-compressed (preset 3, CRC-64),
// and the script id of the step shown when it was taken. Immutable, shared.
//
// UserWizardUndoCommand ("Layout Changed"): the states before and after one
// change; undo and redo restore one of them into the editor. A later
// command absorbs an earlier one by taking its before state. A command whose
// editor is gone does nothing.
//
// Restoring decompresses and reads the snapshot into a wizard of its own
// first; only when that succeeded is the page cleared and rebuilt, so a
// damaged snapshot leaves the page and the current state as they were (the
// error is shown). Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/CommandHistory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace txcore {

class UserWizard;
class UserWizardUI;

struct UserWizardUndoState
{
    std::vector<std::uint8_t> snapshot;
    std::string pageId;

    static constexpr std::uint32_t kPreset = 3;
    // The most a snapshot may expand to.
    static constexpr std::uint64_t kMaxText = 64u << 20;

    // The editor's wizard as it is now (the UI's live layout).
    static std::shared_ptr<const UserWizardUndoState> capture(UserWizardUI& ui);
    // The wizard the snapshot holds, read into a new record; raises the
    // decompression's or the archive's exception for a damaged snapshot.
    std::shared_ptr<UserWizard> read() const;
    // The snapshot's text (UTF-8).
    std::string text() const;
};

using UserWizardUndoStatePtr = std::shared_ptr<const UserWizardUndoState>;

// XZ at the snapshot's preset, and back.
std::vector<std::uint8_t> compressSnapshot(const std::string& text);
std::string decompressSnapshot(const std::vector<std::uint8_t>& data);

class UserWizardUndoCommand : public korr::Command
{
public:
    UserWizardUndoCommand(UserWizardUI& ui, UserWizardUndoStatePtr before,
                          UserWizardUndoStatePtr after);

    void redo() override;
    void undo() override;
    bool merge(korr::Command& earlier) override;
    korr::String description() const override;

    const UserWizardUndoStatePtr& before() const { return before_; }
    const UserWizardUndoStatePtr& after() const { return after_; }

private:
    korr::GuardedPtr<UserWizardUI> ui_;
    UserWizardUndoStatePtr before_;
    UserWizardUndoStatePtr after_;
};

} // namespace txcore

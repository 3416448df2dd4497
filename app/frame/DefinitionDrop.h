#pragma once
// A dropped ECU definition file (".vdf", ".a2l" in any case, or a definition
// archive): HandleDropEcuDefinition answers at once whether the file is one
// and, when it is, posts the install prompt, which runs later on the main
// thread, outside the drop, while the frame still lives. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/runtime/threads/MessageDelegate.h"

namespace vellora {
struct EcuServices;
}

namespace txcore {

// Whether the path names an ECU definition file: its extension, else the
// archive test of the ECU services (null: the defaults).
bool isDroppedEcuDefinition(const korr::String& path, const vellora::EcuServices* services);

// True when the path is a definition (the frame's promptInstallEcuDefinition
// then runs from the main thread's queue); false, posting nothing, for any
// other file.
template <class Frame>
bool HandleDropEcuDefinition(Frame* frame, korr::String path)
{
    if (!frame || !isDroppedEcuDefinition(path, frame->ecuServices()))
        return false;
    korr::GuardedPtr<Frame> guarded(frame);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([guarded, path] {
        if (Frame* alive = guarded.get())
            alive->promptInstallEcuDefinition(path);
    }));
    return true;
}

} // namespace txcore

#include "core/foundation/ui/PropertyEditors.h"

namespace korr::ui {

EditorControlFactory* editorControls()
{
    return EditorControlFactoryHook::get();
}

} // namespace korr::ui

#include "core/foundation/ui/PropertyEditors.h"

namespace korr::ui {

namespace {

EditorControlFactory*& installed()
{
    static EditorControlFactory* factory = nullptr;
    return factory;
}

} // namespace

EditorControlFactory* editorControls()
{
    return installed();
}

EditorControlFactory* setEditorControlFactory(EditorControlFactory* factory)
{
    EditorControlFactory* previous = installed();
    installed() = factory;
    return previous;
}

} // namespace korr::ui

#include "core/foundation/ui/PropertyEditors.h"

namespace korr::ui {

namespace {

EditorControlFactory*& installedEditorFactory()
{
    static EditorControlFactory* factory = nullptr;
    return factory;
}

} // namespace

EditorControlFactory* editorControls()
{
    return installedEditorFactory();
}

EditorControlFactory* setEditorControlFactory(EditorControlFactory* factory)
{
    EditorControlFactory* previous = installedEditorFactory();
    installedEditorFactory() = factory;
    return previous;
}

} // namespace korr::ui

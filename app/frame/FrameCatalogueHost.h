#pragma once
// The view catalogue's host over the main frame: the frame's current work
// page and session, the labels and shortcuts of its own Cut, Copy, Paste and
// Delete commands, and the user objects' windows and dialogs that their
// libraries entered with the frame (cmd::manageUserObjects,
// cmd::createFunctionObject, cmd::createUserLogMap); while none is entered
// the catalogue shows its command disabled; and the editors of existing
// user objects (EditMetaObjectVisitor). Main thread only.
#include "app/views/CommandId.h"
#include "app/workspace/ViewCatalogueHost.h"

#include <functional>
#include <string_view>

namespace txcore {

class AppMainFrame;

// The frame's command behind a catalogue dialog.
CommandId catalogueDialogCommand(CatalogueDialog dialog);

// The frame's texts of the edit command; empty without a frame.
CatalogueCommandText frameCommandText(AppMainFrame* frame, CatalogueEditCommand command);

// A host asking `frame` at each call for the frame (null: none).
ViewCatalogueHost makeFrameCatalogueHost(std::function<AppMainFrame*()> frame);

} // namespace txcore

#pragma once
// A handle of one known help id: the entry of the help-id table
// (core/runtime/help/HelpId.h) that the id names, fixed when the handle is
// made. Reading the texts through it costs no lookup; they change only while
// help files are loaded at start-up. The handles of the registry
// (HelpIdRegistry.h) are made among the static initialisers, before any
// thread runs; after that a handle is read-only and may be read anywhere the
// table may.
#include "core/runtime/help/HelpId.h"

namespace korr {

class HelpIdHandle
{
public:
    // Defines the id in the table (empty texts, context -1) when it is new.
    explicit HelpIdHandle(const char* id) : data_(&defineHelpId(id)) {}

    const HelpIdData& operator*() const { return *data_; }
    const HelpIdData* operator->() const { return data_; }
    const HelpIdData* get() const { return data_; }
    const std::string& id() const { return data_->id; }

private:
    const HelpIdData* data_;
};

} // namespace korr

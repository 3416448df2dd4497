#pragma once
// Help ids: every window, command and scripting member with user help is named
// by a narrow id ("scripting/type/WizardListView/property/index"). A
// process-wide table maps each id to its texts. Code registers the ids it uses
// (usually at start-up) and keeps references to the entries; the application
// then loads the texts from the help resource XML into the same entries.
//
// Help resource format (UTF-8):
//   <resources translate="true">
//     <item id="File/open">
//       <title>Open<br/>file</title> <tip>...</tip> <status>...</status>
//       <help>markup kept as XML text</help> <context>12</context>
//     </item>
//   </resources>
//
// Main thread only: the table has no lock.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <cstddef>
#include <map>
#include <string>
#include <wx/event.h>

namespace korr {

namespace ui {
class Action;
}

struct HelpIdData
{
    std::string id;
    String title;  // also the label given to bound windows
    String tip;    // tooltip
    String status; // status-bar text
    String help;   // the long help: the XML text of the help element
    int context = -1;
};

// Ordered by id (byte order). Entries never move, so references stay valid.
using HelpIdTable = std::map<std::string, HelpIdData>;

KORR_DECLARE_EXCEPTION(HelpIdNotFoundException, Exception);

// The table, made on first use and destroyed at process exit.
HelpIdTable& helpIdTable();

// The entry of `id`, inserted empty (context -1) when there is none. The
// reference stays valid for the life of the process.
HelpIdData& defineHelpId(const char* id);

// The entry of `id`; HelpIdNotFoundException "Help ID not found: %0" when
// there is none.
HelpIdData& findHelpId(const std::string& id);

// Reads a help resource into the table. An item whose id has no entry yet is
// inserted; otherwise each non-empty text replaces the entry's, and a context
// of 0 or more replaces its context, so a later resource refines an earlier
// one. Raises korr::Exception for text that is not XML, a document whose root
// is not "resources" and an item without id, and korr::BadStringConversion
// for a "translate" attribute that is no Boolean; the items stored before the
// error stay. Texts and ids are decoded twice: their mark-up is written
// escaped twice ("&amp;amp;" reads as "&", "&amp;tab;" as a tab).
void loadHelpXml(const void* bytes, std::size_t length);

// Emitted after loadHelpXml stored at least one item (also when it stopped at
// an error after that), so that windows bound to entries apply the new texts.
// Made on first use and destroyed at process exit.
Signal<>& helpTextsChanged();

// Gives the action the entry's tooltip, its status text (as the action's help
// text) and its id (wide and narrow); each setter marks the action changed
// only when the value differs. The label is the caller's, from the title.
void applyHelpToAction(const HelpIdData& entry, ui::Action& action);
// applyHelpToAction with findHelpId(id).
void applyHelpId(const std::string& id, ui::Action& action);

// Asks a window for its help id: windows bound to an entry write its id into
// the answer.
class GetHelpIdEvent : public wxEvent
{
public:
    GetHelpIdEvent();

    wxEvent* Clone() const override { return new GetHelpIdEvent(*this); }

    const std::string& answer() const { return answer_; }
    void setAnswer(std::string id) { answer_ = std::move(id); }

private:
    std::string answer_;
};

wxDECLARE_EVENT(KORR_EVT_GET_HELP_ID, GetHelpIdEvent);

} // namespace korr

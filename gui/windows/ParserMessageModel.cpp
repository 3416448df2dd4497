#include "gui/windows/ParserMessageModel.h"

#include "core/foundation/parsers/ParseError.h"

#include <wx/filename.h>

namespace korr::gui::wx {

String parserMessageIcon(int code)
{
    return code < 4000 ? String("error.png") : String("warning.png");
}

String parserMessageDescription(const ParserMessage& message)
{
    return String("%0: %1").arg(parsers::messageCodeName(message.code)).arg(message.message);
}

ParserMessageModelTraits::ParserMessageModelTraits()
{
    Field& description = addField(translate("Description"));
    description.displayTextFunction = parserMessageDescription;
    description.showsIcon = true;
    description.dataFunctions[ImageRole] = [](const ParserMessage& m) {
        return Variant(parserMessageIcon(m.code));
    };
    description.dataFunctions[SelectedImageRole] = description.dataFunctions[ImageRole];
    addField(translate("File")).displayTextFunction = [](const ParserMessage& m) {
        return String(wxFileName(m.file).GetFullName());
    };
    addField(translate("Line")).displayTextFunction = [](const ParserMessage& m) {
        return String(wxString::Format("%d", m.line));
    };
}

} // namespace korr::gui::wx

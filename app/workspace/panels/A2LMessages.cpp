/*
 * Turns the reports of an A2L reader into rows of a list model and defines how the three columns
 * present them. A2LMessageReporter copies a report into a record and appends it; the traits
 * compute a column's text and picture from that record.
 */
#include "app/workspace/panels/A2LMessages.h"

#include "core/foundation/paths/Paths.h"
#include "ecu/a2l/CodeName.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"

#include <string>
#include <wx/app.h>

namespace txcore {

korr::String a2lCodeText(int code)
{
    return korr::String(A2L::codeName(code));
}

korr::String a2lMessageDescription(const A2LMessage& message)
{
    return korr::String("%0: %1").arg(a2lCodeText(message.code)).arg(message.text);
}

korr::String a2lMessageIcon(int code)
{
    return code < 4000 ? korr::String("error.png") : korr::String("warning.png");
}

// The order of the addField calls fixes the column numbers, which must agree with
// descriptionColumn, fileColumn and lineColumn.
A2LMessageModelTraits::A2LMessageModelTraits()
{
    Field& description = addField(korr::translate("Description"));
    description.displayTextFunction = a2lMessageDescription;
    description.showsIcon = true;
    // The picture as the grid draws icons (at the display's scale).
    description.dataFunctions[korr::ImageRole] = [](const A2LMessage& m) {
        return korr::Variant(static_cast<const korr::ui::Icon&>(
            korr::gui::wx::loadIcon(a2lMessageIcon(m.code).toStdString())));
    };
    // Copies the function stored just above, so it has to follow that assignment; a selected row
    // then shows the same picture.
    description.dataFunctions[korr::SelectedImageRole] = description.dataFunctions[korr::ImageRole];
    addField(korr::translate("File")).displayTextFunction = [](const A2LMessage& m) {
        return korr::fileName(m.file);
    };
    addField(korr::translate("Line")).displayTextFunction = [](const A2LMessage& m) {
        return korr::String(std::to_string(m.line));
    };
}

void A2LMessageReporter::report(const A2L::Report& report)
{
    A2LMessage message;
    message.code = report.code;
    message.file = korr::String::fromUtf8(report.file);
    message.line = report.line;
    message.column = report.column;
    message.text = korr::String::fromUtf8(report.text);
    model_.append(message);
}

} // namespace txcore

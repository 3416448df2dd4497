#pragma once
// The messages of a description-file parse as a list model: the record
// (code, UTF-8 text, file path, 1-based line and column) and the columns
// "Description" ("<code name>: <text>", with the error image for codes below
// 4000 and the warning image from 4000 on), "File" (the file name part of
// the path) and "Line" (decimal). Main thread only, as every model.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

namespace korr::gui::wx {

struct ParserMessage
{
    int code = 0;
    String message;
    String file;
    int line = 0;
    int column = 0;

    bool isError() const { return code < 4000; }
};

// "error.png" below 4000, "warning.png" from 4000 on.
String parserMessageIcon(int code);
// "%0: %1" with the code's name and the text.
String parserMessageDescription(const ParserMessage& message);

struct ParserMessageModelTraits : FieldTraits<ParserMessage>
{
    ParserMessageModelTraits();
};

using ParserMessageModel = DequeModel<ParserMessage, ParserMessageModelTraits>;

} // namespace korr::gui::wx

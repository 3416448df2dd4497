#pragma once
// The messages of an A2L load as a list model: the record is the loader's
// (A2LMessage: code, UTF-8 file path, 1-based line and column, text) and the
// columns "Description" ("%0: %1" with the code's text and the message's,
// the picture "error.png" below code 4000, "warning.png" from 4000 on, as its
// image), "File"
// (the file's name without its folders) and "Line" (decimal). Rows keep the
// order the messages arrived in. A2LMessageReporter appends what an A2L
// reader reports to a model. Main thread only, as every model.
#include "app/installation/LocalEcuLoadPolicy.h"
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/a2l/Reporter.h"

namespace txcore {

using A2LMessage = A2lLoadMessage;

// The text of a code ("Expected tag" for 3005), "Error" for a code that is
// not listed.
korr::String a2lCodeText(int code);
// "%0: %1" with the code's text and the message's.
korr::String a2lMessageDescription(const A2LMessage& message);
// "error.png" below 4000, "warning.png" from 4000 on.
korr::String a2lMessageIcon(int code);

struct A2LMessageModelTraits : korr::FieldTraits<A2LMessage>
{
    static constexpr int descriptionColumn = 0;
    static constexpr int fileColumn = 1;
    static constexpr int lineColumn = 2;

    A2LMessageModelTraits();
};

using A2LMessageModel = korr::DequeModel<A2LMessage, A2LMessageModelTraits>;

// Appends each report to the model (not owned; it outlives the reporter),
// announcing the new row and then a reset.
class A2LMessageReporter : public A2L::Reporter
{
public:
    explicit A2LMessageReporter(A2LMessageModel& model) : model_(model) {}

    void report(const A2L::Report& report) override;

private:
    A2LMessageModel& model_;
};

} // namespace txcore

// The numbers of the dialog answers: scripts, stored answers and the GUI
// library's dialogs see them, so they never change; an id without a name
// survives the round trip.
#include "core/foundation/ui/DialogAnswer.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

using korr::DialogAnswer;

TEST(DialogAnswer, KeepsTheStandardButtonIdsAndTheirNames)
{
    struct Case
    {
        DialogAnswer answer;
        // Written out as a literal, so renumbering an enumerator fails the test instead of moving
        // the expectation with it.
        int id;
        const char* name;
    };
    const Case cases[] = {
        {DialogAnswer::Open, 5000, "Open"},       {DialogAnswer::Close, 5001, "Close"},
        {DialogAnswer::Help, 5009, "Help"},       {DialogAnswer::Copy, 5032, "Copy"},
        {DialogAnswer::Find, 5035, "Find"},       {DialogAnswer::Delete, 5038, "Delete"},
        {DialogAnswer::Replace, 5039, "Replace"}, {DialogAnswer::Ok, 5100, "Ok"},
        {DialogAnswer::Cancel, 5101, "Cancel"},   {DialogAnswer::Apply, 5102, "Apply"},
        {DialogAnswer::Yes, 5103, "Yes"},         {DialogAnswer::No, 5104, "No"},
        {DialogAnswer::Forward, 5106, "Forward"}, {DialogAnswer::Backward, 5107, "Backward"},
        {DialogAnswer::More, 5109, "More"},       {DialogAnswer::Setup, 5110, "Setup"},
        {DialogAnswer::Reset, 5111, "Reset"},     {DialogAnswer::Abort, 5115, "Abort"},
        {DialogAnswer::Retry, 5116, "Retry"},     {DialogAnswer::Ignore, 5117, "Ignore"},
        {DialogAnswer::Refresh, 5123, "Refresh"}, {DialogAnswer::Index, 5125, "Index"},
        {DialogAnswer::Last, 5148, "Last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(korr::dialogAnswerId(c.answer), c.id);
        EXPECT_EQ(korr::dialogAnswerFromId(c.id), c.answer);
        // Compares the characters; EXPECT_EQ on two const char* values would compare addresses.
        EXPECT_STREQ(korr::dialogAnswerName(c.answer), c.name);
        std::ostringstream text;
        text << c.answer;
        // A named answer prints its name, then its id: DialogAnswer::Open gives "Open (5000)".
        EXPECT_EQ(text.str(), std::string(c.name) + " (" + std::to_string(c.id) + ")");
    }
}

TEST(DialogAnswer, AnIdWithoutANameStaysThatId)
{
    // 5999 is not an id in the table above; the conversion has to carry it through unchanged,
    // without throwing or falling back to a known answer.
    const DialogAnswer other = korr::dialogAnswerFromId(5999);
    EXPECT_EQ(korr::dialogAnswerId(other), 5999);
    // A missing name is null, not an empty string, so a caller must test it before using it as
    // text.
    EXPECT_EQ(korr::dialogAnswerName(other), nullptr);
    EXPECT_NE(other, DialogAnswer::Ok);
    EXPECT_NE(other, DialogAnswer::Cancel);
    std::ostringstream text;
    text << other;
    // Without a name the number stands alone, with no parentheses.
    EXPECT_EQ(text.str(), "5999");
}

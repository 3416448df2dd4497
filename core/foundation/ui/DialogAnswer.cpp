#include "core/foundation/ui/DialogAnswer.h"

#include <ostream>
#include <utility>

namespace korr {

namespace {

constexpr std::pair<DialogAnswer, const char*> kNames[] = {
    {DialogAnswer::Open, "Open"},       {DialogAnswer::Close, "Close"},
    {DialogAnswer::Help, "Help"},       {DialogAnswer::Copy, "Copy"},
    {DialogAnswer::Find, "Find"},       {DialogAnswer::Delete, "Delete"},
    {DialogAnswer::Replace, "Replace"}, {DialogAnswer::Ok, "Ok"},
    {DialogAnswer::Cancel, "Cancel"},   {DialogAnswer::Apply, "Apply"},
    {DialogAnswer::Yes, "Yes"},         {DialogAnswer::No, "No"},
    {DialogAnswer::Forward, "Forward"}, {DialogAnswer::Backward, "Backward"},
    {DialogAnswer::More, "More"},       {DialogAnswer::Setup, "Setup"},
    {DialogAnswer::Reset, "Reset"},     {DialogAnswer::Abort, "Abort"},
    {DialogAnswer::Retry, "Retry"},     {DialogAnswer::Ignore, "Ignore"},
    {DialogAnswer::Refresh, "Refresh"}, {DialogAnswer::Index, "Index"},
    {DialogAnswer::Last, "Last"},
};

} // namespace

const char* dialogAnswerName(DialogAnswer answer)
{
    for (const auto& [value, name] : kNames)
        if (value == answer)
            return name;
    return nullptr;
}

std::ostream& operator<<(std::ostream& out, DialogAnswer answer)
{
    if (const char* name = dialogAnswerName(answer))
        return out << name << " (" << dialogAnswerId(answer) << ")";
    return out << dialogAnswerId(answer);
}

} // namespace korr

#pragma once
// The running program's build date: the date and time of the commit the
// program was built from, "YYYY-MM-DD HH:MM" in UTC (SOURCE_DATE_EPOCH's
// when the build was given one); empty when the build knew neither.
namespace korr {

const char* programBuildDateTime();

} // namespace korr

#include "app/frame/DocumentTabRules.h"

#include <string>

namespace txcore {

using korr::String;

namespace {

// 1 to 9 for the first nine tabs, 0 for the tenth; -1 for the others.
int tabNumber(int index)
{
    if (index < 0 || index >= kNumberedTabs)
        return -1;
    return (index + 1) % kNumberedTabs;
}

} // namespace

String numberedTabLabel(int index, const String& title)
{
    const int number = tabNumber(index);
    if (number < 0)
        return title;
    return String(std::to_string(number) + ": ") + title;
}

String numberedTabToolTip(int index, const String& toolTip, const String& title)
{
    String text = toolTip.empty() ? title : toolTip;
    const int number = tabNumber(index);
    if (number < 0)
        return text;
    return text + String(korr::translate(String(" (Ctrl-%0)"))).arg(number);
}

int nextGroupPosition(int current, int userGroups)
{
    const int next = current + 1;
    return next < userGroups + 1 ? next : 0;
}

int previousGroupPosition(int current, int userGroups)
{
    if (current < 0)
        return 0;
    const int previous = current - 1;
    return previous < 0 ? userGroups : previous;
}

} // namespace txcore

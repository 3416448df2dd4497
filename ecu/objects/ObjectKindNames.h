#pragma once
// The program's table of object kind names: the display name of each class
// of definition object ("Map", "Channel", "Log Map Target", ...), registered
// as the class's type name (VdfItem::typeName, MetaObject text kind
// TypeName). A class left out keeps its own type name. Start-up registers
// the table once, before any definition is read.

namespace vellora {

void registerObjectKindNames();

} // namespace vellora

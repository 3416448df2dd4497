/*
 * Holds the TXv4 type library as constant tables and answers lookups over them. Parameter rows are
 * gathered into member rows, member rows into one description per interface, and those, with an
 * enumeration and a class, into the library row that typeLibrary returns. findInterface and
 * findDescription scan these descriptions by id or by name, and slotOf turns a member row's
 * position in its table into a vtable slot, so the order of rows is part of the binary interface.
 * The tables never change, so the pointers and references handed out stay valid for the whole
 * program.
 */
#include "app/automation/TypeCatalogue.h"

#include <cstring>

namespace korr::automation {
namespace {

// Rows of the interfaces, one per vtable slot after the base slots.

// ITXv4Application
constexpr ParamRow kApplication0[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
// A property put takes one In value of the type its get returns and has no result row. The array
// number is the row index in kApplicationMembers, not the dispatch id: kApplication2 and
// kApplication3 belong to rows 2 and 3, which are the get and put of id 2.
constexpr ParamRow kApplication1[] = {{"", ParamType::Long, nullptr, 0, In}};
constexpr ParamRow kApplication2[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication3[] = {{"", ParamType::Long, nullptr, 0, In}};
constexpr ParamRow kApplication4[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
// The fourth column matches the pointer depth such a parameter has in a COM signature: 0 for a
// value passed in, 1 for a scalar result or an interface passed in, and 2 for an interface handed
// back.
constexpr ParamRow kApplication5[] = {
    {"options", ParamType::Interface, "ITXv4FileOptions", 2, Out | Retval}};
constexpr ParamRow kApplication6[] = {
    {"script", ParamType::Interface, "ITXv4Script", 2, Out | Retval}};
constexpr ParamRow kApplication7[] = {
    {"retval", ParamType::Interface, "ITXv4Ports", 2, Out | Retval}};
// Session, Tabs, Ecu, LogPlayback and Telemetry are typed as plain Dispatch with no interface
// name, so a client reading the type library learns nothing about their members. PCLogging, which
// stands between them, names its interface.
constexpr ParamRow kApplication8[] = {{"retval", ParamType::Dispatch, nullptr, 2, Out | Retval}};
constexpr ParamRow kApplication9[] = {{"retval", ParamType::Dispatch, nullptr, 2, Out | Retval}};
constexpr ParamRow kApplication10[] = {{"retval", ParamType::Dispatch, nullptr, 2, Out | Retval}};
constexpr ParamRow kApplication11[] = {
    {"retval", ParamType::Interface, "ITXv4PCLogging", 2, Out | Retval}};
constexpr ParamRow kApplication12[] = {{"retval", ParamType::Dispatch, nullptr, 2, Out | Retval}};
constexpr ParamRow kApplication13[] = {{"retval", ParamType::Dispatch, nullptr, 2, Out | Retval}};
// The options are an interface pointer without the Optional flag, so the argument has to be there
// in the call, though the help text of OpenCalibration allows a NULL one. Many members further
// down take a Variant with Optional set instead, which may be left out.
constexpr ParamRow kApplication14[] = {
    {"path", ParamType::Bstr, nullptr, 0, In},
    {"options", ParamType::Interface, "ITXv4FileOptions", 1, In}};
constexpr ParamRow kApplication15[] = {
    {"options", ParamType::Interface, "ITXv4FileOptions", 1, In}};
constexpr ParamRow kApplication16[] = {
    {"path", ParamType::Bstr, nullptr, 0, In},
    {"options", ParamType::Interface, "ITXv4FileOptions", 1, In}};
constexpr ParamRow kApplication17[] = {
    {"options", ParamType::Interface, "ITXv4FileOptions", 1, In}};
constexpr ParamRow kApplication18[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication19[] = {{"", ParamType::Bstr, nullptr, 0, In}};
constexpr ParamRow kApplication20[] = {{"path", ParamType::Bstr, nullptr, 0, In}};
// Numbers 21 and 22 are skipped because rows 21 and 22, ConnectEcu and DisconnectEcu, take no
// parameters and pass an empty list. The gap keeps array number and row index equal. The connected
// state is a Long, as are the other yes-or-no properties of this interface.
constexpr ParamRow kApplication23[] = {{"ret", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication24[] = {{"ret", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication25[] = {{"ret", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication26[] = {{"", ParamType::UInt, nullptr, 0, In}};
constexpr ParamRow kApplication27[] = {
    {"options", ParamType::Interface, "ITXv4OptionsMap", 2, Out | Retval}};
// From here on options is a Variant, so the signature does not limit it to one kind of object or
// value. Optional lets a caller leave it out, which works only because no required input follows
// it; an input added later has to keep to that order.
constexpr ParamRow kApplication28[] = {{"action_id", ParamType::Bstr, nullptr, 0, In},
                                       {"options", ParamType::Variant, nullptr, 0, In | Optional}};
// The result row comes last, after the optional input. A caller through IDispatch does not pass
// it: the Retval flag makes it the call's return value, so this method can be called with no
// arguments at all.
constexpr ParamRow kApplication29[] = {{"options", ParamType::Variant, nullptr, 0, In | Optional},
                                       {"result", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication30[] = {{"options", ParamType::Variant, nullptr, 0, In | Optional},
                                       {"result", ParamType::Bstr, nullptr, 1, Out | Retval}};
// The result is a Variant where the two methods before it return Bstr, so a caller has to look at
// its type before using it.
constexpr ParamRow kApplication31[] = {{"options", ParamType::Variant, nullptr, 0, In | Optional},
                                       {"result", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication32[] = {{"options", ParamType::Variant, nullptr, 0, In},
                                       {"result", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication33[] = {{"options", ParamType::Variant, nullptr, 0, In}};
// Both inputs are required Variants and are told apart by position alone. Swapping the two rows
// would exchange their meaning without any type check noticing.
constexpr ParamRow kApplication34[] = {{"options", ParamType::Variant, nullptr, 0, In},
                                       {"props", ParamType::Variant, nullptr, 0, In}};
constexpr ParamRow kApplication35[] = {{"options", ParamType::Variant, nullptr, 0, In},
                                       {"result", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication36[] = {{"options", ParamType::Variant, nullptr, 0, In},
                                       {"name", ParamType::Bstr, nullptr, 0, In},
                                       {"value", ParamType::Variant, nullptr, 0, In}};
// The name sits in the same place as in SetProperty, so the get and set calls share their first
// two arguments. kOptionsMap0 describes another GetProperty, which starts with the name; the two
// belong to different interfaces.
constexpr ParamRow kApplication37[] = {{"options", ParamType::Variant, nullptr, 0, In},
                                       {"name", ParamType::Bstr, nullptr, 0, In},
                                       {"result", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication38[] = {{"path", ParamType::Bstr, nullptr, 0, In},
                                       {"options", ParamType::Variant, nullptr, 0, In | Optional}};
constexpr ParamRow kApplication39[] = {{"path", ParamType::Bstr, nullptr, 0, In},
                                       {"options", ParamType::Variant, nullptr, 0, In | Optional}};
// One Variant can hold a number or a text, which lets the same parameter take an index, a script
// ID or a title. It is not optional: asking for the current tab takes an explicit null value, not
// a missing argument.
constexpr ParamRow kApplication40[] = {{"tab", ParamType::Variant, nullptr, 0, In}};
constexpr ParamRow kApplication41[] = {{"tab", ParamType::Variant, nullptr, 0, In}};
constexpr ParamRow kApplication42[] = {{"options", ParamType::Variant, nullptr, 0, In}};
constexpr ParamRow kApplication43[] = {{"options", ParamType::Variant, nullptr, 0, In}};
constexpr ParamRow kApplication44[] = {{"ret", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kApplication45[] = {{"options", ParamType::Variant, nullptr, 0, In}};
constexpr ParamRow kApplication46[] = {{"options", ParamType::Variant, nullptr, 0, In}};
constexpr ParamRow kApplication47[] = {{"options", ParamType::Variant, nullptr, 0, In | Optional}};
constexpr ParamRow kApplication48[] = {{"path", ParamType::Bstr, nullptr, 0, In},
                                       {"options", ParamType::Variant, nullptr, 0, In | Optional}};
// The identity travels as JSON text in a Bstr, so the type library sees only a string and cannot
// describe its contents.
constexpr ParamRow kApplication49[] = {{"identity", ParamType::Bstr, nullptr, 0, In},
                                       {"options", ParamType::Variant, nullptr, 0, In | Optional}};
// Two required texts pick the object by type and name. The result is an ITXv4EcuObject whatever
// the type, so the members in kEcuObjectMembers have to serve channels, options, maps and tables
// alike.
constexpr ParamRow kApplication50[] = {
    {"type", ParamType::Bstr, nullptr, 0, In},
    {"name", ParamType::Bstr, nullptr, 0, In},
    {"options", ParamType::Variant, nullptr, 0, In | Optional},
    {"ret", ParamType::Interface, "ITXv4EcuObject", 2, Out | Retval}};
// Row order is the vtable order and must not change, since a client bound to the vtable calls by
// position. Four properties, ids 1, 2, 17 and 23, fill two rows each, so ids fall behind
// positions: GetObject has index 50 but id 47, and slotOf gives it kBaseSlots + 50. A new member
// belongs at the end with a fresh id, because a row added in the middle would shift each slot
// after it.
constexpr MemberRow kApplicationMembers[] = {
    {1, MemberKind::PropertyGet, "Visible", kApplication0,
     "Displays/hides the Application UI.  The UI will be hidden initially when creating an "
     "instance of TXv4."},
    {1, MemberKind::PropertyPut, "Visible", kApplication1, ""},
    {2, MemberKind::PropertyGet, "FullScreen", kApplication2,
     "Makes the window fullscreen (or not)"},
    {2, MemberKind::PropertyPut, "FullScreen", kApplication3, ""},
    {3, MemberKind::PropertyGet, "LastErrorString", kApplication4,
     "String describing the last error that occurred."},
    {4, MemberKind::Method, "CreateFileOptions", kApplication5,
     "Creates an object with the ITXv4FileOptions interface.  This is an optional argument to "
     "various methods that may operate on files."},
    {5, MemberKind::Method, "CreateScript", kApplication6,
     "Creates an object with the ITXv4Script interface which can be used to compile and execute "
     "scripts within TXv4."},
    {6, MemberKind::Method, "CreatePortList", kApplication7,
     "Gets an interface for accessing/configuring the various ECU comms ports."},
    {7, MemberKind::PropertyGet, "Session", kApplication8,
     "Gets the session object. This is currently not implemented."},
    {8, MemberKind::PropertyGet, "Tabs", kApplication9,
     "Gets the tabs manager. This is currently not implemented."},
    {9, MemberKind::PropertyGet, "Ecu", kApplication10,
     "Gets the ECU / calibration object. This is currently not implemented."},
    {10, MemberKind::PropertyGet, "PCLogging", kApplication11,
     "Gets an interface to PC logging features."},
    {11, MemberKind::PropertyGet, "LogPlayback", kApplication12,
     "Gets an interface to Log playback features.  Not implemented yet."},
    {12, MemberKind::PropertyGet, "Telemetry", kApplication13,
     "Gets an interface for accessing/configuring CAN / Serial telemetry.  Not implemented yet."},
    {13, MemberKind::Method, "OpenCalibration", kApplication14,
     "Opens the calibration file specified by 'path'.  'options' is for future expansion, leave "
     "NULL/empty."},
    {14, MemberKind::Method, "SaveCalibration", kApplication15,
     "Saves the current calibration.  If the calibration does not have a file name, the user will "
     "be prompted for one if the supplied options has SaveModifiedPrompt==TRUE."},
    {15, MemberKind::Method, "SaveCalibrationAs", kApplication16,
     "Saves the current calibration at the given path."},
    {16, MemberKind::Method, "CloseCalibration", kApplication17,
     "Closes the currently open calibration."},
    {17, MemberKind::PropertyGet, "CalibrationNotes", kApplication18,
     "Gets/Sets calibration notes."},
    {17, MemberKind::PropertyPut, "CalibrationNotes", kApplication19, ""},
    {18, MemberKind::Method, "InstallEcu", kApplication20,
     "Installs ECU definition file from the given path."},
    {19, MemberKind::Method, "ConnectEcu", {}, "Connect to the ECU."},
    {20, MemberKind::Method, "DisconnectEcu", {}, "Disconnect from the ECU."},
    {21, MemberKind::PropertyGet, "IsEcuConnected", kApplication23, "Is the ECU connected?"},
    {22, MemberKind::PropertyGet, "TabCountTotal", kApplication24, "Have the tabs been loaded?"},
    {23, MemberKind::PropertyGet, "CurrentBaudRate", kApplication25,
     "Get/Set Current ECU baudrate (if applicable)"},
    {23, MemberKind::PropertyPut, "CurrentBaudRate", kApplication26, ""},
    {24, MemberKind::Method, "CreateOptionsMap", kApplication27,
     "Creates an object with the ITXv4OptionsMap interface.  This is an optional argument to "
     "various methods that accept options."},
    {25, MemberKind::Method, "InvokeAction", kApplication28,
     "Invokes the application action specified by 'action_id'."},
    {26, MemberKind::Method, "GenerateHelpInfo", kApplication29,
     "Generate Help Information as XML"},
    {27, MemberKind::Method, "EnumerateWindows", kApplication30,
     "Enumerate Windows in the application"},
    {28, MemberKind::Method, "TakeScreenShot", kApplication31,
     "Take a screenshot of a window or the whole application"},
    {29, MemberKind::Method, "CloseWindow", kApplication32, "Close a window (if possible)"},
    {30, MemberKind::Method, "FocusWindow", kApplication33, "Focus a window"},
    {31, MemberKind::Method, "SetProperties", kApplication34, "Set view properties"},
    {32, MemberKind::Method, "GetProperties", kApplication35, "Get view properties"},
    {33, MemberKind::Method, "SetProperty", kApplication36, "Set a view property"},
    {34, MemberKind::Method, "GetProperty", kApplication37, "Get a view property"},
    {35, MemberKind::Method, "LoadLayout", kApplication38, "Load a layout file"},
    {36, MemberKind::Method, "SaveLayout", kApplication39, "Save a layout file"},
    {37, MemberKind::Method, "ShowTab", kApplication40,
     "Select / show the given tab.  tab can be a zero-based index, the tab script ID or tab title. "
     " script ID is checked first followed by tab title. If null, the current tab is selected."},
    {38, MemberKind::Method, "CloseTab", kApplication41,
     "Close the given tab.  tab can be a zero-based index, the tab script ID or tab title.  script "
     "ID is checked first followed by tab title. If null, the current tab is selected."},
    {39, MemberKind::Method, "SimulateEcu", kApplication42, "Simulate an ECU"},
    {40, MemberKind::Method, "SetSimulationProperty", kApplication43,
     "Set a simulator property or Channel value."},
    {41, MemberKind::PropertyGet, "HasActiveTransactions", kApplication44,
     "Are there any active transactions?"},
    {42, MemberKind::Method, "Click", kApplication45, "Simulate a mouse click."},
    {43, MemberKind::Method, "Keyboard", kApplication46, "Simulate a keyboard event."},
    {44, MemberKind::Method, "ClearEcuStatus", kApplication47, "Clear ECU status messages."},
    {45, MemberKind::Method, "AppendEcuStatus", kApplication48, "Clear ECU status messages."},
    {46, MemberKind::Method, "NewCalibration", kApplication49,
     "Create a new calibration file using the given identity json string."},
    {47, MemberKind::Method, "GetObject", kApplication50,
     "Get an object of the specified type (e.g. Channel, Option, Map, Table)."},
};

// ITXv4FileOptions
constexpr ParamRow kFileOptions0[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
// Get and put rows alternate: property id n has its get at index 2 * (n - 1) and its put one after
// it. SaveModifiedPrompt, id 4, therefore uses kFileOptions6 and kFileOptions7.
constexpr ParamRow kFileOptions1[] = {{"", ParamType::Long, nullptr, 0, In}};
constexpr ParamRow kFileOptions2[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kFileOptions3[] = {{"", ParamType::Long, nullptr, 0, In}};
constexpr ParamRow kFileOptions4[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kFileOptions5[] = {{"", ParamType::Long, nullptr, 0, In}};
constexpr ParamRow kFileOptions6[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kFileOptions7[] = {{"", ParamType::Long, nullptr, 0, In}};
constexpr ParamRow kFileOptions8[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kFileOptions9[] = {{"", ParamType::Long, nullptr, 0, In}};
// The defaults in the help texts are documentation; nothing in this table sets them, so they have
// to be kept in step with the object that implements the interface. The texts also couple
// settings: SaveModifiedPrompt counts only while SaveModifiedDiscard is off, and that one defaults
// to TRUE, so a client that wants the prompt has to change both.
constexpr MemberRow kFileOptionsMembers[] = {
    {1, MemberKind::PropertyGet, "OverwriteAllow", kFileOptions0,
     "If FALSE, the attempting to overwrite existing files will silently fail.  The operation in "
     "question should return a failure code.  Default: FALSE."},
    {1, MemberKind::PropertyPut, "OverwriteAllow", kFileOptions1, ""},
    {2, MemberKind::PropertyGet, "OverwriteSilent", kFileOptions2,
     "If TRUE, files will be silently overwritten.  Otherwise a dialog box will be displayed.  Has "
     "no effect if (OverwriteAllow == FALSE).  Default: TRUE."},
    {2, MemberKind::PropertyPut, "OverwriteSilent", kFileOptions3, ""},
    {3, MemberKind::PropertyGet, "SaveModifiedDiscard", kFileOptions4,
     "If TRUE, closing of modified files/projects will be sliently discared.  Default: TRUE."},
    {3, MemberKind::PropertyPut, "SaveModifiedDiscard", kFileOptions5, ""},
    {4, MemberKind::PropertyGet, "SaveModifiedPrompt", kFileOptions6,
     "If TRUE, closing of modified files/projects will be prompted for saving with a dialog box.  "
     "Has no effect if (SaveModifiedDiscard == TRUE).  Default: FALSE."},
    {4, MemberKind::PropertyPut, "SaveModifiedPrompt", kFileOptions7, ""},
    {5, MemberKind::PropertyGet, "UpdateRecentFiles", kFileOptions8,
     "If TRUE, places opened/saved files on recent file lists.  Defaults to FALSE."},
    {5, MemberKind::PropertyPut, "UpdateRecentFiles", kFileOptions9, ""},
};

// ITXv4Script
constexpr ParamRow kScript0[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kScript1[] = {{"retval", ParamType::UInt, nullptr, 1, Out | Retval}};
// ok is a separate Long result next to the call's own status, so the signature leaves room to
// report a script that does not compile without failing the call.
constexpr ParamRow kScript2[] = {{"script", ParamType::Bstr, nullptr, 0, In},
                                 {"ok", ParamType::Long, nullptr, 1, Out | Retval}};
// Execute has no input: it runs what the script object already holds from Compile or CompileFile.
// The value comes back as a Variant, which leaves its type open.
constexpr ParamRow kScript3[] = {{"ret", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kScript4[] = {
    {"name", ParamType::Bstr, nullptr, 0, In},
    {"func", ParamType::Interface, "ITXv4ScriptFunction", 2, Out | Retval}};
// Same shape as Compile, but the text is the path of a script file and not the script itself.
// Mixing up the two passes any type check, since both take one Bstr.
constexpr ParamRow kScript5[] = {{"script_file", ParamType::Bstr, nullptr, 0, In},
                                 {"ok", ParamType::Long, nullptr, 1, Out | Retval}};
// No property here has a put, so the id is the index plus one: Compile is id 3 at index 2. The
// help texts give the order of calls, Compile or CompileFile, then Execute, then GetFunction; the
// table only describes the members and does not enforce it.
constexpr MemberRow kScriptMembers[] = {
    {1, MemberKind::PropertyGet, "LastError", kScript0, "Returns the last error."},
    {2, MemberKind::PropertyGet, "LastErrorCode", kScript1, "Returns the last error code."},
    {3, MemberKind::Method, "Compile", kScript2, "Compile the given script."},
    {4, MemberKind::Method, "Execute", kScript3,
     "Execute the script.  The script must be compiled first."},
    {5, MemberKind::Method, "GetFunction", kScript4,
     "Gets a function in the script.  The script must be compiled + exectuted first."},
    {6, MemberKind::Method, "CompileFile", kScript5, "Compile the given script file."},
};

// ITXv4ScriptFunction
constexpr ParamRow kScriptFunction0[] = {{"ok", ParamType::Int, nullptr, 1, Out | Retval}};
// The only use of VariantArray: the arguments of the script function go in one array instead of
// one parameter each, so the signature stays the same however many the function takes.
constexpr ParamRow kScriptFunction1[] = {{"args", ParamType::VariantArray, nullptr, 0, In},
                                         {"ret", ParamType::Variant, nullptr, 1, Out | Retval}};
// By its help text Bind is where a client learns whether the function exists, because GetFunction
// hands back an object and has no result of its own for an unknown name. Bind therefore comes
// before Call, and a 0 from it means that there is nothing to call.
constexpr MemberRow kScriptFunctionMembers[] = {
    {1, MemberKind::Method, "Bind", kScriptFunction0,
     "Bind the function, returns 0 of the function name does not exist or the script is invalid."},
    {2, MemberKind::Method, "Call", kScriptFunction1,
     "Call this function with the provided arguments (if any)."},
};

// ITXv4Ports
constexpr ParamRow kPorts0[] = {{"typelist", ParamType::Bstr, nullptr, 0, In}};
// Length bounds the index taken by the four getters that follow. The list is read by position, so
// after another Refresh an index kept from before may mean a different port.
constexpr ParamRow kPorts1[] = {{"retval", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts2[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                {"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
// The port type is an Int here and SelectPort takes an Int type, so the value read for an entry
// fits there together with the Bstr from GetPortDevice.
constexpr ParamRow kPorts3[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                {"retval", ParamType::Int, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts4[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                {"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts5[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                {"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
// A port can be selected in two ways, by this memento text or by SelectPort with type and device;
// only the second returns a value. GetPortMemento yields a text of the same kind for a listed
// port.
constexpr ParamRow kPorts6[] = {{"value", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts7[] = {{"", ParamType::Bstr, nullptr, 0, In}};
constexpr ParamRow kPorts8[] = {{"type", ParamType::Int, nullptr, 0, In},
                                {"device", ParamType::Bstr, nullptr, 0, In},
                                {"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts9[] = {{"rate", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts10[] = {{"", ParamType::UInt, nullptr, 0, In}};
constexpr ParamRow kPorts11[] = {{"value", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts12[] = {{"", ParamType::UInt, nullptr, 0, In}};
constexpr ParamRow kPorts13[] = {{"value", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts14[] = {{"", ParamType::UInt, nullptr, 0, In}};
// Long where the baud rate, the CAN IDs and the timeout are UInt, since this is an on-off option
// and not a quantity.
constexpr ParamRow kPorts15[] = {{"value", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts16[] = {{"", ParamType::Long, nullptr, 0, In}};
constexpr ParamRow kPorts17[] = {{"value", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kPorts18[] = {{"", ParamType::UInt, nullptr, 0, In}};
// Ids and positions part at SelectedPortMemento, whose get and put are rows 6 and 7 under id 7.
// From Baudrate on each id takes two rows, so the get of id n is at 2n - 9: EthernetTimeoutAdjust,
// id 13, sits at index 17 and its put at 18. By their help texts the baud rate and CAN settings
// act on the selected port, so selecting one comes first.
constexpr MemberRow kPortsMembers[] = {
    {1, MemberKind::Method, "Refresh", kPorts0,
     "Refresh the ports list.  Blocks execution until complete."},
    {2, MemberKind::PropertyGet, "Length", kPorts1, "Get number of detected ports."},
    {3, MemberKind::Method, "GetPortName", kPorts2,
     "Get friendly name of the port at the specified index in the list."},
    {4, MemberKind::Method, "GetPortType", kPorts3,
     "Get friendly name of the port at the specified index in the list."},
    {5, MemberKind::Method, "GetPortMemento", kPorts4,
     "Get internal 'memento' of the port at the specified index in the list."},
    {6, MemberKind::Method, "GetPortDevice", kPorts5,
     "Get device ID of the port at the specified index in the list."},
    {7, MemberKind::PropertyGet, "SelectedPortMemento", kPorts6, "Get the selected port memento."},
    {7, MemberKind::PropertyPut, "SelectedPortMemento", kPorts7, "Set the selected port memento."},
    {8, MemberKind::Method, "SelectPort", kPorts8,
     "Select a port given a port type and device ID."},
    {9, MemberKind::PropertyGet, "Baudrate", kPorts9, "Get the baud rate for the selected port."},
    {9, MemberKind::PropertyPut, "Baudrate", kPorts10, "Set the baud rate for the selected port."},
    {10, MemberKind::PropertyGet, "CanRXID", kPorts11, "Get the CAN RX ID for the selected port."},
    {10, MemberKind::PropertyPut, "CanRXID", kPorts12, "Set the CAN RX ID for the selected port."},
    {11, MemberKind::PropertyGet, "CanTXID", kPorts13, "Get the CAN TX ID for the selected port."},
    {11, MemberKind::PropertyPut, "CanTXID", kPorts14, "Set the CAN TX ID for the selected port."},
    {12, MemberKind::PropertyGet, "CanExtendedIDs", kPorts15,
     "Get the CAN Extended IDs option for the selected port."},
    {12, MemberKind::PropertyPut, "CanExtendedIDs", kPorts16,
     "Set the CAN Extended IDs option for the selected port."},
    {13, MemberKind::PropertyGet, "EthernetTimeoutAdjust", kPorts17,
     "Get the Ethernet timeout ajustment."},
    {13, MemberKind::PropertyPut, "EthernetTimeoutAdjust", kPorts18,
     "Set the Ethernet timeout ajustment."},
};

// ITXv4PCLogging
constexpr ParamRow kPCLogging0[] = {{"focus_tab", ParamType::Long, nullptr, 0, In}};
// kPCLogging1, 5, 17 and 26 do not exist: CloseTab, AddMarker, ClearParameterList and
// ClearChannelList have no parameters and pass an empty list.
constexpr ParamRow kPCLogging2[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
// Start takes a file name and returns an output_file, and Stop returns an output_file again. The
// name passed in and the one returned are separate values, so a client that wants to open the log
// should go by the returned text.
constexpr ParamRow kPCLogging3[] = {{"filename", ParamType::Bstr, nullptr, 0, In},
                                    {"output_file", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging4[] = {{"output_file", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging6[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging7[] = {{"", ParamType::Bstr, nullptr, 0, In}};
constexpr ParamRow kPCLogging8[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging9[] = {{"", ParamType::Bstr, nullptr, 0, In}};
// Starts the parameter group: a count, then members that work on single entries of the list. The
// same seven signatures return from kPCLogging19 on under channel names, each nine numbers higher,
// so a change to one set has to be repeated in the other to keep them alike.
constexpr ParamRow kPCLogging10[] = {{"retval", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging11[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging12[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"name", ParamType::Bstr, nullptr, 0, In},
                                     {"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging13[] = {{"name", ParamType::Bstr, nullptr, 0, In},
                                     {"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging14[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"retval", ParamType::Long, nullptr, 1, Out | Retval}};
// The update rate is a plain Int code, not the TXv4StfChannelRate enumeration that the exporter
// uses, so the type library gives no names for its values.
constexpr ParamRow kPCLogging15[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"rate", ParamType::Int, nullptr, 1, Out | Retval}};
// The setter has no result row, unlike SetParameter and RemoveParameter, so a refused index or
// rate can show only in the call status.
constexpr ParamRow kPCLogging16[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"rate", ParamType::Int, nullptr, 0, In}};
constexpr ParamRow kPCLogging18[] = {
    {"filename", ParamType::Bstr, nullptr, 0, In},
    {"exporter", ParamType::Interface, "ITXv4PCLoggingExport", 2, Out | Retval}};
constexpr ParamRow kPCLogging19[] = {{"retval", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging20[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging21[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"name", ParamType::Bstr, nullptr, 0, In},
                                     {"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging22[] = {{"name", ParamType::Bstr, nullptr, 0, In},
                                     {"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging23[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging24[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"rate", ParamType::Int, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLogging25[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                     {"rate", ParamType::Int, nullptr, 0, In}};
// LogFolder and FileNameFormat fill two rows each, so from id 9 on the index is the id plus one:
// ParameterCount is id 9 at index 10 and ClearChannelList id 25 at index 26. The parameter
// members, ids 9 to 16, and the channel members, ids 18 to 25, are described as working on one PC
// logging list.
constexpr MemberRow kPCLoggingMembers[] = {
    {1, MemberKind::Method, "CreateTab", kPCLogging0, "Adds the PC logging tab to the TXv4 UI."},
    {2, MemberKind::Method, "CloseTab", {}, "Closes the PC logging tab."},
    {3, MemberKind::PropertyGet, "Running", kPCLogging2, "Get running state."},
    {4, MemberKind::Method, "Start", kPCLogging3, "Start PC logging."},
    {5, MemberKind::Method, "Stop", kPCLogging4, "Stop the PC log."},
    {6,
     MemberKind::Method,
     "AddMarker",
     {},
     "Add a marker to the log at the current point in time."},
    {7, MemberKind::PropertyGet, "LogFolder", kPCLogging6, "Get/Set log folder."},
    {7, MemberKind::PropertyPut, "LogFolder", kPCLogging7, ""},
    {8, MemberKind::PropertyGet, "FileNameFormat", kPCLogging8, "Get/Set filename format."},
    {8, MemberKind::PropertyPut, "FileNameFormat", kPCLogging9, ""},
    {9, MemberKind::PropertyGet, "ParameterCount", kPCLogging10,
     "Get number of channels in the PC logging list."},
    {10, MemberKind::Method, "GetParameter", kPCLogging11,
     "Get name of the channel at the specified index in the PC logging list."},
    {11, MemberKind::Method, "SetParameter", kPCLogging12,
     "Set name of the channel at the specified index in the PC logging list."},
    {12, MemberKind::Method, "AppendParameter", kPCLogging13,
     "Append channel to the PC logging list."},
    {13, MemberKind::Method, "RemoveParameter", kPCLogging14,
     "Remove channel at 'index' from the PC logging list."},
    {14, MemberKind::Method, "GetParameterUpdateRateCode", kPCLogging15,
     "Get the update rate of the channel at the specified index in the PC logging list."},
    {15, MemberKind::Method, "SetParameterUpdateRateCode", kPCLogging16,
     "Set the update rate of the channel at the specified index in the PC logging list."},
    {16,
     MemberKind::Method,
     "ClearParameterList",
     {},
     "Remove all channel from the PC logging list."},
    {17, MemberKind::Method, "CreateExporter", kPCLogging18, "Create a PC logging exporter."},
    {18, MemberKind::PropertyGet, "ChannelCount", kPCLogging19,
     "Get number of channels in the PC logging list."},
    {19, MemberKind::Method, "GetChannel", kPCLogging20,
     "Get name of the channel at the specified index in the PC logging list."},
    {20, MemberKind::Method, "SetChannel", kPCLogging21,
     "Set name of the channel at the specified index in the PC logging list."},
    {21, MemberKind::Method, "AppendChannel", kPCLogging22,
     "Append channel to the PC logging list."},
    {22, MemberKind::Method, "RemoveChannel", kPCLogging23,
     "Remove channel at 'index' from the PC logging list."},
    {23, MemberKind::Method, "GetChannelUpdateRateCode", kPCLogging24,
     "Get the update rate of the channel at the specified index in the PC logging list."},
    {24, MemberKind::Method, "SetChannelUpdateRateCode", kPCLogging25,
     "Set the update rate of the channel at the specified index in the PC logging list."},
    {25,
     MemberKind::Method,
     "ClearChannelList",
     {},
     "Remove all channels from the PC logging list."},
};

// ITXv4PCLoggingExport
constexpr ParamRow kPCLoggingExport0[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
// A count is followed by members that take an index into the list. Two sets of names, parameter
// and channel, repeat the same signatures: kPCLoggingExport1 to 4 and 6 to 9.
constexpr ParamRow kPCLoggingExport1[] = {{"retval", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLoggingExport2[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                          {"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
// An Enumeration parameter names its type just as an Interface one does, here the row that
// findDescription returns for TXv4StfChannelRate. Renaming the enumeration in kDescriptions alone
// would leave four parameters with a name that no lookup finds.
constexpr ParamRow kPCLoggingExport3[] = {
    {"index", ParamType::UInt, nullptr, 0, In},
    {"rate", ParamType::Enumeration, "TXv4StfChannelRate", 1, Out | Retval}};
constexpr ParamRow kPCLoggingExport4[] = {
    {"index", ParamType::UInt, nullptr, 0, In},
    {"rate", ParamType::Enumeration, "TXv4StfChannelRate", 0, In}};
constexpr ParamRow kPCLoggingExport5[] = {
    {"filename", ParamType::Bstr, nullptr, 0, In},
    {"options", ParamType::Interface, "ITXv4FileOptions", 1, In},
    {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kPCLoggingExport6[] = {{"retval", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLoggingExport7[] = {{"index", ParamType::UInt, nullptr, 0, In},
                                          {"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kPCLoggingExport8[] = {
    {"index", ParamType::UInt, nullptr, 0, In},
    {"rate", ParamType::Enumeration, "TXv4StfChannelRate", 1, Out | Retval}};
constexpr ParamRow kPCLoggingExport9[] = {
    {"index", ParamType::UInt, nullptr, 0, In},
    {"rate", ParamType::Enumeration, "TXv4StfChannelRate", 0, In}};
// No property here can be set, so the id is the index plus one throughout: Export is id 6 at index
// 5. Export takes a file name and options but no rates, so export rates have to be set through
// their own members before it is called.
constexpr MemberRow kPCLoggingExportMembers[] = {
    {1, MemberKind::PropertyGet, "filename", kPCLoggingExport0,
     "Get the filename of the source file being exported."},
    {2, MemberKind::PropertyGet, "ParameterCount", kPCLoggingExport1,
     "Get number of channels in the list."},
    {3, MemberKind::Method, "GetParameter", kPCLoggingExport2,
     "Get name of the channel at the specified index in the list."},
    {4, MemberKind::Method, "GetParameterExportRate", kPCLoggingExport3,
     "Get the STF export rate of the channel at the specified index in the list."},
    {5, MemberKind::Method, "SetParameterExportRate", kPCLoggingExport4,
     "Set the STF export rate of the channel at the specified index in the list."},
    {6, MemberKind::Method, "Export", kPCLoggingExport5, "Export to STF format."},
    {7, MemberKind::PropertyGet, "ChannelCount", kPCLoggingExport6,
     "Get number of channels in the list."},
    {8, MemberKind::Method, "GetChannel", kPCLoggingExport7,
     "Get name of the channel at the specified index in the list."},
    {9, MemberKind::Method, "GetChannelExportRate", kPCLoggingExport8,
     "Get the STF export rate of the channel at the specified index in the list."},
    {10, MemberKind::Method, "SetChannelExportRate", kPCLoggingExport9,
     "Set the STF export rate of the channel at the specified index in the list."},
};

// ITXv4Job
constexpr ParamRow kJob1[] = {{"retval", ParamType::Double, nullptr, 1, Out | Retval}};
// Completed and Failed are Long although their help texts speak of true, so clients receive an
// integer. Cancel, at index 0, has no parameters, which is why the arrays of this interface start
// at number 1.
constexpr ParamRow kJob2[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kJob3[] = {{"retval", ParamType::Long, nullptr, 1, Out | Retval}};
constexpr ParamRow kJob4[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kJob5[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
// A client can poll Progress and Completed or block in Wait, which, like Cancel, has neither
// parameters nor a result. Failed reads false until the job has completed, so it means something
// only after that; testing Failed alone would take a running job for a successful one. Wait, the
// last row, is id 7 at index 6.
constexpr MemberRow kJobMembers[] = {
    {1, MemberKind::Method, "Cancel", {}, "Cancels the Job."},
    {2, MemberKind::PropertyGet, "Progress", kJob1,
     "Gets the progress of the Job as a value between 0.0 and 1.0 inclusive."},
    {3, MemberKind::PropertyGet, "Completed", kJob2, "Returns 'true' if the Job has completed."},
    {4, MemberKind::PropertyGet, "Failed", kJob3,
     "Returns 'true' if the Job failed.  If the job has not yet completed this will return false."},
    {5, MemberKind::PropertyGet, "Error", kJob4,
     "Returns an error string.  The string is empty if there were no errors."},
    {6, MemberKind::PropertyGet, "AllMessages", kJob5,
     "Returns a newline separated string containing all messages generated by the job."},
    {7, MemberKind::Method, "Wait", {}, "Waits for the job to complete."},
};

// ITXv4OptionsMap
constexpr ParamRow kOptionsMap0[] = {{"name", ParamType::Bstr, nullptr, 0, In},
                                     {"retval", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kOptionsMap1[] = {{"name", ParamType::Bstr, nullptr, 0, In},
                                     {"value", ParamType::Variant, nullptr, 0, In}};
// These two rows are the whole contract: no member lists or removes entries, so a client has to
// know the names it asks for. GetProperty and SetProperty are methods and not a property pair, so
// each has an id of its own.
constexpr MemberRow kOptionsMapMembers[] = {
    {1, MemberKind::Method, "GetProperty", kOptionsMap0, "Gets a property value."},
    {2, MemberKind::Method, "SetProperty", kOptionsMap1,
     "Sets a property value.  If the property does not exist, it will be created."},
};

// ITXv4EcuObject
constexpr ParamRow kEcuObject0[] = {{"axes", ParamType::Variant, nullptr, 1, In | Optional},
                                    {"value", ParamType::Variant, nullptr, 1, Out | Retval}};
// The value comes before axes because axes is optional and has to be the last input. axes has
// depth 1, a pointer to a Variant, which is what siteFromAxes takes; a null there reads as the
// empty site.
constexpr ParamRow kEcuObject1[] = {{"value", ParamType::Variant, nullptr, 0, In},
                                    {"axes", ParamType::Variant, nullptr, 1, In | Optional}};
constexpr ParamRow kEcuObject2[] = {{"axes", ParamType::Variant, nullptr, 1, In | Optional},
                                    {"value", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject3[] = {{"value", ParamType::Variant, nullptr, 0, In},
                                    {"axes", ParamType::Variant, nullptr, 1, In | Optional}};
// The result is a Bstr, while SetString takes its value as a Variant, so the pair is not symmetric
// in type.
constexpr ParamRow kEcuObject4[] = {{"axes", ParamType::Variant, nullptr, 1, In | Optional},
                                    {"value", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject5[] = {{"value", ParamType::Variant, nullptr, 0, In},
                                    {"axes", ParamType::Variant, nullptr, 1, In | Optional}};
constexpr ParamRow kEcuObject6[] = {{"value", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject7[] = {{"value", ParamType::UInt, nullptr, 1, Out | Retval}};
// An axis is itself an ITXv4EcuObject, so a client can ask it for values, units and limits through
// the same members. This axis number picks one of the AxisCount axes, whereas axes in the other
// members names a site.
constexpr ParamRow kEcuObject8[] = {
    {"axis", ParamType::UInt, nullptr, 0, In},
    {"value", ParamType::Interface, "ITXv4EcuObject", 2, Out | Retval}};
constexpr ParamRow kEcuObject9[] = {{"name", ParamType::Variant, nullptr, 0, In},
                                    {"result", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject10[] = {{"name", ParamType::Variant, nullptr, 0, In},
                                     {"result", ParamType::Long, nullptr, 1, Out | Retval}};
// The optional axes sits between the value and the result, so a conversion can depend on the site.
// RawFromReal and RealFromRaw mirror each other; StringFromRaw also starts from a raw value but
// returns a Bstr.
constexpr ParamRow kEcuObject11[] = {{"real", ParamType::Variant, nullptr, 0, In},
                                     {"axes", ParamType::Variant, nullptr, 1, In | Optional},
                                     {"raw", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject12[] = {{"raw", ParamType::Variant, nullptr, 0, In},
                                     {"axes", ParamType::Variant, nullptr, 1, In | Optional},
                                     {"real", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject13[] = {{"raw", ParamType::Variant, nullptr, 0, In},
                                     {"axes", ParamType::Variant, nullptr, 1, In | Optional},
                                     {"result", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject14[] = {{"retval", ParamType::UInt, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject15[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject16[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject17[] = {{"retval", ParamType::Bstr, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject18[] = {{"retval", ParamType::UInt, nullptr, 1, Out | Retval}};
// The only use of UInt64, so an address keeps its full width where the index and the element size
// are UInt.
constexpr ParamRow kEcuObject19[] = {{"retval", ParamType::UInt64, nullptr, 1, Out | Retval}};
// Bool appears only for the three flags IsBit, IsReadOnly and IsSigned. HasAttribute in the same
// interface answers with a Long, as do the yes-or-no members of other tables, so the type has to
// be looked up per member.
constexpr ParamRow kEcuObject20[] = {{"retval", ParamType::Bool, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject21[] = {{"retval", ParamType::Bool, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject22[] = {{"retval", ParamType::Bool, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject23[] = {{"retval", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject24[] = {{"retval", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject25[] = {{"retval", ParamType::Variant, nullptr, 1, Out | Retval}};
constexpr ParamRow kEcuObject26[] = {{"retval", ParamType::Variant, nullptr, 1, Out | Retval}};
// No property has a put, so the id is the index plus one: GetAxis is id 9 at index 8, MinReal id
// 27 at index 26. Changes go through SetReal, SetRaw and SetString, which have no result row, so a
// refused value can show only in the call status.
constexpr MemberRow kEcuObjectMembers[] = {
    {1, MemberKind::Method, "GetReal", kEcuObject0, "Get Real Value."},
    {2, MemberKind::Method, "SetReal", kEcuObject1, "Set Real Value."},
    {3, MemberKind::Method, "GetRaw", kEcuObject2, "Get Raw Value."},
    {4, MemberKind::Method, "SetRaw", kEcuObject3, "Set Raw Value."},
    {5, MemberKind::Method, "GetString", kEcuObject4, "Get String Value."},
    {6, MemberKind::Method, "SetString", kEcuObject5, "Set String Value."},
    {7, MemberKind::PropertyGet, "AxisCount", kEcuObject6, "Get number of axes."},
    {8, MemberKind::PropertyGet, "SiteCount", kEcuObject7, "Get total number of sites."},
    {9, MemberKind::Method, "GetAxis", kEcuObject8, "Get object representing the specified axis."},
    {10, MemberKind::Method, "GetAttribute", kEcuObject9, "Get Attribute."},
    {11, MemberKind::Method, "HasAttribute", kEcuObject10, "Determine if attribute exists."},
    {12, MemberKind::Method, "RawFromReal", kEcuObject11, "CConvert real value to raw value."},
    {13, MemberKind::Method, "RealFromRaw", kEcuObject12, "Convert raw value to real value."},
    {14, MemberKind::Method, "StringFromRaw", kEcuObject13, "Convert raw value to real value."},
    {15, MemberKind::PropertyGet, "index", kEcuObject14,
     "Index, index of the object in the collection of similarly typed objects."},
    {16, MemberKind::PropertyGet, "name", kEcuObject15, "Get name of the object"},
    {17, MemberKind::PropertyGet, "Description", kEcuObject16,
     "Description, description of the object."},
    {18, MemberKind::PropertyGet, "Units", kEcuObject17, "Get units of the object"},
    {19, MemberKind::PropertyGet, "ElementSize", kEcuObject18, "Get element size, in bytes."},
    {20, MemberKind::PropertyGet, "Address", kEcuObject19, "Address, address of the object."},
    {21, MemberKind::PropertyGet, "IsBit", kEcuObject20, "IsBit, true if object is a single bit."},
    {22, MemberKind::PropertyGet, "IsReadOnly", kEcuObject21,
     "IsReadOnly, true if object is read only."},
    {23, MemberKind::PropertyGet, "IsSigned", kEcuObject22, "IsSigned, true if object is signed."},
    {24, MemberKind::PropertyGet, "MaxRaw", kEcuObject23, "MaxRaw, maximum raw value."},
    {25, MemberKind::PropertyGet, "MinRaw", kEcuObject24, "MinRaw, minimum raw value."},
    {26, MemberKind::PropertyGet, "MaxReal", kEcuObject25, "MaxReal, maximum real value."},
    {27, MemberKind::PropertyGet, "MinReal", kEcuObject26, "MinReal, minimum real value."},
};

// ITXv4Ecu
constexpr ParamRow kEcu0[] = {{"retval", ParamType::Dispatch, nullptr, 2, Out | Retval}};
// Connect and Disconnect take file options that are not flagged Optional, while ConnectEcu and
// DisconnectEcu of ITXv4Application take nothing at all.
constexpr ParamRow kEcu1[] = {{"options", ParamType::Interface, "ITXv4FileOptions", 1, In}};
constexpr ParamRow kEcu2[] = {{"options", ParamType::Interface, "ITXv4FileOptions", 1, In}};
constexpr ParamRow kEcu3[] = {{"ret", ParamType::Long, nullptr, 1, Out | Retval}};
// From this array on each member ends in an ITXv4Job result, so progress, errors and the outcome
// are read from the job and not from the call. Only reading and writing the calibration combine a
// job with file options.
constexpr ParamRow kEcu4[] = {{"path", ParamType::Bstr, nullptr, 0, In},
                              {"options", ParamType::Interface, "ITXv4FileOptions", 1, In},
                              {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu5[] = {{"path", ParamType::Bstr, nullptr, 0, In},
                              {"options", ParamType::Interface, "ITXv4FileOptions", 1, In},
                              {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu6[] = {{"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu7[] = {{"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu8[] = {{"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu9[] = {{"path", ParamType::Bstr, nullptr, 0, In},
                              {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu10[] = {{"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu11[] = {{"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu12[] = {{"path", ParamType::Bstr, nullptr, 0, In},
                               {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
// The file type is an Int with no enumeration for it in this library, and it comes before the
// path. Reading, writing and erasing share that first parameter; erasing has no path, since no
// file on disk takes part.
constexpr ParamRow kEcu13[] = {{"type", ParamType::Int, nullptr, 0, In},
                               {"path", ParamType::Bstr, nullptr, 0, In},
                               {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu14[] = {{"type", ParamType::Int, nullptr, 0, In},
                               {"path", ParamType::Bstr, nullptr, 0, In},
                               {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu15[] = {{"type", ParamType::Int, nullptr, 0, In},
                               {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu16[] = {{"path", ParamType::Bstr, nullptr, 0, In},
                               {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
constexpr ParamRow kEcu17[] = {{"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
// All five inputs are Double, so no type check notices a swap: longitude comes before latitude in
// both pairs. The heading is in radians, so a quarter turn is about 1.5708 and not 90.
constexpr ParamRow kEcu18[] = {{"start_longitude", ParamType::Double, nullptr, 0, In},
                               {"start_latitude", ParamType::Double, nullptr, 0, In},
                               {"end_longitude", ParamType::Double, nullptr, 0, In},
                               {"end_latitude", ParamType::Double, nullptr, 0, In},
                               {"heading_radians", ParamType::Double, nullptr, 0, In},
                               {"job", ParamType::Interface, "ITXv4Job", 2, Out | Retval}};
// The id is the index plus one, as no property here has a put: ReadCalibration is id 5 at index 4.
// Several members erase or rewrite what the ECU stores, such as ProgramFirmware, EraseEcuFile and
// the two clear methods, so reordering rows could make a vtable client run a different operation
// on the device.
constexpr MemberRow kEcuMembers[] = {
    {1, MemberKind::PropertyGet, "Definition", kEcu0, "Get interface to VDF file."},
    {2, MemberKind::Method, "Connect", kEcu1, "Connect to the ECU."},
    {3, MemberKind::Method, "Disconnect", kEcu2, "Disconnect from the ECU."},
    {4, MemberKind::PropertyGet, "IsConnected", kEcu3, "Is the ECU connected?"},
    {5, MemberKind::Method, "ReadCalibration", kEcu4,
     "Read the calibration file from the ECU and save to a file specified by 'path'."},
    {6, MemberKind::Method, "WriteCalibration", kEcu5, "Write the calibration file to the ECU."},
    {7, MemberKind::Method, "VerifyCalibration", kEcu6,
     "Read the calibration file from the ECU and check it matches the currently loaded calibration "
     "file."},
    {8, MemberKind::Method, "ClearCalibrationToDefaults", kEcu7,
     "Clear the calibration from the ECU and set values to defaults where defined."},
    {9, MemberKind::Method, "ClearCalibrationToZero", kEcu8,
     "Clear the calibration from the ECU and set values to zero."},
    {10, MemberKind::Method, "ProgramFirmware", kEcu9,
     "Program Firmware. WARNING: Ensure any equipment attached to the ECU that could be damaged is "
     "disconnected."},
    {11, MemberKind::Method, "CheckNotRunningFlag", kEcu10, "Check the ECU is not running."},
    {12, MemberKind::Method, "StoreChanges", kEcu11, "Store Changes in the ECU."},
    {13, MemberKind::Method, "ReadEHL", kEcu12, "Read the Engine History Log and write to file."},
    {14, MemberKind::Method, "ReadEcuFile", kEcu13, "Read file from ECU and write to file."},
    {15, MemberKind::Method, "WriteEcuFile", kEcu14, "Load ECU file from disk and write to ECU."},
    {16, MemberKind::Method, "EraseEcuFile", kEcu15, "Erase file from ECU."},
    {17, MemberKind::Method, "ReadLog", kEcu16, "Read log from ECU."},
    {18, MemberKind::Method, "EraseLog", kEcu17, "Erase log from ECU."},
    {19, MemberKind::Method, "ProgramGpsBeaconStartLine", kEcu18, "Program GPS beacon start line."},
};
// Codes grow as the rate falls: 1 kHz is 0, 100 Hz is 3 and 1 Hz is 9, with Auto outside the
// sequence at -1, so the value has to be signed. Clients may build these numbers in, so existing
// ones have to stay as they are.
constexpr ConstantRow kStfChannelRates[] = {
    {"TXv4StfChannelRate_Auto", -1}, {"TXv4StfChannelRate_1kHz", 0},
    {"TXv4StfChannelRate_500Hz", 1}, {"TXv4StfChannelRate_200Hz", 2},
    {"TXv4StfChannelRate_100Hz", 3}, {"TXv4StfChannelRate_50Hz", 4},
    {"TXv4StfChannelRate_20Hz", 5},  {"TXv4StfChannelRate_10Hz", 6},
    {"TXv4StfChannelRate_5Hz", 7},   {"TXv4StfChannelRate_2Hz", 8},
    {"TXv4StfChannelRate_1Hz", 9},
};

// Interfaces are listed by name. ITXv4Application has a row in kDescriptions but IDispatch does
// not, so findDescription returns null for the second and code that walks this list has to treat
// it apart.
constexpr const char* kApplicationInterfaces[] = {"ITXv4Application", "IDispatch"};

// Applied to each interface through interfaceRow. Dual means that a member can be called by vtable
// slot or by dispatch id, so both its position and its id have to stay fixed.
constexpr unsigned kInterfaceFlags = Dual | OleAutomation | Dispatchable;

// The span only points at a member table, so the table has to outlive the row; the constexpr
// tables above do. The two empty lists at the end are the constants and the interfaces, which only
// the enumeration and the class fill.
constexpr TypeDescription interfaceRow(const char* name, const Guid& iid,
                                       std::span<const MemberRow> members)
{
    return {DescriptionKind::Interface, name, iid, kInterfaceFlags, members, {}, {}};
}

// Both find functions search this table from the top. Names are unique, the class being
// Application and its interface ITXv4Application, so the first hit is the only one. A new member
// table becomes visible to lookups only through a row here.
constexpr TypeDescription kDescriptions[] = {
    interfaceRow("ITXv4Application", IID_ITXv4Application, kApplicationMembers),
    interfaceRow("ITXv4FileOptions", IID_ITXv4FileOptions, kFileOptionsMembers),
    interfaceRow("ITXv4Script", IID_ITXv4Script, kScriptMembers),
    interfaceRow("ITXv4ScriptFunction", IID_ITXv4ScriptFunction, kScriptFunctionMembers),
    interfaceRow("ITXv4Ports", IID_ITXv4Ports, kPortsMembers),
    interfaceRow("ITXv4PCLogging", IID_ITXv4PCLogging, kPCLoggingMembers),
    interfaceRow("ITXv4PCLoggingExport", IID_ITXv4PCLoggingExport, kPCLoggingExportMembers),
    {DescriptionKind::Enumeration, "TXv4StfChannelRate", Guid{}, 0, {}, kStfChannelRates, {}},
    interfaceRow("ITXv4Job", IID_ITXv4Job, kJobMembers),
    interfaceRow("ITXv4OptionsMap", IID_ITXv4OptionsMap, kOptionsMapMembers),
    interfaceRow("ITXv4EcuObject", IID_ITXv4EcuObject, kEcuObjectMembers),
    interfaceRow("ITXv4Ecu", IID_ITXv4Ecu, kEcuMembers),
    {DescriptionKind::CoClass,
     "Application",
     CLSID_Application,
     AppObject | CanCreate | PredeclaredId,
     {},
     {},
     kApplicationInterfaces},
};

constexpr TypeLibraryRow kLibrary{"TXv4", LIBID_TXv4, 1, 0, 0x0409, kDescriptions};

} // namespace

const TypeLibraryRow& typeLibrary()
{
    return kLibrary;
}

// Compares the kind as well as the id, so the class id of Application gives null, and the default
// Guid of the enumeration row cannot match either. The result points into the constant table, so
// the caller must not free it.
const TypeDescription* findInterface(const Guid& iid)
{
    for (const TypeDescription& description : kDescriptions)
        if (description.kind == DescriptionKind::Interface && description.guid == iid)
            return &description;
    return nullptr;
}

// Matches a row of any kind by exact, case-sensitive name, so Application gives the class and
// ITXv4Application the interface. strcmp needs a valid string, so name must not be null: parameter
// rows whose third column is nullptr have to be sorted out before the lookup.
const TypeDescription* findDescription(const char* name)
{
    for (const TypeDescription& description : kDescriptions)
        if (std::strcmp(description.name, name) == 0)
            return &description;
    return nullptr;
}

// member must be the element inside description.members itself and not a copy: the slot comes from
// the distance between its address and the start of the table, and for an object outside it the
// subtraction is undefined. The Wait row of ITXv4Job lies six rows in and gives kBaseSlots + 6;
// its id, 7, plays no part.
int slotOf(const TypeDescription& description, const MemberRow& member)
{
    return kBaseSlots + static_cast<int>(&member - description.members.data());
}

} // namespace korr::automation

#pragma once
// The engine platform object (null before initialisation and after
// shutdown), for the scripting host's own files and tests.
#include <v8-platform.h>

v8::Platform* javaScriptPlatform();

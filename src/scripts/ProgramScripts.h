#pragma once
// The script host and editor as the program creates them at start-up, after the TextPad.
#include "datawindow/VxStartup.h"

TProgramWindowHooks ScriptWindowHooks();

#pragma once
// The script host and the script editor as the program creates them at start-up, after the
// TextPad (the editor last); they are destroyed first, the editor before the host.
#include "datawindow/VxStartup.h"

TProgramWindowHooks ScriptWindowHooks();

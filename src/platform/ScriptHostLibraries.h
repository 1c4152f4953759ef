#pragma once
// The program's script libraries over the script engine: number and date texts in the user's
// locale wherever a script converts them, and the units
//   LocaleFunctions  FormatFloat, FormatDateTime, StrToDate, StrToDateTime
//   GUIFunctions     ShowMessage, InputBox, Confirm (through the UI services)
//   FileFunctions    FileExists, DeleteFile, RenameFile, the file-name functions and whole text
//                    files read and written as a string or as lines (Windows-1252, CR LF)
// No function runs a process or a shell.
#include <QString>

#include "platform/Locale.h"

class TScriptEngine;

// Installs the text rules and the three units on the engine.
void InstallScriptLibraries(TScriptEngine& Engine);

// A number by a picture: "0" a digit or 0, "#" a digit or nothing, "." the decimal separator, ","
// anywhere among the placeholders: thousands separators, "E+" "E-" "e+" "e-" an exponent with as
// many digits as the "0"s after it, '...' and "..." literal text, ";" separates the sections for
// positive, negative and zero values. At most 15 significant digits; an empty format gives the
// general notation.
QString FormatFloat(const QString& Format, double Value, const TFormatSettings& Settings = FormatSettings());

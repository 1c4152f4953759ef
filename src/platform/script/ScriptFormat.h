#pragma once
// The text of Format and the engine's own number formats for it.
#include <QString>
#include <vector>

#include "platform/script/ScriptRuntime.h"

namespace dzs {

// Format's result; a bad format or an argument of the wrong kind throws NativeError
// (EConvertError). Numbers go through the program's FormatFloat rule when it has one.
QString FormatText(Ctx& c, const QString& fmt, const std::vector<Value>& args);
// %f %e %g %n with "." and ",": Kind 'f', 'e', 'g' or 'n'; Precision -1 for the default.
QString StandInFormatFloat(double v, char kind, int prec);

}  // namespace dzs

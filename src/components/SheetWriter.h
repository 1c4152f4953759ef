#pragma once
// The grid text of a save: one maker of its lines, which go as text (SaveToStrings) or straight
// into the file's bytes (Windows-1252, each line ending in CR LF). For the file the cases are made
// a piece at a time on threads and handed to the sink in order while the next pieces are made; at
// most one piece per making thread and one more (each some 0.7 to 1.5 MB at the default piece
// size) exist at once, however large the sheet.
#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <functional>

#include "components/SheetCore.h"
#include "platform/Locale.h"
#include "platform/SafeWrite.h"

class TSheetModel;

// A number's full-precision text (general notation, 15 digits) appended to Line: the text
// FloatToStrF gives, made directly for a number of at most 15 digits in fixed notation.
void AppendNumberText(QString& Line, double Value, const TFormatSettings& Settings);

// The lines of Sheet in its SaveFormat made a piece of some thousand cases at a time, each piece
// handed to Put, which may empty the list; the making stops when Put returns false (so does
// this). Marks nothing: the caller knows when the lines are kept.
bool SaveToPieces(TSheetModel& Sheet, const std::function<bool(QStringList& Lines)>& Put);
// Those lines appended to List, and the sheet marked saved.
void SaveToStrings(TSheetModel& Sheet, QStringList& List);

// Writes the names line and every case of Sheet in Layout to Sink; false once a Put failed (the
// makers stop then). Whatever a maker throws (bad_alloc) comes out here, after every thread has
// ended. Names missing so far get their default names, as SaveToStrings gives them.
bool WriteSheetText(TSheetModel& Sheet, TFileFormat Layout, TWriteSink& Sink);


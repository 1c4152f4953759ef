#pragma once
// Matrix > SVD of the data window: checks the selection, builds the matrix of the system-set
// variables over the selected cases, runs the SVD dialog and writes the report into the TextPad.
#include <QString>

class QObject;
class QWidget;
class TSheetModel;

// The command on Sheet; Owner owns the dialog while it runs; Sender is the command's sender,
// handed on to the TextPad's New. DataFileName and VersionText go into the report's header.
void RunSvdCommand(TSheetModel* Sheet, QWidget* Owner, QObject* Sender, const QString& DataFileName,
                   const QString& VersionText);

// Cases > Map of the data window: the mapping command on the sheet, with the linked graphs
// window told about the new columns.
#include <QCoreApplication>

#include "datawindow/VXMain.h"
#include "graphs/VXGraphs.h"
#include "matrix/VXLMapd.h"

void TVX_Main::LinearMapping1Click(QObject*) {
  TVX_CMappingDialog::TLinks links;
  // Painting stays alive; user input waits until the mapping has written its columns, so that
  // nothing closes or edits the sheet under it.
  links.ProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  links.RebuildVariableLists = [this](bool Reload) {
    if (FGraphsLinked && VX_Graphs) VX_Graphs->RebuildVariableLists(Reload);
  };
  RunCoordinateMapping(&ZVDataSheet1->Model(), this, links);
}

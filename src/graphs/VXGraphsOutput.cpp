// The graphs window's outputs: the printer, the clipboard (a bitmap and an enhanced metafile
// together) and files (EMF, placeable WMF, BMP, TIFF). Each switches the page metrics to its
// target, paints the whole page there and lays the screen page out again.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <memory>

#include "graphs/Bmp2Tiff.h"
#include "graphs/VXGraphs.h"
#include "platform/Bitmap.h"
#include "platform/Commands.h"
#include "platform/Metafile.h"
#include "platform/Printer.h"
#include "platform/UiServices.h"

namespace {

// Caption and text that CheckPrinter shows when ReadPrinterMetrics reports 2, meaning no printer
// at all.
const QString kNoPrinterCaption = QStringLiteral("No Printer Found");
const QString kNoPrinterText = QStringLiteral(
    "Dezavu could not find any printer in your system. Please, ensure that a printer (or printer driver) is "
    "installed and available.\r\n\r\nSuggested actions:\r\nExit Dezavu, install a printer (any with graphics "
    "capabilities will do) and try again. Note that a printer is not physically required, just that a printer "
    "driver is installed.");
// Caption for a ReadPrinterMetrics result of 1; AccessFailureText builds the matching text around
// the printer's name.
const QString kAccessFailureCaption = QStringLiteral("Printer Access Failure");
const QString kPrinterWriteError = QStringLiteral("Could not write to the printer.\n\rPlease check printer status.");
// Export1Click shows this when the chosen name's extension is none of the ones it dispatches on.
const QString kExportTypeError =
    QStringLiteral("Cannot export to specified file type.\n\rFile type must be either <.bmp>, <.emf> or <.wmf>.");

// The clipboard format of an enhanced metafile.
const QString kEmfMimeType = QStringLiteral("image/x-emf");

// With no Qt printer object the name is empty, and the text reads "()." at that place.
QString AccessFailureText(const QString& PrinterName) {
  return QStringLiteral("Dezavu could not access the current Windows printer (") + PrinterName + QStringLiteral(").") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("Explanation:") + QStringLiteral("\r\n") +
         QStringLiteral("The driver for your currently selected printer is not available or ") +
         QStringLiteral("cannot be accessed. This could ") +
         QStringLiteral("mean that you do not have enough permissions to use the current ") +
         QStringLiteral("printer or, in case of network printers, that the corresponding printer ") +
         QStringLiteral("service is not running.") + QStringLiteral("\r\n\r\n") + QStringLiteral("Suggested action:") +
         QStringLiteral("\r\n") + QStringLiteral("Ensure that you have access to the current printer. ") +
         QStringLiteral("If your system has more printers installed, choose another ") +
         QStringLiteral("printer that you can access.");
}

// The bitmap depth of the screen; palette screens get true colour, which the paint pass can draw on.
int ScreenBits() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, 32 bits are assumed.
  const int depth = screen ? screen->depth() : 32;
  // Only 16 and 24 pass through unchanged; any other depth, for example 8 or 30, gives 32.
  return depth == 16 || depth == 24 ? depth : 32;
}

// A page bitmap that could not be made: the platform's report of a failed allocation.
void ShowOutOfMemory() { UiServices().MessageDlg(QStringLiteral("Out of memory."), mtError, mbOKOnly, 0); }

// Upper-cased suffix with a leading dot, taken after the last dot: "a.tar.bmp" gives ".BMP". A
// name with no dot gives an empty string, and a name ending in a dot gives "." alone.
QString UpperExt(const QString& FileName) {
  const QString suffix = QFileInfo(FileName).suffix();
  return suffix.isEmpty() && !FileName.endsWith(QLatin1Char('.')) ? QString() : QLatin1Char('.') + suffix.toUpper();
}

}  // namespace

// ExportMetafile writes this as the creator part of the metafile's description.
QString TVX_Graphs::MetafileCreatorText() { return QStringLiteral("Dezavu by Zelvanti"); }

// The host's file name without its folder. It is "Untitled.vxp" when there is no host or the host
// has no name yet. This feeds the metafile description and the proposed plot-settings file name.
QString TVX_Graphs::DataFileName() const {
  const QString name = Host ? Host->FileName() : QString();
  return QFileInfo(name.isEmpty() ? QStringLiteral("Untitled.vxp") : name).fileName();
}

bool TVX_Graphs::CheckPrinter() {
  // A result of 2 or 1 shows its own box and returns false, so the caller stops; any other result
  // lets output go on.
  switch (ReadPrinterMetrics()) {
    case 2:
      UiServices().MessageBox(kNoPrinterText, kNoPrinterCaption, MB_OK | MB_ICONINFORMATION);
      return false;
    case 1: {
      QPrinter* p = TPrinter::Instance().QtPrinter();
      UiServices().MessageBox(AccessFailureText(p ? p->printerName() : QString()), kAccessFailureCaption,
                              MB_OK | MB_ICONINFORMATION);
      return false;
    }
    default: return true;
  }
}

void TVX_Graphs::Print1Click(QObject*) {
  if (!CheckPrinter()) return;
  // Made before the metrics switch, so LayoutPage runs on every way out of the method, and the
  // screen page comes back after printing.
  const TAtScopeEnd screen([this] { LayoutPage(); });
  // Page size and resolution follow the printer for this pass; FPagePPI then feeds the canvas.
  UpdatePageMetrics(ptPrinter);
  QPrinter* printer = TPrinter::Instance().QtPrinter();
  printer->setDocName(QStringLiteral("Dezavu Graph"));
  bool ok = false;
  {
    QPainter painter;
    if (painter.begin(printer)) {
      {
        // The canvas sits in its own block, so it is destroyed before painter.end() is called.
        TQtCanvas canvas(painter, FPagePPI);
        GPaintGraph(&canvas);
      }
      // Success needs both a clean end of the painter and no error state left on the printer. If
      // begin fails, ok stays false as well.
      ok = painter.end() && printer->printerState() != QPrinter::Error;
    }
  }
  if (!ok) {
    // A job still active after a failure is aborted before the error is shown.
    if (printer->printerState() == QPrinter::Active) printer->abort();
    UiServices().MessageDlg(kPrinterWriteError, mtError, mbOKOnly, 0);
  }
}

void TVX_Graphs::PrinterSetup1Click(QObject*) {
  // Nothing happens if the dialog is cancelled. Otherwise the new printer is checked (its result
  // only shows a message) and the screen page is laid out again.
  if (!UiServices().PrinterSetupDialog()) return;
  CheckPrinter();
  LayoutPage();
}

// Leaves the metrics at bitmap size. If the allocation fails, only the message shows and Data gets
// no image. Copy1Click's guard restores the screen page.
void TVX_Graphs::CopyBitmapToClipboard(QMimeData* Data) {
  UpdatePageMetrics(ptBitmap);
  TBitmap bitmap(FEngine.PageWidth(), FEngine.PageHeight(), ScreenBits());
  if (bitmap.Empty()) {
    ShowOutOfMemory();
    return;
  }
  GPaintGraph(&bitmap);
  Data->setImageData(bitmap.Image());
}

// Paints the page into an enhanced metafile at metafile metrics and stores its bytes on Data under
// kEmfMimeType.
void TVX_Graphs::CopyMetafileToClipboard(QMimeData* Data) {
  UpdatePageMetrics(ptMetafile);
  TMetafile metafile(FEngine.PageWidth(), FEngine.PageHeight(), FPagePPI);
  GPaintGraph(&metafile.Canvas());
  Data->setData(kEmfMimeType, metafile.EmfBytes());
}

// Each format switches the page metrics to its own; the screen's page comes back however the copy
// ends, also after a failed format or short of memory.
void TVX_Graphs::Copy1Click(QObject*) {
  const TAtScopeEnd screen([this] { LayoutPage(); });
  // Freed again when making the pictures runs out of memory.
  auto data = std::make_unique<QMimeData>();
  // The metafile is still made after a failed bitmap, so the clipboard can end up with only the
  // EMF.
  CopyBitmapToClipboard(data.get());
  CopyMetafileToClipboard(data.get());
  // release hands ownership of the data to the clipboard.
  QGuiApplication::clipboard()->setMimeData(data.release());
}

void TVX_Graphs::Export1Click(QObject*) {
  TFileDialogRequest r;
  r.Title = QStringLiteral("Export Graph");
  r.Filter = QStringLiteral(
      "Enhanced Metafile (*.emf)|*.emf|Standard Metafile (Aldus header) (*.wmf)|*.wmf|Windows Bitmap "
      "(*.bmp)|*.bmp|TIFF 6.0 (*.tif)|*.tif");
  r.FilterIndex = 2;
  r.DefaultExt = QStringLiteral("wmf");
  r.FileName = QStringLiteral("VXGraph");
  r.OverwritePrompt = true;
  if (!UiServices().SaveFileDialog(r)) return;
  // Dispatch goes by the typed extension, not by the filter chosen, so "x.tif" saved under the EMF
  // filter still exports TIFF.
  const QString ext = UpperExt(r.FileName);
  if (ext == QLatin1String(".BMP") || ext == QLatin1String(".TIF"))
    ExportBitmap(r.FileName);
  else if (ext == QLatin1String(".EMF") || ext == QLatin1String(".WMF"))
    ExportMetafile(r.FileName);
  else
    UiServices().MessageDlg(kExportTypeError, mtError, mbOKOnly, 0);
}

void TVX_Graphs::ExportMetafile(const QString& FileName) {
  // Lays the screen page out again on every exit, including a failed save.
  const TAtScopeEnd screen([this] { LayoutPage(); });
  UpdatePageMetrics(ptMetafile);
  TMetafile metafile(FEngine.PageWidth(), FEngine.PageHeight(), FPagePPI);
  // The description names the creator and the data file, for example "Plot from data in:
  // Untitled.vxp".
  metafile.SetDescription(MetafileCreatorText(), QStringLiteral("Plot from data in: ") + DataFileName());
  GPaintGraph(&metafile.Canvas());
  QString error;
  if (!metafile.SaveToFile(FileName, &error)) ShowFileWriteError(FileName, error);
}

void TVX_Graphs::ExportBitmap(const QString& FileName) {
  // Unlike the other outputs, this restores the screen page by hand on both exits. The inner block
  // frees the bitmap before the final LayoutPage.
  UpdatePageMetrics(ptBitmap);
  {
    TBitmap bitmap(FEngine.PageWidth(), FEngine.PageHeight(), ScreenBits());
    if (bitmap.Empty()) {
      ShowOutOfMemory();
      LayoutPage();
      return;
    }
    GPaintGraph(&bitmap);
    QString error;
    // Any extension other than .BMP is written as TIFF. Export1Click only sends .BMP and .TIF
    // here.
    const bool ok = UpperExt(FileName) == QLatin1String(".BMP") ? bitmap.SaveToFile(FileName, &error)
                                                                 : WriteTiffToFile(FileName, bitmap, &error);
    if (!ok) ShowFileWriteError(FileName, error);
  }
  LayoutPage();
}

/*
 * Holds one high-resolution QPrinter for the whole program, made on the first call to QtPrinter.
 * Usable accepts a PDF target that has a file name; otherwise it needs an installed printer and a
 * valid QPrinter.
 */
#include "platform/Printer.h"

#include <QPrinter>
#include <QPrinterInfo>

TPrinter& TPrinter::Instance() {
  static TPrinter p;
  return p;
}

TPrinter::~TPrinter() = default;

QPrinter* TPrinter::QtPrinter() {
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return m_printer.get();
}

void TPrinter::SetPdfOutput(const QString& FileName) {
  QPrinter* p = QtPrinter();
  p->setOutputFormat(QPrinter::PdfFormat);
  p->setOutputFileName(FileName);
}

bool TPrinter::Usable() {
  QPrinter* p = QtPrinter();
  if (p->outputFormat() == QPrinter::PdfFormat && !p->outputFileName().isEmpty()) return true;
  return !QPrinterInfo::availablePrinters().isEmpty() && p->isValid();
}

#pragma once
// The one printer of the program. Production prints through Qt PrintSupport; a test can point
// output at a PDF file instead.
#include <QString>
#include <memory>

class QPrinter;

class TPrinter {
 public:
  static TPrinter& Instance();
  // The Qt printer, created on first use; nullptr when no printer can be set up.
  QPrinter* QtPrinter();
  // Sends output to a PDF file instead of a printer (tests, and machines without printers).
  void SetPdfOutput(const QString& FileName);
  // True when a printer (or the PDF output) is usable.
  bool Usable();
  ~TPrinter();

 private:
  TPrinter() = default;
  std::unique_ptr<QPrinter> m_printer;
};

#pragma once
// The program's main block: splash, application title and help file, the windows in their order,
// the data file named on the command line, the event loop, and the windows destroyed at the end
// (each writes its settings then).
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// The windows created at start-up, behind one interface so the start-up can be driven in tests.
class TProgramWindows {
 public:
  virtual ~TProgramWindows() = default;
  // Creates the windows in the program's order; each may rely on those created before it.
  virtual void CreateWindows() = 0;
  // The data window: the program ends when it closes.
  virtual QWidget* MainWindow() const = 0;
  virtual void OpenDataFile(const QString& FileName, bool HasNamesLine) = 0;
  // Destroys the windows, the last created first.
  virtual void DestroyWindows() = 0;
};

// Windows of the layers above the data window (the script host and editor), created after the
// TextPad and destroyed before it.
struct TProgramWindowHooks {
  std::function<void()> CreateLater;
  std::function<void()> DestroyFirst;
};

// The program's own windows.
std::unique_ptr<TProgramWindows> CreateDezavuWindows(TProgramWindowHooks Hooks = {});

// Runs the program with its command-line arguments (without the program's own name) and returns
// its exit code.
int RunDezavu(const QStringList& Arguments, TProgramWindows& Windows);

#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace testenv {
// A private working folder (also HOME) for the whole test program, created by the test main.
QString WorkDir();
// Path of a file under tests/fixtures.
QString Fixture(const QString& name);
// Whole-file bytes; empty when the file cannot be read.
QByteArray ReadBytes(const QString& path);
// Writes bytes over a file; false when it cannot be written.
bool WriteBytes(const QString& path, const QByteArray& bytes);
// Runs Act once the program's own event loop runs with the window Window() gives shown. Start-up
// pumps events while it builds its windows, so a plain timer may fire before they exist.
void WhenRunning(std::function<QWidget*()> Window, std::function<void()> Act);
// Caps this process's address space at what it uses now plus RoomBytes (RLIMIT_AS): for a child
// process that must meet memory running out. False where the limit cannot be set.
bool LimitAddressSpace(qint64 RoomBytes);
// A child process's end for a death test: exit code 0 when Ok, else Why on stderr and code 1.
[[noreturn]] void EndChild(bool Ok, const QString& Why);
}  // namespace testenv

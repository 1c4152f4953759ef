#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class QFileDialog;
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
// Types Name into a file dialog's name field and accepts, as a user does. (QFileDialog::selectFile
// leaves the field as it is once the field has the focus, and the dialog would take the old name.)
void TypeFileNameAndAccept(QFileDialog* Dialog, const QString& Name);
}  // namespace testenv

#pragma once
#include <QByteArray>
#include <QString>

namespace testenv {
// A private working folder (also HOME) for the whole test program, created by the test main.
QString WorkDir();
// Path of a file under tests/fixtures.
QString Fixture(const QString& name);
// Whole-file bytes; empty when the file cannot be read.
QByteArray ReadBytes(const QString& path);
// Writes bytes over a file; false when it cannot be written.
bool WriteBytes(const QString& path, const QByteArray& bytes);
}  // namespace testenv

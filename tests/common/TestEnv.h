#pragma once
#include <QString>

namespace testenv {
// A private working folder (also HOME) for the whole test program, created by the test main.
QString WorkDir();
// Path of a file under tests/fixtures.
QString Fixture(const QString& name);
}  // namespace testenv

#pragma once
// The program's name for itself (message-box captions, the task bar) and its help file.
#include <QString>

void SetApplicationTitle(const QString& Title);
QString ApplicationTitle();
void SetApplicationHelpFile(const QString& FileName);
QString ApplicationHelpFile();

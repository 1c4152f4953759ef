#pragma once
// "~" backups of documents: Rocks.VXP is kept as Rocks~.vxp before Rocks.VXP is written again.
#include <QString>

// The backup name: "~" before the extension, the extension in lower case.
QString BackupFileName(const QString& FileName);
// Keeps the current contents of FileName under its backup name, a copy as private as the file,
// replacing an older backup in one step; FileName itself stays as it is. False when no backup
// could be made. (Saves make their backups themselves: see SafeWrite.h.)
bool BackupFile(const QString& FileName);

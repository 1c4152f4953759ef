#pragma once
// "~" backups of documents: Rocks.VXP is kept as Rocks~.vxp before Rocks.VXP is written again.
#include <QString>

// The backup name: "~" before the extension, the extension in lower case.
QString BackupFileName(const QString& FileName);
// Keeps the current contents of FileName under its backup name, replacing an older backup. The
// original stays in place until the new contents have been written over it, so a failed save
// never leaves the document without its file. Failures are ignored (false is returned).
bool BackupFile(const QString& FileName);

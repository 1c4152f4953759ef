#pragma once
// "~" backups of documents: Rocks.VXP is kept as Rocks~.vxp before Rocks.VXP is written again.
#include <QString>

// The backup name: "~" before the extension, the extension in lower case.
QString BackupFileName(const QString& FileName);
// Keeps the current contents of FileName under its backup name, replacing an older backup in one
// step; FileName itself stays as it is. The safe writer calls it once the new contents are
// complete, so a failed save never costs the older backup. Failures are ignored (false is
// returned).
bool BackupFile(const QString& FileName);

#pragma once
// "~" backups of documents: Rocks.VXP is kept as Rocks~.vxp before Rocks.VXP is written again.
#include <QString>

// The backup name: "~" before the extension, the extension in lower case.
QString BackupFileName(const QString& FileName);

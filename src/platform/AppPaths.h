#pragma once
// Where the program keeps the files it writes next to itself. The settings file ".\dezavu.ini" is
// taken from the current folder once, at start-up: later changes of the current folder (file
// dialogs, scripts) must not move it. When that folder cannot be written, a per-user folder takes
// its place.
#include <QString>

// The settings file's full path. Resolves from the current folder on the first call unless
// InitSettingsFileName ran before.
QString SettingsFileName();
// Resolves the settings file from the current folder now; called once at start-up.
void InitSettingsFileName();

// The per-user folder that stands in for an unwritable program or working folder.
QString UserDataFolder();
// Name in Folder when Folder is writable (or the file there is), otherwise Name in UserFolder; an
// existing copy in Folder seeds a new one in UserFolder so earlier settings are kept. Where the
// per-user file can be neither found nor made, Name in Folder all the same.
QString ResolveWritableFile(const QString& Folder, const QString& Name, const QString& UserFolder,
                            bool FolderWritable);
// True when a file can be created in Folder (probed, not guessed from permissions).
bool IsFolderWritable(const QString& Folder);

// Folder with a trailing separator, so that file names can be appended to it.
QString WithSeparator(const QString& Folder);

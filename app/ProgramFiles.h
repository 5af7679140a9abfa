#pragma once
// Where the program keeps and finds its files: the sample database
// "Sample.kvr", the explanation database "00.dll" and the settings. A program
// run from its build folder keeps both beside itself; an installed program
// (bin/ with share/qarn/kelo/00.dll beside it) finds "00.dll" in its data
// folder and keeps the sample in the user's data folder, as does a program
// whose folder cannot be written.

#include <QSettings>
#include <QString>

namespace ProgramFiles {

// The installation's data folder seen from the program's folder
// (bin/../share/qarn/kelo).
QString InstalledDataDir(const QString &programDir);
// The sample database: "Sample.kvr" in the program's folder when it is there
// or the folder is the user's to write, else in the user's data folder
// (which is made).
QString SamplePath(const QString &programDir);
// The explanation database: beside the program, in the installation's data
// folder, then in the desktop's data folders (qarn/kelo/00.dll); the first
// of these when it is nowhere. No folder given: the program's own.
QString StarDatabase(const QString &programDir);
// The settings under organisation "qarn", application "kelo" (on Windows the
// registry key software\qarn\kelo).
QSettings Settings();

}  // namespace ProgramFiles

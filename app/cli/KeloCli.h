#pragma once
// kelo-cli: the records database on the command line, on the same records
// layer as the program and under the same one-writer lock.
//
//   kelo-cli new FILE [--force]
//   kelo-cli check FILE
//   kelo-cli add FILE --name N --sex M|F --birth "YYYY-MM-DD HH:MM"
//                     [--lunar [--leap]] [--parent ID] [--private]
//   kelo-cli list FILE [--json]
//   kelo-cli export FILE --csv|--json
//   kelo-cli import FILE DATA.csv
//   kelo-cli event add FILE ID DATE KIND [--note TEXT]
//   kelo-cli events FILE [ID] [--json]
//   kelo-cli protect FILE | unprotect FILE
//
// --wait SECONDS, before the command or among its options, has a command
// that finds the file held by another Kelo program try again for that long.
//
// Exit status 0 when done, 1 when the file cannot be opened, read or
// written (the store's message on standard error), 2 for bad usage (the
// usage text on standard error) or a refused record (the details page's
// message).

#include "CliConsole.h"

#include <QString>
#include <QStringList>

enum class ExitStatus : int { Success = 0, Failed = 1, Refused = 2 };

// The usage text.
QString KeloCliUsage();

// Runs one command; arguments are those after the program's name.
int RunKeloCli(const QStringList &arguments, CliConsole &console);

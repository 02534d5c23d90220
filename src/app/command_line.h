// The command line: what the user asks for when starting the program.
//
// It is read before any display is opened, so that --help, --version and a
// usage error answer on a terminal without one. Every option is a row of the
// table in command_line.cpp, which both the parser and --help read.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QTextStream;

namespace ovaro {

// The exit statuses of the program.
constexpr int kExitSuccess = 0;
// --print: a value out of range, a file not 621 bytes, no file to read, no
// player; standard output that cannot be written; no display for the window.
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;  // a usage error: an unknown option, too many arguments
// --compare, as cmp and diff: 0 when nothing differs, 1 when something does,
// 2 for trouble (a usage error, a file that cannot be read, standard output
// that cannot be written).
constexpr int kExitSame = 0;
constexpr int kExitDifferent = 1;
constexpr int kExitTrouble = 2;

// What the program is asked to do. A further option is a row of that table
// and, when it asks for something else than the window, a field here that
// main acts on.
struct CommandLine {
  // The player's folder given as the argument, made absolute; it replaces the
  // drive scan. Without it the scan finds the player.
  std::optional<QString> playerFolder;
  // Set when the program ends here, without a window (--help, --version, a
  // usage error): its exit status. What it had to say is written already.
  std::optional<int> exitStatus;
  // --print: print every setting of a file instead of opening the window;
  // the file is printFile when given, else the player's, found as at start-up.
  bool print = false;
  std::optional<QString> printFile;
  // --compare A B: the settings of two files compared instead of the window;
  // each is a file, "ovaro" (the player's) or "sauvegarde" (the backup).
  std::optional<std::pair<QString, QString>> compareFiles;
};

// Reads arguments (the program's name first): what --help and --version
// print goes to out, usage errors go to err.
CommandLine readCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The same for main's own arguments, printing to standard output and error.
CommandLine readCommandLine(int argc, char* argv[]);

}  // namespace ovaro

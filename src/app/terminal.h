// What the program says on its terminal besides the command line's answers:
// a standard output that could not be written, and its other words there.
#pragma once

#include <QIODevice>
#include <QString>

namespace ovaro {

// To be called first of all: a program started with standard input, output
// or error closed would give that descriptor to the next file it opens (the
// player's file, a backup, Qt's own), which would then receive what is meant
// for the terminal. Each of them that is closed is opened on /dev/null, as
// GNU tools do; a closed standard output is remembered, and what the program
// prints then fails as a write there would.
void openClosedStandardDescriptors();

// The program's standard output, written straight to its file descriptor,
// that keeps the system's error of the first write that failed. What the
// program prints goes through it: a QTextStream on stdout itself would lose
// the error in the C library's buffer. It takes UTF-8, which goes to a file
// or a pipe as it is; on Windows a console is given the characters themselves
// (WriteConsoleW), whatever its code page.
QIODevice& standardOutput();
// The program's standard error, written in the same way.
QIODevice& standardError();

// To be called once everything is written to standardOutput() and flushed:
// when a write failed (a full disk, a closed pipe), says so on standard
// error, as GNU tools do, and gives failedStatus (1, or 2 for --compare, as
// cmp and diff give); otherwise gives status as it is.
int afterStandardOutput(int status, int failedStatus = 1);

// Says what on standard error, after the program's name and " : ".
void tellOnStandardError(const QString& what);

}  // namespace ovaro

// What the program says on its terminal besides the command line's answers:
// a standard output that could not be written, and no display for the window.
#pragma once

#include <QApplication>
#include <QIODevice>

#include <memory>

namespace ovaro {

// The program's standard output, written straight to its file descriptor,
// that keeps the system's error of the first write that failed. What the
// program prints goes through it: a QTextStream on stdout itself would lose
// the error in the C library's buffer.
QIODevice& standardOutput();

// To be called once everything is written to standardOutput() and flushed:
// when a write failed (a full disk, a closed pipe), says so on standard
// error, as GNU tools do, and gives status 1; otherwise gives status as it is.
int afterStandardOutput(int status);

// The application of the window. Without any display to open it on (no X
// server, no Wayland compositor), says so in French on standard error and
// ends the program with status 1, where Qt would abort with its English
// words. Qt's own messages while it opens the display are held back, and
// told as Qt tells them once the display is open.
std::unique_ptr<QApplication> openDisplay(int& argc, char* argv[]);

}  // namespace ovaro

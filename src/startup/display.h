// The window's application, opened on the desktop's display.
#pragma once

#include <QApplication>

#include <memory>

namespace ovaro {

// The application of the window. Without any display to open it on (no X
// server, no Wayland compositor), says so in French on standard error and
// ends the program with status 1, where Qt would abort with its English
// words. Qt's own messages while it opens the display are held back, and
// told as Qt tells them once the display is open.
std::unique_ptr<QApplication> openDisplay(int& argc, char* argv[]);

}  // namespace ovaro

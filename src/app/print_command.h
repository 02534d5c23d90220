// --print: every setting of a settings file on standard output, without a window.
#pragma once

#include <QString>

#include <optional>

class QTextStream;

namespace ovaro {

class Platform;

// Prints the settings of file, or, when it names a folder or is left out, of
// the player's file found in that folder or by the drive scan as start-up
// finds them, after a line that names that file. Gives the exit status: 0
// when the file is one the window loads without a complaint, 1 otherwise (or
// when there is no player to read).
int printSettingsCommand(Platform& platform, const std::optional<QString>& file, QTextStream& out, QTextStream& err);

}  // namespace ovaro

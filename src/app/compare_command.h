// --compare: the settings of two settings files that differ, without a window.
#pragma once

#include <QString>

class QTextStream;

namespace ovaro {

class Platform;

// Compares the settings of a and b, each a file, "ovaro" (the player's file,
// found by the drive scan as start-up finds it, and named first) or
// "sauvegarde" (the backup copy, where the window finds it, named first).
// Writes to out what start-up would say of a file of another length (after
// its name), the settings that differ, one per line, "page, label : in a →
// in b", and how many of the bytes that differ no setting shows; a file that
// cannot be read, or no player, to err. Gives the exit status: kExitSame,
// kExitDifferent, or kExitTrouble when a file could not be compared.
int compareSettingsCommand(Platform& platform, const QString& a, const QString& b, QTextStream& out,
                           QTextStream& err);

}  // namespace ovaro

// Why a Win32 call failed, from its error code (GetLastError()), in the
// program's French: the same words as errnoText gives for the errors of the
// C library.
#pragma once

#include <QString>

namespace ovaro {

// Every code a file operation can meet has the text of the matching C
// library error; any other is told in the system's own words, in the user's
// language, else as "erreur N du système".
QString windowsErrorText(unsigned long code);

}  // namespace ovaro

// Why a file operation failed, from the C library's errno, in the program's
// French: the reason shown after "L'écriture sur l'ovaro a échoué (...) :",
// and the one --print gives when its output cannot be written.
#pragma once

#include <QString>

namespace ovaro {

// Every error a file operation can meet has a text of the program's own; any
// other is "erreur N du système", with the error's symbolic name where the C
// library gives it (ENOMSG), never the system's English words.
QString errnoText(int err);

}  // namespace ovaro

// Qt's own texts in French.
#pragma once

#include <QCoreApplication>

namespace ovaro {

// Makes the standard parts of Qt's own dialogs speak French (Qt's
// translations, from Debian's qt6-translations-l10n). False when they are
// not installed: the dialogs then keep Qt's English words.
bool installQtFrench(QCoreApplication& app);

}  // namespace ovaro

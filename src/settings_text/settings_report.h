// A settings file as readable text, without the window: every setting on a
// line of its own, in French, named and valued as the pages show it.
//
//   Paramètres, Modes répétition : Répéter tout
//   Fréquences FM, A : 87,5
//   Egaliseur, jazz, 62 : 12
//
// A line is the page (the caption of its button), the setting's label, and
// " : " and the value; an equalizer gain is labelled by its preset and its
// band. A value the window would not accept is given as the file holds it,
// followed by " — " and what the window says of it:
//
//   Paramètres, Modes répétition : 9 — indice de mode de répétition en dehors de la plage
//   Général, Contraste : 10,1 — indice contraste ovaro en dehors de la plage
//   WOW-SRS-3D, True bass : 0x410002 — code de niveau inconnu
//
// Only QtCore: it needs no display.
#pragma once

#include "platform/platform.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QTextStream;

namespace ovaro {

struct SettingsReport {
  // 0 for a 621-byte file whose every value the window accepts, 1 otherwise.
  int status = 0;
  // The report. A file that is not 621 bytes long is still reported (as the
  // window loads it, the missing bytes 0), after the two texts start-up
  // shows for such a player's file: "attention 620", "je ne reconnait pas l'ovaro".
  QStringList lines;
  // The lines of the values the window refuses, as they stand in lines, in
  // their order there: what "Ecrire ovaro" tells of a file that switched it off.
  QStringList refused;
  // A file that cannot be read gives no report, and reason says why. When
  // its bytes were read and they are no settings file (longer than 800
  // bytes), error is the window's text for such a read; when nothing could
  // be read (missing, a folder, no permission), error is empty: the window's
  // text would blame the player's firmware for it.
  QString error;
  QString reason;
};

// The report of a settings file's bytes. decimalSeparator: the FM boxes' and
// the contrast's, fmBoxSeparator() as the window shows them.
SettingsReport reportSettings(QByteArrayView fileBytes, const QString& decimalSeparator);
// The report of the settings file at path, read as the window reads one.
SettingsReport reportSettingsFile(Platform& platform, const QString& path, const QString& decimalSeparator);

// Writes the report of the file at path to out, with the user's decimal
// separator, or the error (when there is one) and "path : reason" to err;
// gives the exit status.
int printSettings(Platform& platform, const QString& path, QTextStream& out, QTextStream& err);

}  // namespace ovaro

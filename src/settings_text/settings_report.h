// A settings file as data, without the window: one entry per setting, named
// and valued in French as the pages show it, and the bytes it stands for.
//
// Printed, an entry is a line: the page (the caption of its button), the
// setting's label, " : " and the value; an equalizer gain is labelled by its
// preset and its band.
//
//   Paramètres, Modes répétition : Répéter tout
//   Fréquences FM, A : 87,5
//   Egaliseur, jazz, 62 : 12
//
// A value the window would not accept is given as the file holds it, and
// printed followed by " — " and what the window says of it:
//
//   Paramètres, Modes répétition : 9 — indice de mode de répétition en dehors de la plage
//   Général, Contraste : 10,1 — indice contraste ovaro en dehors de la plage
//   WOW-SRS-3D, True bass : 0x410002 — code de niveau inconnu
//
// An entry is known by its page and its label (its key), never by where it
// stands in the list. Only QtCore: it needs no display.
#pragma once

#include "option_groups.h"
#include "platform/platform.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

namespace ovaro {

// What names a setting: its page and its label there ("jazz, 62" for a gain).
struct SettingKey {
  Page page;
  QString label;

  friend bool operator==(const SettingKey& a, const SettingKey& b) { return a.page == b.page && a.label == b.label; }
  friend bool operator!=(const SettingKey& a, const SettingKey& b) { return !(a == b); }
  // "Paramètres, Modes répétition"
  QString name() const;
};
inline size_t qHash(const SettingKey& key, size_t seed = 0) {
  return qHashMulti(seed, static_cast<int>(key.page), key.label);
}

// One setting of a file.
struct SettingEntry {
  Page page;
  QString label;
  QString value;       // as the window shows it; a refused one as the file holds it ("9", "10,1", "0x410002")
  QString refusal;     // what the window says of a value it refuses; empty for one it accepts
  QList<int> offsets;  // the file's bytes that hold it, in order: 1 for an index or the contrast, 3 otherwise

  SettingKey key() const { return {page, label}; }
  bool refused() const { return !refusal.isEmpty(); }
  // The value, and for a refused one " — " and the window's message.
  QString shownValue() const;
  // The line --print writes: "Paramètres, Modes répétition : Répéter tout".
  QString line() const;
};

struct SettingsReport {
  // 0 for a 621-byte file whose every value the window accepts, 1 otherwise.
  int status = 0;
  // For a file that is not 621 bytes long, the two texts start-up shows for
  // such a player's file: "attention 620", "je ne reconnait pas l'ovaro".
  // The entries then show the file as the window loads it, the missing bytes 0.
  QStringList warnings;
  // Every setting, page by page in the order of their buttons.
  QList<SettingEntry> entries;
  // Cells 0 to 620 as the window loads the file (the bytes it lacks 0):
  // what the entries were read from, and the bytes between them.
  QByteArray fileBytes;
  // A file that cannot be read gives no report, and reason says why. When
  // its bytes were read and they are no settings file (longer than 800
  // bytes), error is the window's text for such a read; when nothing could
  // be read (missing, a folder, no permission), error is empty: the window's
  // text would blame the player's firmware for it.
  QString error;
  QString reason;

  // The warnings, then one line per entry: what --print writes.
  QStringList lines() const;
  // The lines of the values the window refuses, in their order: what
  // "Ecrire ovaro" tells of a file that switched it off.
  QStringList refusedLines() const;
  // The entry of this key; null when there is none.
  const SettingEntry* find(const SettingKey& key) const;
};

// The report of a settings file's bytes. decimalSeparator: the FM boxes' and
// the contrast's, fmBoxSeparator() as the window shows them.
SettingsReport reportSettings(QByteArrayView fileBytes, const QString& decimalSeparator);
// The report of the settings file at path, read as the window reads one.
SettingsReport reportSettingsFile(Platform& platform, const QString& path, const QString& decimalSeparator);

// Writes the report of the file at path to out, with the user's decimal
// separator, or the error (when there is one) and "path : reason" to err,
// the path written as the system writes it; gives the exit status.
int printSettings(Platform& platform, const QString& path, QTextStream& out, QTextStream& err);
// The error and "path : reason" of a report that could not be made, to err.
void tellUnreadable(const SettingsReport& report, const QString& path, QTextStream& err);

}  // namespace ovaro

// Two settings files compared as the window shows them: the settings whose
// value differs, matched by their page and label, and how many of the bytes
// that no setting covers differ. --compare, the question before writing over
// a player's file that changed, and whatever else sets two files side by
// side use this one comparison. Only QtCore.
#pragma once

#include "settings_report.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace ovaro {

// A setting whose value differs, as the report shows each value (with the
// window's message for a refused one).
struct SettingDifference {
  SettingKey key;
  QString inA;
  QString inB;
  QList<int> offsets;  // the file's bytes that hold it
};

struct SettingsComparison {
  // The reports of both files: their warnings, their status, and for a file
  // that is no settings file (longer than 800 bytes) its error.
  SettingsReport a;
  SettingsReport b;
  // The settings that differ, in the order of A's report.
  QList<SettingDifference> differences;
  // Of the offsets 0 to 620 that no setting covers, how many hold different
  // bytes (a byte a file lacks being 0, as the window loads it).
  int uncoveredBytes = 0;
  // The bytes of settings whose value reads the same in both that differ
  // all the same: a gain's two high bytes, a level's two low ones, which
  // the window does not read.
  int unreadSettingBytes = 0;

  // Both files could be compared: each is a settings file.
  bool comparable() const { return a.error.isEmpty() && b.error.isEmpty(); }
  // The differing bytes that no difference shows: what the program does not show.
  int unshownBytes() const { return uncoveredBytes + unreadSettingBytes; }
  // Nothing differs: the window loads both to the same 621 bytes.
  bool same() const { return comparable() && differences.isEmpty() && unshownBytes() == 0; }
  // The window shows both the same and every byte no setting covers is the
  // same: they differ at most in bytes that the window does not read.
  bool sameSettings() const { return comparable() && differences.isEmpty() && uncoveredBytes == 0; }
};

// A's and B's bytes compared as the window would load each. decimalSeparator
// as for reportSettings.
SettingsComparison compareSettings(QByteArrayView a, QByteArrayView b, const QString& decimalSeparator);
// The same of their two reports, made beforehand (one file compared with many).
SettingsComparison compareSettings(const SettingsReport& a, const SettingsReport& b);

}  // namespace ovaro

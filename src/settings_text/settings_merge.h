// Three versions of the player's settings file merged setting by setting:
// what the program last read or wrote there (base), the window's image
// (mine), and the player's file as it is now (theirs, the player having
// saved its own settings, or another program having written it). The merge
// is theirs with the settings the owner changed since base put into it:
// what "Écrire seulement mes modifications" writes. Only QtCore.
#pragma once

#include "settings_report.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace ovaro {

struct SettingsMerge {
  // Theirs, with mine's bytes at the offsets of every setting in written;
  // every other byte is theirs, those no setting covers included. 621
  // bytes (the bytes a short file lacks 0, as the window loads it); empty
  // when one of the three is no settings file (longer than 800 bytes).
  QByteArray bytes;
  // The settings the merge changes on the player, in the order of the
  // report: those whose value the owner changed (base against mine) and
  // that the player does not hold already (theirs against mine).
  QList<SettingKey> written;
  // Of those, the ones the player changed too, to another value: the
  // owner's is written.
  QList<SettingKey> conflicts;
};

// A setting is changed where its value as the window shows it differs (a
// refused one with the window's message): bytes the window rewrites without
// changing the value (a level's two low bytes, a gain's two high bytes, the
// contrast's rounding to a multiple of 10) are no change, and stay theirs.
SettingsMerge mergeSettings(QByteArrayView base, QByteArrayView mine, QByteArrayView theirs);

}  // namespace ovaro

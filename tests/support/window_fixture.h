// A started window: a temporary machine with one player volume holding the
// given settings file, the program's folder beside it, and SettingsWindow after its
// start-up sequence.
#pragma once

#include "editor/settings_window.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"
#include "support/window_access.h"

#include <QTemporaryDir>

#include <memory>

namespace ovaro::test {

// Clicks an option button on its round indicator, where a user clicks.
void choose(QAbstractButton* option);
// The background colour of an FM box.
QColor boxColour(const QLineEdit* box);
// The entries of cityList, and the lines of stationList, as the lists show them.
QStringList cityEntries(const SettingsWindow& window);
QStringList stationLines(const SettingsWindow& window);
// Where the controls do not show what the image holds (an option group, a
// slider or its value label, a band of the chosen preset, the band controls
// usable while a preset is named), or empty.
QString controlsDisagree(const SettingsWindow& window);
// What every control of the pages shows, one line each (the option chosen
// in each group, the sliders and their labels, the preset list's text, each
// FM box's text and colour, the target box).
QStringList shownControls(const SettingsWindow& window);
// The button that shows a page.
QPushButton* pageButton(SettingsWindow& window, Page page);

class StartedWindow {
 public:
  // Starts on a player whose settings.dat holds these bytes; a backup and a
  // station directory beside the program when given.
  explicit StartedWindow(const QByteArray& playerFile, const QByteArray& backup = {},
                         const QByteArray& stations = {});

  SettingsWindow& window() { return *form_; }
  SettingsWindow* operator->() { return form_.get(); }
  FakePlatform& platform() { return platform_; }
  QString playerPath() const { return player_; }
  QString backupPath() const { return dir_.filePath(QStringLiteral("program/settings.dat")); }
  QString stationsPath() const { return dir_.filePath(QStringLiteral("program/station_fm2.csv")); }
  QByteArray playerBytes() const { return readBytes(player_); }
  // Replaces the player's file (the next "lire ovaro" reads it).
  void setPlayerBytes(const QByteArray& bytes) { writeBytes(player_, bytes); }
  // Reloads the window from these bytes, as "lire ovaro" after the player changed.
  void reload(const QByteArray& bytes);

 private:
  QTemporaryDir dir_;
  FakePlatform platform_;
  QString player_;
  std::unique_ptr<SettingsWindow> form_;
};

}  // namespace ovaro::test

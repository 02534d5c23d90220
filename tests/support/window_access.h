// WindowAccess: the tests' one way into the window's run state.
#pragma once

#include "editor/settings_window.h"

namespace ovaro::test {

// The window's run state, to set up what a user cannot reach through the
// controls: a file read by some other means, a box the next transfer fills, a
// write with no dialog in the way, the history's clock. Reading it needs no way in: the window's
// own image(), storage(), nextFmBox() and stationFilePath() show it; but for the undo stack, which
// no control shows.
struct WindowAccess {
  static SettingsImage& image(SettingsWindow& window) { return window.image_; }
  static Storage& storage(SettingsWindow& window) { return window.storage_; }
  static Player& player(SettingsWindow& window) { return window.player_; }
  static PlayerHistory& history(SettingsWindow& window) { return window.history_; }
  static qint16& nextFmBox(SettingsWindow& window) { return window.nextFmBox_; }
  // How many steps can be undone now.
  static int stepsToUndo(const SettingsWindow& window) { return window.undoStack_->index(); }
};

}  // namespace ovaro::test

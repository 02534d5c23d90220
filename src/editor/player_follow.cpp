// The window follows the player. Owners change a setting, write, unplug the
// player, listen, plug it back and adjust: the window notices when the
// player's volume goes away and when it comes back, at the same place or
// another, and "Ecrire ovaro" waits meanwhile. Nothing is read on its own:
// the settings shown stay as they are, written or not.
#include "settings_window.h"

#include "messages.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_comparison.h"

namespace ovaro {

void SettingsWindow::followPlayer() {
  platform_.watchVolumes([this] { lookForPlayer(); });
}

bool SettingsWindow::hasUnwrittenChanges() const {
  const std::optional<QByteArray>& onPlayer = storage_.lastPlayerBytes();
  return !onPlayer || *onPlayer != image_.fileBytes();
}

void SettingsWindow::lookForPlayer() {
  const bool wasAway = playerAway_;
  const PlayerSearch search = storage_.lookForPlayer();
  playerAway_ = !search.found;
  updateWriteButton();
  if (search.found) {
    otherPlayersTold_.clear();
    if (search.moved) showPlayerRoot(storage_.playerRoot());
    if (wasAway || search.moved) statusLine->setText(text::playerBack(storage_.playerRoot(), hasUnwrittenChanges()));
    return;
  }
  // Another player plugged in is told once, and never taken for this one.
  QStringList newOthers;
  for (const QString& root : search.otherPlayers)
    if (!otherPlayersTold_.contains(root)) newOthers << root;
  otherPlayersTold_ = search.otherPlayers;
  if (!newOthers.isEmpty())
    statusLine->setText(text::otherPlayer(newOthers.first(), hasUnwrittenChanges()));
  else if (!wasAway)
    statusLine->setText(text::playerAway(hasUnwrittenChanges()));
}

ChangedFileAnswer SettingsWindow::askAboutChangedFile(const QByteArray& onPlayer) {
  // The settings that differ, matched by page and label, in the words of
  // the settings report: the value on the player, then the one about to be
  // written; and how many bytes the pages do not show differ besides. The
  // player's file is compared as the window would load it, whatever its length.
  const SettingsComparison comparison = compareSettings(onPlayer, image_.fileBytes(), fmBoxSeparator());
  QStringList differences;
  for (const SettingDifference& d : comparison.differences)
    differences << text::changedSetting(d.key.name(), d.inA, d.inB);
  switch (platform_.ask(text::playerFileChanged(differences, comparison.unshownBytes()),
                        text::playerFileChangedAnswers(), text::kPlayerFileChangedDefault)) {
    case 0: return ChangedFileAnswer::kWrite;
    case 1: return ChangedFileAnswer::kRead;
    default: return ChangedFileAnswer::kCancel;
  }
}

}  // namespace ovaro

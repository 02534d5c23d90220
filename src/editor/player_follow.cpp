// The window follows the player. Owners change a setting, write, unplug the
// player, listen, plug it back and adjust: the window notices when the
// player's volume goes away and when it comes back, at the same place or
// another, and "Ecrire ovaro" waits meanwhile. Nothing is read on its own:
// the settings shown stay as they are, written or not. Where several players
// are plugged in, the window says so and lets the owner take another one.
#include "settings_window.h"

#include "messages.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_comparison.h"

namespace ovaro {

void SettingsWindow::followPlayer() {
  platform_.watchVolumes([this] { lookForPlayer(); });
}

bool SettingsWindow::hasUnwrittenChanges() const {
  const std::optional<QByteArray>& onPlayer = player_.lastBytes();
  return !onPlayer || *onPlayer != image_.fileBytes();
}

void SettingsWindow::lookForPlayer() {
  const Presence before = player_.presence();
  const PlayerLook look = player_.look();
  updateWriteButton();
  showPlayersFound();
  if (look.moved) showPlayerRoot(player_.root());
  const bool unsaved = hasUnwrittenChanges();
  switch (look.presence) {
    case Presence::kPresent:
      if (look.back || look.moved) statusLine->setText(text::playerBack(player_.root(), unsaved));
      return;
    case Presence::kCannotTell:
      if (before != Presence::kCannotTell) statusLine->setText(text::cannotTellPlayer(player_.root(), unsaved));
      return;
    case Presence::kAway:
      // Another player plugged in is told once, and never taken for this one.
      if (!look.newOtherPlayers.isEmpty())
        statusLine->setText(text::otherPlayer(look.newOtherPlayers.first(), unsaved));
      else if (before == Presence::kPresent)
        statusLine->setText(text::playerAway(unsaved));
      return;
  }
}

void SettingsWindow::showPlayersFound() {
  const QList<PlayerFile>& found = player_.found();
  const bool several = found.size() > 1;
  playersFoundLabel->setVisible(several);
  playerChoice->setVisible(several);
  if (!several) return;
  playersFoundLabel->setText(text::playersFound(found.size()));
  playerChoice->setAccessibleName(playersFoundLabel->text());
  const QSignalBlocker quiet(playerChoice);
  playerChoice->clear();
  for (const PlayerFile& player : found) {
    const std::optional<quint32> serial = player.volume ? player.volume->serial : std::nullopt;
    playerChoice->addItem(text::foundPlayer(player.root, player.label, serial));
    if (player.path() == player_.filePath()) playerChoice->setCurrentIndex(playerChoice->count() - 1);
  }
}

void SettingsWindow::choosePlayer(int index) {
  const QList<PlayerFile> found = player_.found();
  if (index < 0 || index >= found.size() || found[index].path() == player_.filePath()) return;
  const PlayerFile& chosen = found[index];  // found is a copy: record() changes the player's own list
  // Read as "lire ovaro" reads, once the owner agrees to leave unwritten changes.
  // Enter gives the answer that loses nothing.
  if (hasUnwrittenChanges() && platform_.ask(text::readOtherPlayer(chosen.root), text::readOtherPlayerAnswers(),
                                             int(text::readOtherPlayerAnswers().size()) - 1) != 0) {
    showPlayersFound();
    return;
  }
  player_.record(chosen, found);
  if (chosen.volume) rememberChosenPlayer(platform_, *chosen.volume);
  showPlayerRoot(chosen.root);
  readingBackup_ = false;
  loadControlsFromImage();
  updateWriteButton();
  showPlayersFound();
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

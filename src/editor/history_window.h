// HistoryWindow: the history of the player's file, as the "Historique"
// button of the home page shows it.
//
// The entries newest first, each with when it was kept, the player's serial
// and how many settings differ from the window; for the one chosen, the
// settings that differ (page, label, value then, value now) in the words of
// the settings report. "Charger dans la fenêtre" hands its bytes to the
// window as the user's edit; nothing is written. It also says where the
// history and the backup copy are kept.
//
// It is modal to the window: what it compares with is the window as it
// stands, which nothing changes while it is open (no edit, no write, no
// read), so that its counts and its table stay true until it closes.
#pragma once

#include "player/history.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTreeWidget>

namespace ovaro {

class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  // Every entry of history, compared with now (the bytes of the window's
  // settings file); backupPath: where "Sauvegarde " writes.
  HistoryWindow(const PlayerHistory& history, const QByteArray& now, const QString& backupPath, QWidget* parent);

  QScrollArea* scroll = nullptr;  // the whole content, scrolled on a screen too small for it
  QLabel* introText = nullptr;
  QTreeWidget* entryList = nullptr;  // one row per entry, newest first
  QLabel* differencesCaption = nullptr;
  QTableWidget* differenceTable = nullptr;  // the chosen entry's settings that differ
  QLabel* summaryLine = nullptr;            // the rest of what differs, or why nothing is shown
  QLabel* placesText = nullptr;             // where the history and the backup are kept
  QPushButton* loadButton = nullptr;        // "Charger dans la fenêtre"
  QPushButton* closeButton = nullptr;       // "Fermer"

 signals:
  // The chosen entry's bytes, to be put into the window as the user's edit.
  void loadRequested(const QByteArray& bytes);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Kept {
    HistoryEntry entry;
    QByteArray bytes;
    QString failure;  // why it could not be read
  };
  void listEntries(const PlayerHistory& history);
  // The entry of the list's current row; null for none.
  const Kept* chosen() const;
  void showChosen();
  void loadChosen();

  QByteArray now_;
  QString separator_;
  QList<Kept> kept_;
};

}  // namespace ovaro

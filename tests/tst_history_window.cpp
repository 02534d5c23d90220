// The history in the window: the "Historique" button of the home page, the
// history window it opens (the entries newest first, how far each is from the
// window, the settings that differ, where the files are kept), an entry
// loaded as the user's edit, and a history that cannot be kept, said before
// the write goes on. On the fake platform, whose history folder is the
// test's own.
#include "editor/history_window.h"
#include "editor/layout.h"
#include "messages.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_comparison.h"
#include "startup/startup.h"
#include "support/settings_files.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QHeaderView>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The history window the window shows (one closed before may still wait
// for its deletion).
HistoryWindow* shownHistory(SettingsWindow& window) {
  for (HistoryWindow* shown : window.findChildren<HistoryWindow*>())
    if (shown->isVisible() && QTest::qWaitForWindowExposed(shown)) return shown;
  return nullptr;
}

// A started window whose history's clock starts a day from now (after the
// entry of its first read) and goes a minute further at each entry.
struct Started {
  explicit Started(const QByteArray& bytes) : w(bytes) {
    WindowAccess::history(w.window()).clock = [this] { return when = when.addSecs(60); };
  }
  // Opens the history window as a click does.
  HistoryWindow* open() {
    w->showPage(Page::General);
    QTest::mouseClick(w->historyButton, Qt::LeftButton);
    return shownHistory(w.window());
  }
  void write() { QTest::mouseClick(w->writePlayerButton, Qt::LeftButton); }

  StartedWindow w;
  QDateTime when = QDateTime::currentDateTimeUtc().addDays(1);
};

QString shownTime(const QDateTime& utc) { return utc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

QStringList row(const QTreeWidget* list, int index) {
  const QTreeWidgetItem* item = list->topLevelItem(index);
  return {item->text(0), item->text(1), item->text(2)};
}

QList<QStringList> tableRows(const QTableWidget* table) {
  QList<QStringList> rows;
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
    rows << cells;
  }
  return rows;
}

// The settings that differ between two files, as the table shows them.
QList<QStringList> differences(const QByteArray& then, const QByteArray& now) {
  QList<QStringList> rows;
  for (const SettingDifference& d : compareSettings(then, now, fmBoxSeparator()).differences)
    rows << QStringList{pageCaption(d.key.page), d.key.label, d.inA, d.inB};
  return rows;
}

}  // namespace

class TestHistoryWindow : public QObject {
  Q_OBJECT

 private slots:
  void buttonOnTheHomePage();
  void entriesNewestFirst();
  void loadedAsTheUsersEdit();
  void refusedValueLoadedAsALoadWould();
  void wherefilesAreKept();
  void modalWhileOpen();
  void notKeptSaidBeforeTheWrite();
  void notKeptSaidAtTheFirstRead();
};

void TestHistoryWindow::buttonOnTheHomePage() {
  StartedWindow w(cleanSettingsFile(31));
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  QPushButton* button = w->historyButton;
  QCOMPARE(button->objectName(), QStringLiteral("historique"));
  QCOMPARE(button->text(), text::kHistoryButton);
  // In the free area of the home page, right of "Contraste", clear of the
  // player chooser above it.
  QCOMPARE(button->parentWidget(), w->clientArea);
  const QRect free(twipsToPixels(4455), twipsToPixels(3840), twipsToPixels(6855 - 4455), twipsToPixels(6735 - 3840));
  QVERIFY2(free.contains(button->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(button->x())
                                                             .arg(button->y())
                                                             .arg(button->width())
                                                             .arg(button->height())));
  QVERIFY(!button->geometry().intersects(w->general.contrastFrame->geometry()));
  QVERIFY(!button->geometry().intersects(w->playerChoice->geometry()));
  // On the home page only.
  QVERIFY(button->isVisible());
  for (const Page page : {Page::Fm, Page::Parameters, Page::Equalizer, Page::Srs}) {
    w->showPage(page);
    QVERIFY(!button->isVisible());
  }
  QTest::mouseClick(w->generalPageButton, Qt::LeftButton);
  QVERIFY(button->isVisible());
  // Its hint in the hint line, and for a screen reader.
  QTest::mouseMove(button);
  // The whole hint (the line shows as many of its words as it has room for).
  QCOMPARE(w->hintLine->accessibleDescription(), text::kHistoryHint);
  QCOMPARE(button->accessibleDescription(), text::kHistoryHint);
  // From the keyboard: Tab reaches it after the contrast, Space opens the window.
  w->general.contrastSlider->setFocus();
  QTest::keyClick(w->general.contrastSlider, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), button);
  QTest::keyClick(button, Qt::Key_Space);
  HistoryWindow* shown = shownHistory(w.window());
  QVERIFY(shown);
  QCOMPARE(shown->windowTitle(), text::kHistoryTitle);
  // The keyboard in its list of entries; Escape closes it.
  QCOMPARE(shown->focusWidget(), shown->entryList);
  QTest::keyClick(shown->entryList, Qt::Key_Escape);
  QVERIFY(!shown->isVisible());
}

void TestHistoryWindow::entriesNewestFirst() {
  // Read at start-up (A), then two writes: A before the first (the repeat
  // mode changed), B before the second (the contrast changed); the window
  // holds C.
  SettingsImage image;
  image.load(cleanSettingsFile(32));
  image.setIndex(field::repeatMode, 0);
  image.encodeContrast(3);
  const QByteArray a = image.fileBytes();
  Started s(a);
  choose(s.w->parameters.repeatModeGroup->button(2));
  s.write();
  const QByteArray b = s.w.playerBytes();
  const QDateTime first = s.when;
  s.w->general.contrastSlider->setLevel(8);
  s.write();
  const QDateTime second = s.when;
  const QByteArray c = s.w.playerBytes();
  QCOMPARE(c, s.w->image().fileBytes());

  HistoryWindow* shown = s.open();
  QVERIFY(shown);
  QTreeWidget* list = shown->entryList;
  QCOMPARE(list->topLevelItemCount(), 3);
  QCOMPARE(list->headerItem()->text(0), text::historyEntryColumns()[0]);
  // The serial of the player's volume as the system tells it (none for a
  // folder of the test's on Linux; under Wine, the drive's).
  FileResult failure;
  const std::unique_ptr<HeldFile> held = s.w.platform().openFile(s.w.playerPath(), failure);
  QVERIFY(held);
  const QString serial = text::playerSerial(held->identity().volume.serial);
  QCOMPARE(row(list, 0), (QStringList{shownTime(second), serial, text::historyDifferenceCount(1, 0)}));
  QCOMPARE(row(list, 1), (QStringList{shownTime(first), serial, text::historyDifferenceCount(2, 0)}));
  QCOMPARE(row(list, 2)[2], text::historyDifferenceCount(2, 0));
  // The newest chosen first: the contrast, then and now.
  QCOMPARE(list->currentItem(), list->topLevelItem(0));
  QCOMPARE(
      tableRows(shown->differenceTable),
      (QList<QStringList>{{pageCaption(Page::General), kContrastCaption, QStringLiteral("3"), QStringLiteral("8")}}));
  QCOMPARE(tableRows(shown->differenceTable), differences(b, c));
  QCOMPARE(shown->summaryLine->text(), QString());
  // Another one, from the keyboard.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  QCOMPARE(list->currentItem(), list->topLevelItem(1));
  QCOMPARE(tableRows(shown->differenceTable), differences(a, c));
  QCOMPARE(shown->differenceTable->rowCount(), 2);
  QVERIFY(shown->loadButton->isEnabled());
  shown->reject();

  // An entry the same as the window, and one of another player with a serial.
  VolumeIdentity other;
  other.serial = 0x5678EF01;
  QVERIFY(WindowAccess::history(s.w.window()).keepBeforeWrite(c, other));
  shown = s.open();
  QCOMPARE(row(shown->entryList, 0),
           (QStringList{shownTime(s.when), QStringLiteral("n° 5678-EF01"), QStringLiteral("identique")}));
  QCOMPARE(shown->differenceTable->rowCount(), 0);
  QCOMPARE(shown->summaryLine->text(), text::kHistorySameAsWindow);
  shown->reject();
}

void TestHistoryWindow::loadedAsTheUsersEdit() {
  // The entry's settings in every control, the unsaved warning, nothing
  // written; "Ecrire ovaro" writes them, keeping what the player held first.
  Started s(cleanSettingsFile(33));
  const QByteArray read = s.w.playerBytes();
  const int repeat = s.w->parameters.repeatModeGroup->selected();
  choose(s.w->parameters.repeatModeGroup->button((repeat + 1) % 3));
  s.w->fm.boxes[2]->setText(QStringLiteral("99,9"));
  s.w->fm.validateButton->click();
  s.write();
  const QByteArray written = s.w.playerBytes();
  QVERIFY(written != read);

  HistoryWindow* shown = s.open();
  QCOMPARE(shown->entryList->topLevelItemCount(), 2);  // the first read, then before the write: both "read"
  shown->entryList->setFocus();
  QTest::keyClick(shown->entryList, Qt::Key_Down);
  QTest::keyClick(shown->entryList, Qt::Key_Return);  // Enter loads the entry chosen
  QVERIFY(!shown->isVisible());
  QCOMPARE(s.w->image().fileBytes(), read);
  QCOMPARE(s.w->parameters.repeatModeGroup->selected(), repeat);
  QCOMPARE(s.w->statusLine->text(), text::kUnsavedWarning);
  QCOMPARE(s.w.playerBytes(), written);  // nothing written
  QCOMPARE(s.w.platform().messages, QStringList());
  QVERIFY(s.w->writePlayerButton->isEnabled());
  // The window reads as after a load of that file.
  StartedWindow fresh(read);
  for (std::size_t k = 0; k < s.w->fm.boxes.size(); ++k)
    QCOMPARE(s.w->fm.boxes[k]->text(), fresh->fm.boxes[k]->text());
  QCOMPARE(s.w->general.contrastSlider->level(), fresh->general.contrastSlider->level());
  QCOMPARE(s.w->equalizer.bandSliders[0]->level(), fresh->equalizer.bandSliders[0]->level());

  s.write();
  QCOMPARE(s.w.playerBytes(), read);
  QCOMPARE(s.w->statusLine->text(), text::kWrittenToPlayer);
  shown = s.open();
  QCOMPARE(shown->entryList->topLevelItemCount(), 3);
  QCOMPARE(shown->entryList->topLevelItem(0)->text(2), text::historyDifferenceCount(2, 0));  // the file before
  shown->reject();
}

void TestHistoryWindow::refusedValueLoadedAsALoadWould() {
  // A file the player held with a repeat mode beyond its buttons: the
  // loader's message, the first button chosen, "Ecrire ovaro" off.
  Started s(cleanSettingsFile(34));
  QByteArray bad = cleanSettingsFile(35);
  bad[field::repeatMode.offset] = 9;
  QVERIFY(WindowAccess::history(s.w.window()).keepBeforeWrite(bad, VolumeIdentity()));
  HistoryWindow* shown = s.open();
  QCOMPARE(shown->entryList->topLevelItem(0)->text(2),
           text::historyDifferenceCount(
               compareSettings(bad, s.w->image().fileBytes(), fmBoxSeparator()).differences.size(), 0));
  QTest::mouseClick(shown->loadButton, Qt::LeftButton);
  QCOMPARE(s.w.platform().messages, QStringList{text::kRepeatModeOutOfRange});
  QCOMPARE(s.w->parameters.repeatModeGroup->selected(), 0);
  QVERIFY(!s.w->writePlayerButton->isEnabled());
  QCOMPARE(s.w->statusLine->text(), text::kUnsavedWarning);
}

void TestHistoryWindow::wherefilesAreKept() {
  // Where the history and the backup are, as the system writes paths; an
  // empty history says how it fills.
  Started s(cleanSettingsFile(36));
  QDir(s.w.platform().historyFolder()).removeRecursively();
  HistoryWindow* shown = s.open();
  QCOMPARE(shown->entryList->topLevelItemCount(), 0);
  QCOMPARE(shown->summaryLine->text(), text::kHistoryEmpty);
  QVERIFY(!shown->loadButton->isEnabled());
  QCOMPARE(shown->placesText->text(), text::historyKeptIn(s.w.platform().historyFolder()) + QLatin1Char('\n') +
                                          text::backupKeptIn(s.w->storage().backupPath()));
  QVERIFY(shown->placesText->text().contains(text::shownPath(s.w.backupPath())));
  shown->reject();
}

void TestHistoryWindow::modalWhileOpen() {
  // What it compares with stays as it is while it is open: the window takes
  // no click, and nothing is written.
  Started s(cleanSettingsFile(37));
  choose(s.w->parameters.repeatModeGroup->button((s.w->parameters.repeatModeGroup->selected() + 1) % 3));
  s.w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&s.w.window()));
  const QByteArray before = s.w.playerBytes();
  HistoryWindow* shown = s.open();
  QVERIFY(shown->isModal());
  QCOMPARE(shown->windowModality(), Qt::WindowModal);
  QCOMPARE(QApplication::activeModalWidget(), shown);
  // A click on "Ecrire ovaro" as the system hands it to the window.
  const auto clickWrite = [&] {
    QPushButton* button = s.w->writePlayerButton;
    QTest::mouseClick(s.w->windowHandle(), Qt::LeftButton, {}, button->mapTo(&s.w.window(), button->rect().center()));
    QCoreApplication::processEvents();
  };
  clickWrite();
  QCOMPARE(s.w.playerBytes(), before);
  shown->reject();
  clickWrite();
  QCOMPARE(s.w.playerBytes(), s.w->image().fileBytes());
}

void TestHistoryWindow::notKeptSaidBeforeTheWrite() {
  // A history folder that cannot be made (a file stands in its way, which
  // stops root too): said, with its reason, while the player's file still
  // holds what it held; then written.
  Started s(cleanSettingsFile(38));
  QTemporaryDir dir;
  writeBytes(dir.filePath(QStringLiteral("file")), "a file");
  const QString folder = dir.filePath(QStringLiteral("file/history/"));
  s.w.platform().setHistoryFolder(folder);
  const QByteArray before = s.w.playerBytes();
  QList<QByteArray> onPlayer;
  s.w.platform().onMessage = [&](const QString&) { onPlayer << s.w.playerBytes(); };
  choose(s.w->parameters.repeatModeGroup->button((s.w->parameters.repeatModeGroup->selected() + 1) % 3));
  s.write();
  QCOMPARE(s.w.platform().messages,
           QStringList{text::historyNotKeptBeforeWrite(folder, text::folderNotCreated(folder))});
  QCOMPARE(onPlayer, QList<QByteArray>{before});
  QCOMPARE(s.w.playerBytes(), s.w->image().fileBytes());
  QCOMPARE(s.w->statusLine->text(), text::kWrittenToPlayer);
}

void TestHistoryWindow::notKeptSaidAtTheFirstRead() {
  // The next run, its history folder read-only (a file in its way): the
  // start-up says so, and the window comes all the same.
  StartedWindow w(cleanSettingsFile(39));
  QTemporaryDir dir;
  writeBytes(dir.filePath(QStringLiteral("file")), "a file");
  const QString folder = dir.filePath(QStringLiteral("file/history/"));
  w.platform().setHistoryFolder(folder);
  SettingsWindow next(w.platform());
  QVERIFY(runStartup(next));
  QCOMPARE(w.platform().messages, QStringList{text::historyNotKeptAfterRead(folder, text::folderNotCreated(folder))});
  QCOMPARE(next.image().fileBytes(), cleanSettingsFile(39));
  QCOMPARE(next.statusLine->text(), text::kFileLoaded);
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"

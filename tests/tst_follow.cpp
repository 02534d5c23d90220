// The window follows the player: unplugged, it waits for it with "Ecrire
// ovaro" off; plugged back, at the same place or another, it takes it up
// again; another player is never taken for it. Volumes come and go on the
// fake platform, as folders, with serials given by the test.
#include "messages.h"
#include "startup/startup.h"
#include "support/settings_files.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

constexpr quint32 kPlayerSerial = 0x1234ABCD;
constexpr quint32 kOtherSerial = 0x5678EF01;

// A machine whose volumes are folders: the player, and a disk that holds no
// settings.dat (so that the drive list is never empty).
class Machine {
 public:
  explicit Machine(const QByteArray& playerFile) : playerFile_(playerFile) {
    QDir().mkpath(path(QStringLiteral("program")));
    platform.setProgramFolder(path(QStringLiteral("program")));
    QDir().mkpath(path(QStringLiteral("disk")));
    platform.addVolume(path(QStringLiteral("disk")));
  }
  QString path(const QString& name) const { return dir_.filePath(name); }
  // A volume named name holding a settings.dat of these bytes, with a
  // serial (none: a file system that keeps none) and a size.
  QString plug(const QString& name, std::optional<quint32> serial, const QByteArray& bytes, qint64 size = 16 << 20) {
    const QString root = path(name) + QStringLiteral("/");
    writeBytes(root + QStringLiteral("SETTINGS.DAT"), bytes);
    platform.addVolume(root, {}, name);
    platform.setSerial(root, serial);
    platform.setMedium(root, {}, size);
    return root;
  }
  QString plugPlayer(const QString& name, std::optional<quint32> serial) { return plug(name, serial, playerFile_); }
  // The volume's folder goes out of the way, its files still there (the
  // files made next are other files, whose numbers cannot be the old ones').
  void unplug(const QString& name) {
    platform.removeVolume(path(name));
    platform.clearSerial(path(name));
    QVERIFY(QDir().rename(path(name), path(name + QStringLiteral(".gone%1").arg(++unplugged_))));
  }

  FakePlatform platform;

 private:
  QTemporaryDir dir_;
  QByteArray playerFile_;
  int unplugged_ = 0;
};

}  // namespace

class TestFollow : public QObject {
  Q_OBJECT

 private slots:
  void followsThePlayer_data();
  void followsThePlayer();
  void changedFileIsShownBeforeTheWrite();
  void loadersRewritesAreNoChange();
  void writeFollowsAMoveNotYetHeard();
  void choosingAmongSeveralPlayers();
  void changedFileQuestion_data();
  void changedFileQuestion();
  void writingOnlyMyChanges_data();
  void writingOnlyMyChanges();
};

void TestFollow::followsThePlayer_data() {
  // steps, done in order after start-up on the player at "OVARO": "edit"
  // (a setting changed), "write", "read" ("lire ovaro"), "unplug", "plug
  // PLACE" (the player back at PLACE), "twin PLACE" (a disk with the
  // player's serial but another size), "other PLACE" (another player at
  // PLACE); then what the window shows and where "Ecrire ovaro" writes.
  QTest::addColumn<QString>("serial");  // the player's volume's: "1234ABCD", "none", or "0" (formatted with 0)
  QTest::addColumn<bool>("badFile");    // its file has a value out of range
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("status");    // "away", "back", "other", "cannot" or "loaded"
  QTest::addColumn<QString>("writesTo");  // the place "Ecrire ovaro" writes to; empty: disabled
  QTest::addColumn<QString>("rootShown");
  const QString serial = QStringLiteral("1234ABCD");
  const QString none = QStringLiteral("none");
  const QString zero = QStringLiteral("0");
  const QString edit = QStringLiteral("edit");
  const QString unplug = QStringLiteral("unplug");

  QTest::newRow("unplugged") << serial << false << QStringList{edit, unplug} << "away"
                             << ""
                             << "OVARO";
  QTest::newRow("unplugged once written")
      << serial << false << QStringList{edit, QStringLiteral("write"), unplug} << "away"
      << ""
      << "OVARO";
  QTest::newRow("back at the same place")
      << serial << false << QStringList{edit, unplug, QStringLiteral("plug OVARO")} << "back"
      << "OVARO"
      << "OVARO";
  QTest::newRow("back elsewhere") << serial << false << QStringList{edit, unplug, QStringLiteral("plug OVARO1")}
                                  << "back"
                                  << "OVARO1"
                                  << "OVARO1";
  QTest::newRow("back elsewhere, its old place taken")
      << serial << false << QStringList{edit, unplug, QStringLiteral("other OVARO"), QStringLiteral("plug OVARO1")}
      << "back"
      << "OVARO1"
      << "OVARO1";
  QTest::newRow("another player in its place")
      << serial << false << QStringList{edit, unplug, QStringLiteral("other OVARO")} << "other"
      << ""
      << "OVARO";
  QTest::newRow("its serial, another size: a second player of the model")
      << serial << false << QStringList{edit, unplug, QStringLiteral("twin OVARO")} << "other"
      << ""
      << "OVARO";
  QTest::newRow("a bad file's switch stays off")
      << serial << true << QStringList{unplug, QStringLiteral("plug OVARO1")} << "back"
      << ""
      << "OVARO1";
  QTest::newRow("no serial: mounted again, it cannot be told")
      << none << false << QStringList{edit, unplug, QStringLiteral("plug OVARO")} << "cannot"
      << ""
      << "OVARO";
  QTest::newRow("no serial: mounted again and read, the player again")
      << none << false << QStringList{edit, unplug, QStringLiteral("plug OVARO"), QStringLiteral("read")} << "loaded"
      << "OVARO"
      << "OVARO";
  QTest::newRow("no serial: the disk that could not be told unplugged too")
      << none << false << QStringList{edit, unplug, QStringLiteral("plug OVARO"), unplug} << "away"
      << ""
      << "OVARO";
  QTest::newRow("no serial: never followed elsewhere")
      << none << false << QStringList{edit, unplug, QStringLiteral("plug OVARO1")} << "away"
      << ""
      << "OVARO";
  QTest::newRow("serial 0 is no serial, at the same place")
      << zero << false << QStringList{edit, unplug, QStringLiteral("plug OVARO")} << "cannot"
      << ""
      << "OVARO";
  QTest::newRow("serial 0 is no serial, at another place")
      << zero << false << QStringList{edit, unplug, QStringLiteral("plug OVARO1")} << "away"
      << ""
      << "OVARO";
  QTest::newRow("another disk mounted, the player stays")
      << serial << false << QStringList{edit, QStringLiteral("other OTHER")} << "loaded"
      << "OVARO"
      << "OVARO";
}

void TestFollow::followsThePlayer() {
  QFETCH(QString, serial);
  QFETCH(bool, badFile);
  QFETCH(QStringList, steps);
  QFETCH(QString, status);
  QFETCH(QString, writesTo);
  QFETCH(QString, rootShown);
  QByteArray file = cleanSettingsFile(4);
  if (badFile) file[field::repeatMode.offset] = 9;
  Machine m(file);
  const std::optional<quint32> playerSerial = serial == QStringLiteral("none") ? std::nullopt
                                              : serial == QStringLiteral("0")  ? std::optional<quint32>(0)
                                                                              : std::optional<quint32>(kPlayerSerial);
  m.plugPlayer(QStringLiteral("OVARO"), playerSerial);
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QVERIFY(m.platform.watchingVolumes());
  QCOMPARE(window.writePlayerButton->isEnabled(), !badFile);
  const QStringList startMessages = m.platform.messages;
  const QByteArray other = cleanSettingsFile(77);
  for (const QString& step : steps) {
    const QString place = step.section(QLatin1Char(' '), 1);
    if (step == QStringLiteral("edit"))
      test::WindowAccess::image(window).setIndex(field::repeatMode,
                                                 window.image().index(field::repeatMode) == 1 ? 2 : 1);
    if (step == QStringLiteral("write")) QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
    if (step == QStringLiteral("read")) QTest::mouseClick(window.reloadButton, Qt::LeftButton);
    if (step == QStringLiteral("unplug")) m.unplug(QStringLiteral("OVARO"));
    if (step.startsWith(QStringLiteral("plug "))) m.plugPlayer(place, playerSerial);
    if (step.startsWith(QStringLiteral("twin "))) m.plug(place, playerSerial, other, 32 << 20);
    if (step.startsWith(QStringLiteral("other "))) m.plug(place, kOtherSerial, other);
    if (step != QStringLiteral("edit") && step != QStringLiteral("write") && step != QStringLiteral("read"))
      m.platform.volumesChanged();
  }
  // Changed and not written since: the texts about the player say so too.
  const bool unsaved = steps.contains(QStringLiteral("edit")) &&
                       steps.lastIndexOf(QStringLiteral("edit")) > steps.lastIndexOf(QStringLiteral("write")) &&
                       !steps.contains(QStringLiteral("read"));
  const QString root = m.path(rootShown) + QStringLiteral("/");
  const QString expected =
      status == QStringLiteral("away")     ? text::playerAway(unsaved)
      : status == QStringLiteral("back")   ? text::playerBack(QDir::toNativeSeparators(root), unsaved)
      : status == QStringLiteral("cannot") ? text::cannotTellPlayer(QDir::toNativeSeparators(root), unsaved)
      : status == QStringLiteral("other")
          ? text::otherPlayer(QDir::toNativeSeparators(m.path(QStringLiteral("OVARO")) + QStringLiteral("/")),
                              unsaved)
      : status == QStringLiteral("written") ? text::kWrittenToPlayer
                                            : text::kFileLoaded;
  QCOMPARE(window.statusLine->text(), expected);
  QCOMPARE(window.playerRootLabel->path(), QDir::toNativeSeparators(root));
  QCOMPARE(window.writePlayerButton->isEnabled(), !writesTo.isEmpty());
  // Off, its hint says why.
  const QString why = status == QStringLiteral("cannot")
                          ? text::writeOffWhileCannotTell(QDir::toNativeSeparators(root))
                          : text::kWriteOffWhilePlayerAway;
  QCOMPARE(window.writePlayerButton->accessibleDescription().contains(why), writesTo.isEmpty() && !badFile);
  QCOMPARE(m.platform.messages, startMessages);  // the coming and going is told in the status line only
  if (status == QStringLiteral("away") || status == QStringLiteral("cannot")) {
    // A change made meanwhile does not hide that the player is away.
    QTest::mouseClick(window.parametersPageButton, Qt::LeftButton);
    choose(window.parameters.repeatModeGroup->button(window.parameters.repeatModeGroup->selected() == 3 ? 4 : 3));
    QCOMPARE(window.statusLine->text(), status == QStringLiteral("away")
                                            ? text::playerAway(true)
                                            : text::cannotTellPlayer(QDir::toNativeSeparators(root), true));
  }
  const QByteArray atItsPlace = readBytes(m.path(QStringLiteral("OVARO")) + QStringLiteral("/SETTINGS.DAT"));
  if (writesTo.isEmpty()) {
    // Whatever is tried, nothing is written.
    test::WindowAccess::player(window).write(window.image().fileBytes());
    QCOMPARE(readBytes(m.path(QStringLiteral("OVARO")) + QStringLiteral("/SETTINGS.DAT")), atItsPlace);
    return;
  }
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer);
  QCOMPARE(readBytes(m.path(writesTo) + QStringLiteral("/SETTINGS.DAT")), window.image().fileBytes());
  if (steps.contains(QStringLiteral("other OVARO")))
    QCOMPARE(readBytes(m.path(QStringLiteral("OVARO")) + QStringLiteral("/SETTINGS.DAT")), other);
  if (steps.contains(QStringLiteral("other OTHER")))
    QCOMPARE(readBytes(m.path(QStringLiteral("OTHER")) + QStringLiteral("/SETTINGS.DAT")), other);
}

void TestFollow::changedFileIsShownBeforeTheWrite() {
  // The player saved its own settings while it was unplugged: the question
  // names what differs, in the words of the settings report.
  Machine m(cleanSettingsFile(4));
  m.plugPlayer(QStringLiteral("OVARO"), kPlayerSerial);
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  const int ours = window.image().index(field::repeatMode) == 1 ? 2 : 1;
  test::WindowAccess::image(window).setIndex(field::repeatMode, ours);
  m.unplug(QStringLiteral("OVARO"));
  m.platform.volumesChanged();
  QByteArray saved = cleanSettingsFile(4);
  saved[field::autoOff.offset] = saved[field::autoOff.offset] == 0 ? 1 : 0;
  m.plug(QStringLiteral("OVARO1"), kPlayerSerial, saved);
  m.platform.volumesChanged();
  m.platform.answerQueue << text::kPlayerFileChangedDefault;  // "Annuler"
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(m.platform.questions.size(), 1);
  const QString question = m.platform.questions.first();
  QVERIFY2(question.contains(QStringLiteral("Paramètres, Modes répétition : ")), qPrintable(question));
  QVERIFY2(question.contains(QStringLiteral("Paramètres, extinction automatique : ")), qPrintable(question));
  QCOMPARE(question.count(QStringLiteral(" sur l'ovaro, ")), 2);
  QCOMPARE(readBytes(m.path(QStringLiteral("OVARO1")) + QStringLiteral("/SETTINGS.DAT")), saved);
  // "lire ovaro" instead: the player's own settings are shown.
  m.platform.answerQueue << text::kPlayerFileChangedRead;
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(window.image().fileBytes(), saved);
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
}

void TestFollow::loadersRewritesAreNoChange() {
  // The loader rewrites a level's code in its usual three bytes and the
  // contrast to a multiple of 10 as it sets their sliders: the settings
  // shown are still the player's, and the status line says nothing of
  // unwritten changes when the player goes.
  const int trubass = field::trubassLevel.offset;
  const QByteArray file =
      edited(cleanSettingsFile(4), {{trubass, 55}, {trubass + 1, 52}, {trubass + 2, 51}, {field::contrast, 31}});
  Machine m(file);
  m.plugPlayer(QStringLiteral("OVARO"), kPlayerSerial);
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QCOMPARE(window.srs.trubassSlider->level(), 4);
  QVERIFY(window.image().fileBytes() != file);
  QVERIFY(!window.hasUnwrittenChanges());
  m.unplug(QStringLiteral("OVARO"));
  m.platform.volumesChanged();
  QCOMPARE(window.statusLine->text(), text::playerAway(false));
  // A setting changed is one.
  test::WindowAccess::image(window).setIndex(field::repeatMode, window.image().index(field::repeatMode) == 1 ? 2 : 1);
  QVERIFY(window.hasUnwrittenChanges());
}

void TestFollow::writeFollowsAMoveNotYetHeard() {
  // "Ecrire ovaro" pressed before the window has heard that the player
  // moved (within the moment the mount watch waits): the write looks for it
  // first, writes there, and says where.
  Machine m(cleanSettingsFile(4));
  m.plugPlayer(QStringLiteral("OVARO"), kPlayerSerial);
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  test::WindowAccess::image(window).setIndex(field::repeatMode, window.image().index(field::repeatMode) == 1 ? 2 : 1);
  m.unplug(QStringLiteral("OVARO"));
  const QString moved = m.plugPlayer(QStringLiteral("OVARO1"), kPlayerSerial);
  QVERIFY(window.writePlayerButton->isEnabled());  // nothing heard yet
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(m.platform.messages, QStringList());
  QCOMPARE(window.statusLine->text(), text::writtenToPlayerAt(QDir::toNativeSeparators(moved)));
  QCOMPARE(window.playerRootLabel->path(), QDir::toNativeSeparators(moved));
  QCOMPARE(readBytes(moved + QStringLiteral("SETTINGS.DAT")), window.image().fileBytes());
}

void TestFollow::choosingAmongSeveralPlayers() {
  // Two players plugged in: start-up takes the last one in the drive list,
  // and says there are two; the owner takes the other, which is read as
  // "lire ovaro" reads, after a question when there are unwritten changes,
  // and taken at the next start.
  const QByteArray first = cleanSettingsFile(4);
  const QByteArray second = cleanSettingsFile(5);
  Machine m(first);
  const QString a = m.plug(QStringLiteral("OVARO_A"), kPlayerSerial, first);
  const QString b = m.plug(QStringLiteral("OVARO_B"), kOtherSerial, second);
  auto started = std::make_unique<SettingsWindow>(m.platform);
  SettingsWindow& window = *started;
  QVERIFY(runStartup(window));
  QCOMPARE(window.player().root(), b);
  QVERIFY(window.playerChoice->isVisibleTo(&window));
  QCOMPARE(window.playersFoundLabel->text(), text::playersFound(2));
  QCOMPARE(window.playerChoice->count(), 2);
  QCOMPARE(window.playerChoice->itemText(0),
           text::foundPlayer(QDir::toNativeSeparators(a), QStringLiteral("OVARO_A"), kPlayerSerial));
  QVERIFY2(window.playerChoice->itemText(1).endsWith(QStringLiteral(" — OVARO_B — n° 5678-EF01")),
           qPrintable(window.playerChoice->itemText(1)));
  QCOMPARE(window.playerChoice->currentIndex(), 1);
  QCOMPARE(window.playerChoice->toolTip(), window.playerChoice->itemText(1));  // whole, however long
  QCOMPARE(m.platform.messages, QStringList());                                // the start stays silent

  // Unwritten changes: asked first; "Annuler" keeps everything.
  test::WindowAccess::image(window).setIndex(field::repeatMode, window.image().index(field::repeatMode) == 1 ? 2 : 1);
  const QByteArray edited = window.image().fileBytes();
  m.platform.answerQueue << 1;
  window.playerChoice->activated(0);
  QCOMPARE(m.platform.questions, QStringList{text::readOtherPlayer(QDir::toNativeSeparators(a))});
  QCOMPARE(window.player().root(), b);
  QCOMPARE(window.playerChoice->currentIndex(), 1);
  QCOMPARE(window.image().fileBytes(), edited);
  // "Lire cet ovaro": the other one is read and is the player now.
  m.platform.answerQueue << 0;
  window.playerChoice->activated(0);
  QCOMPARE(window.player().root(), a);
  QCOMPARE(window.playerRootLabel->path(), QDir::toNativeSeparators(a));
  QCOMPARE(window.image().fileBytes(), first);
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
  QCOMPARE(window.playerChoice->currentIndex(), 0);
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(readBytes(b + QStringLiteral("SETTINGS.DAT")), second);  // the other one is left alone

  // The next start takes the one chosen, while it is plugged in.
  started.reset();
  SettingsWindow next(m.platform);
  QVERIFY(runStartup(next));
  QCOMPARE(next.player().root(), a);
  m.unplug(QStringLiteral("OVARO_A"));
  SettingsWindow without(m.platform);
  QVERIFY(runStartup(without));
  QCOMPARE(without.player().root(), b);
  QVERIFY(!without.playerChoice->isVisibleTo(&without));
}

void TestFollow::changedFileQuestion_data() {
  // The player's file as the window read it, what the player holds when
  // "Ecrire ovaro" is pressed, and the question: each setting that differs
  // (on the player, then to write) and how many other bytes differ.
  QTest::addColumn<QByteArray>("read");
  QTest::addColumn<QByteArray>("onPlayer");
  QTest::addColumn<QStringList>("settings");
  QTest::addColumn<int>("unshownBytes");
  const QByteArray clean = cleanSettingsFile(6);
  const QString repeat = QStringLiteral("Paramètres, Modes répétition");
  const QStringList repeatChanged{
      text::changedSetting(repeat, QStringLiteral("Répéter tout"), QStringLiteral("Répéter 1"))};
  // Cut to 620 bytes: its report starts with two warnings, which shift nothing.
  const QByteArray lastByteSet = edited(clean, {{213, 1}, {620, 0x5A}});
  QTest::newRow("620 bytes, the repeat mode apart, the lost byte not 0")
      << lastByteSet << edited(lastByteSet, {{213, 2}}).left(620) << repeatChanged << 1;
  const QByteArray lastByteZero = edited(clean, {{213, 1}, {620, 0}});
  QTest::newRow("620 bytes, the repeat mode apart, the lost byte 0")
      << lastByteZero << edited(lastByteZero, {{213, 2}}).left(620) << repeatChanged << 0;
  // Bytes no setting covers: the player's own, said before they are written over.
  const auto flipped = [&clean](std::initializer_list<int> offsets) {
    QByteArray bytes = clean;
    for (int offset : offsets) bytes[offset] = char(~bytes[offset]);
    return bytes;
  };
  QTest::newRow("three bytes no setting covers") << clean << flipped({0, 500, 616}) << QStringList() << 3;
  QTest::newRow("one byte no setting covers") << clean << flipped({110}) << QStringList() << 1;
  QTest::newRow("a setting and two other bytes")
      << edited(clean, {{213, 1}}) << edited(flipped({1, 2}), {{213, 2}}) << repeatChanged << 2;
}

void TestFollow::changedFileQuestion() {
  QFETCH(QByteArray, read);
  QFETCH(QByteArray, onPlayer);
  QFETCH(QStringList, settings);
  QFETCH(int, unshownBytes);
  StartedWindow w(read);
  w.setPlayerBytes(onPlayer);
  w.platform().unqueuedAnswer = -1;  // Escape
  QTest::mouseClick(w->writePlayerButton, Qt::LeftButton);
  // Nothing was changed here: writing only the owner's changes would change nothing.
  QCOMPARE(w.platform().questions, QStringList{text::playerFileChanged(settings, unshownBytes, 0)});
  QCOMPARE(w.platform().offeredAnswers, text::playerFileChangedAnswers());
  // Enter gives the answer that writes nothing.
  QCOMPARE(w.platform().offeredAnswers.value(w.platform().offeredDefault), QStringLiteral("Annuler"));
  QCOMPARE(w.playerBytes(), onPlayer);
}

void TestFollow::writingOnlyMyChanges_data() {
  // The repeat mode the owner chooses (-1: none), what the player saved
  // meanwhile (repeat mode, power-off), and the question's lines.
  QTest::addColumn<int>("mine");
  QTest::addColumn<int>("theirRepeat");
  QTest::addColumn<int>("theirPowerOff");
  QTest::addColumn<QStringList>("settings");
  QTest::addColumn<int>("ownerChanges");
  const QString repeat = QStringLiteral("Paramètres, Modes répétition");
  const QString powerOff = QStringLiteral("Paramètres, extinction automatique");
  // The file read: "Répéter 1", "désactivé".
  QTest::newRow("different settings") << 2 << 1 << 4
                                      << QStringList{text::changedSetting(repeat, QStringLiteral("Répéter 1"),
                                                                          QStringLiteral("Répéter tout"),
                                                                          text::ChangedBy::kOwner),
                                                     text::changedSetting(powerOff, QStringLiteral("10 mn"),
                                                                          QStringLiteral("désactivé"))}
                                      << 1;
  QTest::newRow("the same setting") << 2 << 3 << 0
                                    << QStringList{text::changedSetting(repeat, QStringLiteral("Shuffle"),
                                                                        QStringLiteral("Répéter tout"),
                                                                        text::ChangedBy::kBoth)}
                                    << 1;
  QTest::newRow("nothing of mine") << -1 << 1 << 4
                                   << QStringList{text::changedSetting(powerOff, QStringLiteral("10 mn"),
                                                                       QStringLiteral("désactivé"))}
                                   << 0;
}

void TestFollow::writingOnlyMyChanges() {
  // "Écrire seulement mes modifications": the player's file with the owner's
  // changes put into it is written, the window shows it, and Ctrl+Z gives
  // back what the window showed before (the player's file stays written).
  QFETCH(int, mine);
  QFETCH(int, theirRepeat);
  QFETCH(int, theirPowerOff);
  QFETCH(QStringList, settings);
  QFETCH(int, ownerChanges);
  const QByteArray read = edited(cleanSettingsFile(6), {{field::repeatMode.offset, 1}, {field::autoOff.offset, 0}});
  StartedWindow w(read);
  SettingsWindow& window = w.window();
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QTest::mouseClick(window.parametersPageButton, Qt::LeftButton);
  if (mine >= 0) choose(window.parameters.repeatModeGroup->button(mine));
  const QByteArray shown = window.image().fileBytes();
  // The player saved its own settings, and bytes no setting covers.
  const QByteArray theirs = edited(
      read,
      {{field::repeatMode.offset, theirRepeat}, {field::autoOff.offset, theirPowerOff}, {0, uchar(read[0]) ^ 0xFF}});
  w.setPlayerBytes(theirs);
  w.platform().answerQueue << text::kPlayerFileChangedWriteMine;
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(w.platform().questions, QStringList{text::playerFileChanged(settings, 1, ownerChanges)});
  const QByteArray merged = mine >= 0 ? edited(theirs, {{field::repeatMode.offset, mine}}) : theirs;
  QCOMPARE(w.playerBytes(), merged);
  QCOMPARE(window.image().fileBytes(), merged);
  QCOMPARE(window.parameters.autoOffGroup->selected(), theirPowerOff);
  QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer + text::kMergedIntoPlayer);
  QCOMPARE(w.platform().messages, QStringList());
  // Undone: what the window showed before, which the player does not hold.
  QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(window.image().fileBytes(), shown);
  QCOMPARE(window.parameters.autoOffGroup->selected(), 0);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  QCOMPARE(w.playerBytes(), merged);
  QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(window.image().fileBytes(), merged);
  QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer + text::kMergedIntoPlayer);
}

QTEST_MAIN(TestFollow)
#include "tst_follow.moc"

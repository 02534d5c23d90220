// The history of the player's file, on real files: what the file held kept
// before each write (a failed one too) and at the first read of a player in
// the run when it is not already that player's newest entry; never an entry
// over another; the entries that go; and a history that cannot be kept (a
// folder that cannot be written, a read-only volume, a full disk), which is
// said before the write goes on and stops no write.
#include "image/fields.h"
#include "messages.h"
#include "player/history.h"
#include "player/player.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"
#ifdef OVARO_VOLUMES
#include "support/volumes.h"
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace ovaro;
using namespace ovaro::test;

Q_DECLARE_METATYPE(ovaro::WriteOutcome::Kind)

namespace {

#ifdef OVARO_VOLUMES
// The read-only and full volumes stay inside this test, where it may mount.
const bool kPrivateMounts = enterPrivateMounts();
#endif

constexpr quint32 kPlayerSerial = 0x1234ABCD;
constexpr quint32 kOtherSerial = 0x5678EF01;

VolumeIdentity volumeOf(std::optional<quint32> serial, qint64 size = 0) {
  VolumeIdentity volume;
  volume.serial = serial;
  volume.size = size;
  return volume;
}

bool runsAsRoot() {
#ifdef Q_OS_WIN
  return false;
#else
  return ::geteuid() == 0;
#endif
}

QStringList names(std::initializer_list<const char*> latin1) {
  QStringList out;
  for (const char* name : latin1) out << QLatin1String(name);
  return out;
}

// Every name in a folder, hidden ones included.
QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A new file of these bytes renamed over the one at path, as editors save.
void renameOver(const QByteArray& bytes, const QString& path) {
  const QString fresh = path + QStringLiteral(".new");
  writeBytes(fresh, bytes);
#ifdef Q_OS_WIN
  MoveFileExW(reinterpret_cast<const wchar_t*>(fresh.utf16()), reinterpret_cast<const wchar_t*>(path.utf16()),
              MOVEFILE_REPLACE_EXISTING);
#else
  std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData());
#endif
}

// A player on a volume with a serial, whose history the player keeps in
// historyFolder (by default a folder of the test's), its clock a second
// further at every entry.
struct Machine {
  explicit Machine(const QByteArray& bytes, std::optional<quint32> serial = kPlayerSerial, const QString& folder = {})
      : root(dir.filePath(QStringLiteral("player/"))),
        file(root + QStringLiteral("settings.dat")),
        historyFolder(folder.isEmpty() ? dir.filePath(QStringLiteral("history/")) : folder) {
    writeBytes(file, bytes);
    platform.addVolume(root);
    platform.setSerial(root, serial);
    platform.setMedium(root, {});  // nothing more of its volume than its serial
    platform.setHistoryFolder(historyFolder);
    history.clock = [this] { return now = now.addSecs(1); };
    player.record({root, QStringLiteral("settings.dat"), {}, {}}, {});
    player.keepHistory(&history, [this](KeptWhen when, const QString& reason) {
      notKept << reason;
      notKeptWhen << when;
      playerWhenTold << readBytes(file);
    });
  }
  // The bytes of every entry, newest first.
  QList<QByteArray> kept() const {
    QList<QByteArray> out;
    for (const HistoryEntry& entry : history.entries()) {
      QByteArray bytes;
      if (!history.read(entry, bytes)) bytes = "(unreadable)";
      out << bytes;
    }
    return out;
  }

  QTemporaryDir dir;
  FakePlatform platform;
  QString root;
  QString file;
  QString historyFolder;
  PlayerHistory history{platform};
  Player player{platform};
  QDateTime now{QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC};
  QStringList notKept;               // every reason told
  QList<KeptWhen> notKeptWhen;       // and when
  QList<QByteArray> playerWhenTold;  // what the player's file held when it was told
};

}  // namespace

class TestHistory : public QObject {
  Q_OBJECT

 private slots:
  void keptBeforeEachWrite_data();
  void keptBeforeEachWrite();
  void entryNamedByTimeAndSerial();
  void firstReadKeptWhenItDiffers_data();
  void firstReadKeptWhenItDiffers();
  void neverOverAnotherEntry();
  void entriesThatGo_data();
  void entriesThatGo();
  void historyThatCannotBeKept_data();
  void historyThatCannotBeKept();
};

void TestHistory::keptBeforeEachWrite_data() {
  // What happens, what the write comes to, and the entries then, newest
  // first, by the names of their bytes: "old", the player's file at the
  // start; "theirs", the player's own save since; "renamed", a file renamed
  // over it; "first", the first image written.
  QTest::addColumn<QString>("scenario");
  QTest::addColumn<WriteOutcome::Kind>("outcome");
  QTest::addColumn<QStringList>("entries");
  QTest::newRow("a write") << "write" << WriteOutcome::Kind::kWritten << names({"old"});
  QTest::newRow("two writes") << "twice" << WriteOutcome::Kind::kWritten << names({"first", "old"});
  QTest::newRow("a write the medium refuses") << "refused" << WriteOutcome::Kind::kFailed << names({"old"});
  QTest::newRow("half a write, then an error") << "half" << WriteOutcome::Kind::kFailed << names({"old"});
  QTest::newRow("the player is not there") << "gone" << WriteOutcome::Kind::kNotThePlayer << QStringList();
  // Read first (kept: the history is empty), then the player saves its own.
  QTest::newRow("changed on the player, written anyway")
      << "changed-write" << WriteOutcome::Kind::kWritten << names({"theirs", "old"});
  QTest::newRow("changed on the player, cancelled: what it holds is kept all the same")
      << "changed-cancel" << WriteOutcome::Kind::kCancelled << names({"theirs", "old"});
#ifndef Q_OS_WIN
  // (Windows refuses to replace a file that a program holds open.)
  QTest::newRow("a file renamed over it while the question is open: both kept")
      << "renamed" << WriteOutcome::Kind::kWritten << names({"renamed", "theirs", "old"});
#endif
}

void TestHistory::keptBeforeEachWrite() {
  QFETCH(QString, scenario);
  QFETCH(WriteOutcome::Kind, outcome);
  QFETCH(QStringList, entries);
  const QHash<QString, QByteArray> named{{QStringLiteral("old"), patternBytes(621, 1)},
                                         {QStringLiteral("theirs"), patternBytes(621, 2)},
                                         {QStringLiteral("renamed"), patternBytes(621, 3)},
                                         {QStringLiteral("first"), patternBytes(621, 4)}};
  Machine machine(named[QStringLiteral("old")]);
  const QByteArray image = patternBytes(621, 5);
  int writes = 0;  // of the medium's
  int asked = 0;   // questions
  if (scenario == QStringLiteral("refused"))
    machine.platform.writeOverride = [](const QByteArray&, const FakePlatform::RealWrite&) {
      return FileResult::failure(text::kMediumFull);
    };
  if (scenario == QStringLiteral("half")) {
    machine.platform.writeOverride = [&](const QByteArray& bytes, const FakePlatform::RealWrite& real) {
      if (writes++ == 0)
        return (void)real(bytes.left(300) + named[QStringLiteral("old")].mid(300)),
               FileResult::failure(text::kInputOutputError);
      return real(bytes);
    };
  }
  if (scenario == QStringLiteral("gone")) QVERIFY(QFile::remove(machine.file));
  if (scenario == QStringLiteral("twice"))
    QCOMPARE(machine.player.write(named[QStringLiteral("first")]).kind, WriteOutcome::Kind::kWritten);
  ChangedFileQuestion question;
  if (scenario.startsWith(QStringLiteral("changed")) || scenario == QStringLiteral("renamed")) {
    QByteArray bytes;
    QCOMPARE(machine.player.read(bytes).kind, PlayerRead::Kind::kRead);
    QCOMPARE(machine.kept(), QList<QByteArray>{named[QStringLiteral("old")]});  // the first read
    writeBytes(machine.file, named[QStringLiteral("theirs")]);
    question = [&, scenario](const QByteArray&) {
      if (scenario == QStringLiteral("renamed") && asked++ == 0)
        renameOver(named[QStringLiteral("renamed")], machine.file);
      return scenario == QStringLiteral("changed-cancel") ? ChangedFileAnswer::kCancel : ChangedFileAnswer::kWrite;
    };
  }
  QCOMPARE(machine.player.write(image, question).kind, outcome);
  QList<QByteArray> expected;
  for (const QString& name : entries) expected << named[name];
  QCOMPARE(machine.kept(), expected);
  QCOMPARE(machine.notKept, QStringList());
  if (outcome == WriteOutcome::Kind::kWritten) QCOMPARE(readBytes(machine.file), image);
}

void TestHistory::entryNamedByTimeAndSerial() {
  // The time (UTC, to the millisecond) and the player's serial, as the
  // window shows serials; a volume without one says so.
  const QByteArray bytes = patternBytes(621, 1);
  for (const std::optional<quint32> serial : {std::optional<quint32>(kPlayerSerial), std::optional<quint32>()}) {
    Machine machine(bytes, serial);
    machine.history.clock = [] { return QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26, 123), Qt::UTC); };
    QCOMPARE(machine.player.write(patternBytes(621, 2)).kind, WriteOutcome::Kind::kWritten);
    const QStringList names = namesIn(machine.historyFolder);
    QCOMPARE(names.size(), 1);
    const QString tag = historyVolumeTag(volumeOf(serial));
    QCOMPARE(names.first(), (serial ? QStringLiteral("20260314-150926-123_1234-ABCD_")
                                    : QStringLiteral("20260314-150926-123_sans-serie_")) +
                                tag + QStringLiteral(".dat"));
    QCOMPARE(readBytes(machine.historyFolder + names.first()), bytes);
    const QList<HistoryEntry> entries = machine.history.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().time, QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26, 123), Qt::UTC));
    QCOMPARE(entries.first().serial, serial);
    QCOMPARE(entries.first().volume, tag);
  }
}

void TestHistory::firstReadKeptWhenItDiffers_data() {
  // The entries there before the run, oldest first, as "volume:bytes":
  // "player" (the player's own volume), "other" (another serial), "bigger"
  // (the player's serial on a volume of another size); "read" is what the
  // player's file holds, "else" other bytes. Then whether the read is kept.
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<bool>("serial");
  QTest::addColumn<bool>("kept");
  QTest::newRow("no history yet") << QStringList() << true << true;
  QTest::newRow("the player's newest entry holds the same") << names({"player:read"}) << true << false;
  QTest::newRow("the player's newest entry holds other bytes")
      << names({"player:read", "player:else"}) << true << true;
  QTest::newRow("another player's entry after the player's own")
      << names({"player:read", "other:else"}) << true << false;
  QTest::newRow("only another player's entry holds the same") << names({"other:read"}) << true << true;
  QTest::newRow("the same serial on a volume of another size") << names({"bigger:read"}) << true << true;
  QTest::newRow("no serial, the newest entry of a volume without one the same")
      << names({"player:read"}) << false << false;
}

void TestHistory::firstReadKeptWhenItDiffers() {
  QFETCH(QStringList, before);
  QFETCH(bool, serial);
  QFETCH(bool, kept);
  constexpr qint64 kSize = 16 << 20;
  const QByteArray onPlayer = patternBytes(621, 1);
  const QByteArray other = patternBytes(621, 2);
  Machine machine(onPlayer, serial ? std::optional<quint32>(kPlayerSerial) : std::nullopt);
  machine.platform.setMedium(machine.root, {}, kSize);
  const QHash<QString, VolumeIdentity> volumes{
      {QStringLiteral("player"), volumeOf(serial ? std::optional<quint32>(kPlayerSerial) : std::nullopt, kSize)},
      {QStringLiteral("other"), volumeOf(kOtherSerial, kSize)},
      {QStringLiteral("bigger"), volumeOf(kPlayerSerial, 2 * kSize)}};
  {
    // An earlier run's.
    PlayerHistory earlier(machine.platform);
    earlier.clock = machine.history.clock;
    for (const QString& entry : before) {
      const QStringList parts = entry.split(QLatin1Char(':'));
      QVERIFY(earlier.keepBeforeWrite(parts[1] == QStringLiteral("read") ? onPlayer : other, volumes[parts[0]]));
    }
  }
  const qsizetype entriesBefore = machine.kept().size();
  QByteArray bytes;
  QCOMPARE(machine.player.read(bytes).kind, PlayerRead::Kind::kRead);
  QCOMPARE(machine.kept().size(), entriesBefore + (kept ? 1 : 0));
  if (kept) QCOMPARE(machine.kept().first(), onPlayer);
  const QList<HistoryEntry> entries = machine.history.entries();
  if (kept) QCOMPARE(entries.first().volume, historyVolumeTag(volumes[QStringLiteral("player")]));
  // The next reads of the run keep nothing, whatever the file holds.
  writeBytes(machine.file, patternBytes(621, 3));
  QCOMPARE(machine.player.read(bytes).kind, PlayerRead::Kind::kRead);
  QCOMPARE(machine.kept().size(), entriesBefore + (kept ? 1 : 0));
  QCOMPARE(machine.notKept, QStringList());
}

void TestHistory::neverOverAnotherEntry() {
  // Entries of one millisecond each get a name of their own, and a name
  // already taken (another run of the program, or a file the user put
  // there) is left as it is.
  Machine machine(patternBytes(621, 1));
  const QDateTime moment(QDate(2026, 3, 14), QTime(15, 9, 26, 123), Qt::UTC);
  machine.history.clock = [moment] { return moment; };
  const VolumeIdentity volume = volumeOf(kPlayerSerial);
  QVERIFY(machine.history.keepBeforeWrite(patternBytes(621, 2), volume));
  QVERIFY(machine.history.keepBeforeWrite(patternBytes(621, 3), volume));
  const QByteArray someoneElse = "someone else's";
  writeBytes(machine.historyFolder + historyEntryName(moment, volume, 3), someoneElse);
  QVERIFY(machine.history.keepBeforeWrite(patternBytes(621, 4), volume));
  QStringList expected{historyEntryName(moment, volume, 1), historyEntryName(moment, volume, 2),
                       historyEntryName(moment, volume, 3), historyEntryName(moment, volume, 4)};
  expected.sort();
  QCOMPARE(namesIn(machine.historyFolder), expected);
  QCOMPARE(readBytes(machine.historyFolder + historyEntryName(moment, volume, 3)), someoneElse);
  // Newest first: the later sequence of a millisecond is the newer.
  QCOMPARE(machine.kept(),
           (QList<QByteArray>{patternBytes(621, 4), someoneElse, patternBytes(621, 3), patternBytes(621, 2)}));
}

void TestHistory::entriesThatGo_data() {
  // The entries there before one more is kept, newest first, by their age
  // in days; how many are left after it.
  QTest::addColumn<QList<int>>("ages");
  QTest::addColumn<int>("left");
  auto many = [](int count, int age) { return QList<int>(count, age); };
  QTest::newRow("fewer than 50, all older than a year") << many(40, 400) << 41;
  QTest::newRow("the newest 50 stay whatever their age") << many(60, 400) << 50;
  QTest::newRow("beyond 50, younger than a year") << many(60, 300) << 61;
  QTest::newRow("beyond 50: a day short of a year stays, a day past it goes")
      << many(50, 10) + QList<int>{364, 366} << 52;
  QTest::newRow("never more than 1000, however young") << many(1000, 1) << 1000;
}

void TestHistory::entriesThatGo() {
  QFETCH(QList<int>, ages);
  QFETCH(int, left);
  Machine machine(patternBytes(621, 1));
  const QDateTime now(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);
  machine.history.clock = [now] { return now; };
  const VolumeIdentity volume = volumeOf(kPlayerSerial);
  QStringList names;
  for (int i = 0; i < ages.size(); ++i) {
    // A second apart within a day, the newest first.
    names << historyEntryName(now.addDays(-ages[i]).addSecs(-i), volume);
    writeBytes(machine.historyFolder + names.last(), patternBytes(621, unsigned(10 + i)));
  }
  // Files that are no entries stay, whatever happens.
  const QStringList others{QStringLiteral("notes.txt"), names.value(0) + QStringLiteral(".bak")};
  for (const QString& other : others) writeBytes(machine.historyFolder + other, "not an entry");
  QVERIFY(machine.history.keepBeforeWrite(patternBytes(621, 2), volume));
  const QList<HistoryEntry> entries = machine.history.entries();
  QCOMPARE(entries.size(), left);
  QCOMPARE(entries.first().time, now);
  // Those left: the new one and the newest others, but for those older than
  // a year beyond the first 50.
  QStringList expected{historyEntryName(now, volume)};
  for (int i = 0; i < ages.size() && expected.size() < PlayerHistory::kMostEntries; ++i)
    if (expected.size() < PlayerHistory::kKeptWhateverTheirAge || ages[i] < 365) expected << names[i];
  QStringList found;
  for (const HistoryEntry& entry : entries) found << entry.fileName;
  QCOMPARE(found, expected);
  for (const QString& other : others) QCOMPARE(readBytes(machine.historyFolder + other), QByteArray("not an entry"));
}

void TestHistory::historyThatCannotBeKept_data() {
  // Where the history folder cannot take an entry, and why the user is told.
  QTest::addColumn<QString>("where");
  QTest::addColumn<QString>("reason");  // "folder": the folder cannot be made
  QTest::newRow("a folder the user may not write in") << "permissions" << text::kAccessDenied;
  QTest::newRow("a file where the folder would be") << "file"
                                                    << "folder";
  QTest::newRow("a read-only volume (a read-only bind mount)") << "read-only" << text::kReadOnlyMedium;
  QTest::newRow("a full disk (a tmpfs of 64 KiB)") << "full" << text::kMediumFull;
}

void TestHistory::historyThatCannotBeKept() {
  QFETCH(QString, where);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  QString folder = dir.filePath(QStringLiteral("history/"));
  QDir().mkpath(folder);
#ifdef OVARO_VOLUMES
  std::unique_ptr<Mount> mount;
#endif
  if (where == QStringLiteral("permissions")) {
#ifdef Q_OS_WIN
    QSKIP("Windows: a folder's permissions are its access list, which the test does not set");
#endif
    if (runsAsRoot()) QSKIP("as root, permission bits stop no write (the read-only bind mount stands for it)");
    // (Empty, it goes with the test's folder all the same.)
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
  }
  if (where == QStringLiteral("file")) {
    writeBytes(dir.filePath(QStringLiteral("file")), "a file");
    folder = dir.filePath(QStringLiteral("file/history/"));
    reason = text::folderNotCreated(folder);
  }
  if (where == QStringLiteral("read-only") || where == QStringLiteral("full")) {
#ifdef OVARO_VOLUMES
    if (const QString why = whyNoMounts({}); !why.isEmpty()) QSKIP(qPrintable(why));
    QString why;
    const QString point = dir.filePath(QStringLiteral("volume"));
    QDir().mkpath(point);
    folder = point + QStringLiteral("/history/");
    if (where == QStringLiteral("read-only")) {
      // The history folder seen again, read-only, at point.
      mount = Mount::readOnlyBind(dir.filePath(QStringLiteral("history")), point, &why);
      folder = point + QStringLiteral("/");
    } else {
      mount = Mount::tmpfs(point, 64 * 1024, &why);
      // Filled to its last block, the history folder made first.
      QVERIFY(QDir().mkpath(point + QStringLiteral("/history")));
      QFile filler(point + QStringLiteral("/filler"));
      QVERIFY(filler.open(QIODevice::WriteOnly));
      const QByteArray block(4096, 'x');
      while (filler.write(block) == block.size() && filler.flush()) {
      }
      filler.close();
    }
    QVERIFY2(mount, qPrintable(why));
#else
    QSKIP("no volumes of its own here: mounts are the Linux tests'");
#endif
  }
  const QStringList before = namesIn(folder);
  const QByteArray old = patternBytes(621, 1);
  Machine machine(old, kPlayerSerial, folder);

  // The first read: told, and read all the same.
  QByteArray bytes;
  QCOMPARE(machine.player.read(bytes).kind, PlayerRead::Kind::kRead);
  QCOMPARE(bytes, old);
  // The write: told before it goes on, and written.
  const QByteArray image = patternBytes(621, 2);
  QCOMPARE(machine.player.write(image).kind, WriteOutcome::Kind::kWritten);
  QCOMPARE(readBytes(machine.file), image);
  QCOMPARE(machine.notKept, (QStringList{reason, reason}));
  QCOMPARE(machine.notKeptWhen, (QList<KeptWhen>{KeptWhen::kFirstRead, KeptWhen::kBeforeWrite}));
  QCOMPARE(machine.playerWhenTold, (QList<QByteArray>{old, old}));
  // Nothing half-written, and nothing left behind.
  QCOMPARE(namesIn(folder), before);
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"

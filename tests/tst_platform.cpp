// The real platform on this machine's file systems.
#include "messages.h"
#include "platform/errno_text.h"
#include "platform/system_platform.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace ovaro;
using ovaro::test::readBytes;
using ovaro::test::writeBytes;

// Runs SystemPlatform against real files, links, folders, mounts and permissions, and compares its
// answers with what Qt or the system says directly. Qt Test calls the private slots, running a
// slot once per row when a function of the same name ending in _data fills a table for it. File
// tests build a throwaway tree in a QTemporaryDir, call the platform on it, then read the tree
// back. The environment variable XDG_DATA_HOME, the application name and QStandardPaths' test mode
// belong to the whole process, so tests that compare against the user's data folder set them
// before asking the platform.
class TestPlatform : public QObject {
  Q_OBJECT

 private slots:
  void settingsFilesIgnoreCase_data();
  void settingsFilesIgnoreCase();
  void settingsFilesOfAMissingFolder();
  void lengthOfTheEntryItself();
  void readOnlyIsTheWritePermission();
  void volumesFollowTheMountTable();
  void identityTellsFilesApart();
  void writesTheOpenFileNotThePath();
  void readStopsAtTheLimit();
  void failedReadsSayWhyInFrench_data();
  void failedReadsSayWhyInFrench();
  void errnoTexts_data();
  void errnoTexts();
  void noErrnoInEnglish();
  void newFileNeverOverAnEntry_data();
  void newFileNeverOverAnEntry();
  void namesAndRemovalOfFiles();
  void programFilesBesideABuild();
  void historyInTheUsersDataFolderWherever();
  void programFilesOfAnInstalledProgram();
  void stationDirectoryOfTheUser();
  void unreadableUserStationDirectory_data();
  void unreadableUserStationDirectory();
  void unreadableUserStationDirectoryToldOnStandardError();
};

namespace {

// The real platform, with what it would say on standard error kept.
class ListeningPlatform : public SystemPlatform {
 public:
  using SystemPlatform::SystemPlatform;
  // Kept in call order, so comparing the whole list checks the wording and also that nothing was
  // said twice.
  QStringList said;
  void warn(const QString& text) override { said << text; }
};

// XDG_DATA_HOME set for a test, given back at its end.
class DataHome {
 public:
  // The old value is read in the initialiser list, before the body overwrites it. The object must
  // outlive the platform calls that depend on the folder, since its destructor puts the variable
  // back.
  explicit DataHome(const QString& folder)
      : before_(qgetenv("XDG_DATA_HOME")), wasSet_(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    // In test mode QStandardPaths ignores XDG_DATA_HOME, and another test in this class turns that
    // mode on.
    QStandardPaths::setTestModeEnabled(false);
    // The application name becomes the last part of AppDataLocation: with folder /x, the data
    // folder is /x/ovaro-parametrage.
    QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
  }
  ~DataHome() {
    // qgetenv gives an empty array both for an unset variable and for one set to nothing. Without
    // wasSet_, an unset variable would come back as set but empty, and the two states could not be
    // told apart.
    if (wasSet_)
      qputenv("XDG_DATA_HOME", before_);
    else
      qunsetenv("XDG_DATA_HOME");
  }

 private:
  QByteArray before_;
  bool wasSet_;
};

// What fn writes on standard error (file descriptor 2).
QByteArray standardErrorOf(const std::function<void()>& fn) {
  // The capture works on the descriptor, not on a C++ stream, so it catches text written through
  // stdio as well as direct writes to descriptor 2.
  QTemporaryFile capture;
  if (!capture.open()) qFatal("no temporary file");
  // Text still buffered from before must go to the real standard error, not into the capture.
  std::fflush(stderr);
  // dup2 closes what descriptor 2 stood for, so a second descriptor has to hold on to the original
  // until it is put back.
  const int saved = ::dup(2);
  ::dup2(capture.handle(), 2);
  fn();
  // Flushed while descriptor 2 still points at the file; text left in the buffer would otherwise
  // come out on the real standard error and be missing from the result.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  // Duplicated descriptors share one file offset, which the writes of fn have moved to the end.
  // Reading has to start again from the beginning.
  capture.seek(0);
  return capture.readAll();
}

}  // namespace

void TestPlatform::settingsFilesIgnoreCase_data() {
  QTest::addColumn<QStringList>("entries");  // a trailing "/" makes a folder
  QTest::addColumn<QStringList>("found");
  QTest::newRow("lower case") << QStringList{QStringLiteral("settings.dat"), QStringLiteral("music.mp3")}
                              << QStringList{QStringLiteral("settings.dat")};
  QTest::newRow("FAT upper case") << QStringList{QStringLiteral("SETTINGS.DAT")}
                                  << QStringList{QStringLiteral("SETTINGS.DAT")};
  QTest::newRow("mixed case") << QStringList{QStringLiteral("Settings.Dat")}
                              << QStringList{QStringLiteral("Settings.Dat")};
  // The name matches but the entry is a folder, so it must not be listed.
  QTest::newRow("a folder of that name") << QStringList{QStringLiteral("settings.dat/")} << QStringList{};
  // The whole name has to match: neither a longer ending nor a longer beginning counts.
  QTest::newRow("other names") << QStringList{QStringLiteral("settings.dat.bak"), QStringLiteral("xsettings.dat")}
                               << QStringList{};
  // Needs a file system that tells case apart; elsewhere both writes would land on one file and
  // only one name would be found.
  QTest::newRow("two spellings") << QStringList{QStringLiteral("settings.dat"), QStringLiteral("SETTINGS.DAT")}
                                 << QStringList{QStringLiteral("SETTINGS.DAT"), QStringLiteral("settings.dat")};
}

void TestPlatform::settingsFilesIgnoreCase() {
  QFETCH(QStringList, entries);
  QFETCH(QStringList, found);
  QTemporaryDir dir;
  for (const QString& e : entries) {
    if (e.endsWith(QLatin1Char('/')))
      QVERIFY(QDir(dir.path()).mkpath(e));
    else
      writeBytes(dir.filePath(e), "x");
  }
  SystemPlatform platform;
  QStringList names;
  for (const QString& path : platform.settingsFiles(dir.path())) {
    // Each path returned must lie directly in the folder asked for, before only its name is kept
    // for the comparison.
    QCOMPARE(QFileInfo(path).absolutePath(), dir.path());
    names << QFileInfo(path).fileName();
  }
  // Both lists are sorted, so the test asks nothing about the order in which settingsFiles returns
  // its paths.
  names.sort();
  found.sort();
  QCOMPARE(names, found);
}

// A folder that does not exist gives an empty list, the same answer as a folder without settings
// files.
void TestPlatform::settingsFilesOfAMissingFolder() {
  SystemPlatform platform;
  QVERIFY(platform.settingsFiles(QStringLiteral("/nonexistent/folder/")).isEmpty());
}

void TestPlatform::lengthOfTheEntryItself() {
  QTemporaryDir dir;
  writeBytes(dir.filePath(QStringLiteral("target")), QByteArray(621, 'x'));
  // QFile::link makes a symbolic link here: the first argument is what it points to, the second
  // the link's own name.
  QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), dir.filePath(QStringLiteral("settings.dat"))));
  SystemPlatform platform;
  QCOMPARE(platform.fileLength(dir.filePath(QStringLiteral("target"))), 621);
  // A symbolic link's own size is the length of the path stored in it, which varies with the
  // temporary folder, so the test can only rule out the target's 621.
  QVERIFY(platform.fileLength(dir.filePath(QStringLiteral("settings.dat"))) != 621);  // the link, not its target
  // -1 stands for no entry, which keeps it apart from the 0 of an empty file.
  QCOMPARE(platform.fileLength(dir.filePath(QStringLiteral("missing"))), -1);
}

void TestPlatform::readOnlyIsTheWritePermission() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.dat"));
  // The mode is then set outright to 0664, so the result does not depend on the umask, and the
  // group has a write bit whose fate can be followed below.
  writeBytes(path, "x");
  ::chmod(QFile::encodeName(path).constData(), 0664);
  SystemPlatform platform;
  // Asks the system afresh at each call, by path and not through the held file. The mask 07777
  // drops the file type bits, leaving only the permissions.
  auto mode = [&] {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
  };
  FileResult failure;
  const std::unique_ptr<HeldFile> file = platform.openFile(path, failure);
  QVERIFY2(file, qPrintable(failure.reason));
  // Read-only takes away every write bit: 0664 becomes 0444. Hidden and system are accepted in the
  // same call and leave no trace in the mode.
  QVERIFY(file->setAttributes(kHidden | kSystem | kReadOnly));
  QCOMPARE(mode(), mode_t(0444));
  // Leaving out kReadOnly gives write permission back to the owner alone: 0444 becomes 0644, not
  // the 0664 the file started with.
  QVERIFY(file->setAttributes(kHidden | kSystem));
  QCOMPARE(mode(), mode_t(0644));
  // A failed open gives a null pointer and puts the cause in failure, which callers can show.
  QVERIFY(!platform.openFile(dir.filePath(QStringLiteral("missing")), failure));
  QVERIFY(!failure.reason.isEmpty());
}

void TestPlatform::volumesFollowTheMountTable() {
  // Every volume listed is a mount point of /proc/self/mounts, in its order.
  QFile mounts(QStringLiteral("/proc/self/mounts"));
  if (!mounts.open(QIODevice::ReadOnly)) QSKIP("no /proc/self/mounts on this system");
  QStringList table;
  for (const QByteArray& line : mounts.readAll().split('\n')) {
    // The fields of a mount line are separated by single spaces, and the second, f[1], is the
    // mount point.
    const QList<QByteArray> f = line.split(' ');
    // Splitting after the final newline leaves one empty line, which has a single field and is
    // passed over.
    if (f.size() > 1) {
      // The table writes a space inside a path as \040, which is why splitting on spaces is sound;
      // it is turned back only after the split.
      QString point = QString::fromLocal8Bit(f[1]).replace(QStringLiteral("\\040"), QStringLiteral(" "));
      table << withTrailingSlash(point);
    }
  }
  SystemPlatform platform;
  const QList<Volume> volumes = platform.volumes();
  QVERIFY(!volumes.isEmpty());
  // One before the first index, so that the first search starts at 0.
  qsizetype last = -1;
  for (const Volume& v : volumes) {
    QCOMPARE(v.currentFolder, v.root);
    QVERIFY(v.root.endsWith(QLatin1Char('/')));
    // Searching from just after the last match checks presence and order together, while letting
    // table entries that are not volumes be skipped. With a table of /, /proc/, /media/a/ and
    // volumes / and /media/a/, the matches are 0 and 2. In the reverse order the second search
    // would start at 3 and give -1, which fails the check below.
    const qsizetype at = table.indexOf(v.root, last + 1);
    QVERIFY2(at > last, qPrintable(v.root));
    last = at;
  }
}

void TestPlatform::identityTellsFilesApart() {
  QTemporaryDir dir;
  // Both files have the same length and the same bytes, so only the identity of the file itself
  // can tell them apart.
  writeBytes(dir.filePath(QStringLiteral("settings.dat")), QByteArray(621, 'a'));
  writeBytes(dir.filePath(QStringLiteral("other.dat")), QByteArray(621, 'a'));
  QVERIFY(QFile::link(dir.filePath(QStringLiteral("settings.dat")), dir.filePath(QStringLiteral("link.dat"))));
  // A hard link is a second name for the same file, unlike the symbolic link made just above.
  QCOMPARE(::link(QFile::encodeName(dir.filePath(QStringLiteral("settings.dat"))).constData(),
                  QFile::encodeName(dir.filePath(QStringLiteral("hard.dat"))).constData()),
           0);
  SystemPlatform platform;
  // Gives nothing when the file cannot be opened. The held file is released on return, so the
  // identities compared below come from separate openings and must stay equal across them.
  auto identity = [&](const QString& name) -> std::optional<FileIdentity> {
    FileResult failure;
    const std::unique_ptr<HeldFile> file = platform.openFile(dir.filePath(name), failure);
    if (!file) return std::nullopt;
    return file->identity();
  };
  const std::optional<FileIdentity> player = identity(QStringLiteral("settings.dat"));
  QVERIFY(player);
  QVERIFY(!player->volume.serial);  // no FAT volume here
  QVERIFY(!player->mountedOver);
  QVERIFY(sameFile(*identity(QStringLiteral("settings.dat")), *player));
  QVERIFY(sameFile(*identity(QStringLiteral("hard.dat")), *player));  // the same file by another name
  QVERIFY(!sameFile(*identity(QStringLiteral("other.dat")), *player));
  QVERIFY(!identity(QStringLiteral("link.dat")));  // never through a link
  // Another file system: another device.
  if (QFileInfo(QStringLiteral("/proc/self/status")).isReadable()) {
    FileResult failure;
    const std::unique_ptr<HeldFile> proc = platform.openFile(QStringLiteral("/proc/self/status"), failure);
    // Compared only if openFile accepts a file of /proc; a refusal there does not fail the test.
    if (proc) QVERIFY(proc->identity().device != player->device);
  }
}

void TestPlatform::writesTheOpenFileNotThePath() {
  // Once open, the file is written through what was opened: a file put at
  // its path meanwhile receives nothing.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.dat"));
  // The letters tell the sources apart: o for the original content, s for the file put in its
  // place, w for what is written through the open file.
  writeBytes(path, QByteArray(621, 'o'));
  SystemPlatform platform;
  FileResult failure;
  const std::unique_ptr<HeldFile> file = platform.openFile(path, failure);
  QVERIFY(file);
  // Renaming does not disturb an open file: it goes on standing for the same file, now called
  // moved.dat.
  QVERIFY(QFile::rename(path, dir.filePath(QStringLiteral("moved.dat"))));
  writeBytes(path, QByteArray(621, 's'));
  QVERIFY(file->write(QByteArray(10, 'w')));
  QByteArray bytes;
  // The limit of 800 is above 621, so bytes added by mistake would show. The result begins with
  // the w bytes, so reading starts at the beginning of the file and not where the write ended.
  QVERIFY(file->read(800, bytes));
  // Ten new bytes, then the 611 old ones they did not cover: still 621 in all.
  QCOMPARE(bytes, QByteArray(10, 'w') + QByteArray(611, 'o'));  // never truncated
  QCOMPARE(ovaro::test::readBytes(dir.filePath(QStringLiteral("moved.dat"))), bytes);
  QCOMPARE(ovaro::test::readBytes(path), QByteArray(621, 's'));
}

void TestPlatform::readStopsAtTheLimit() {
  // A huge sparse file is not read whole.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.dat"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // 1 << 30 is 1 GiB. Resizing sets the length without writing the content, so the test stays
  // quick.
  QVERIFY(file.resize(qint64(1) << 30));
  file.close();
  SystemPlatform platform;
  QByteArray bytes;
  // Cutting the file off at the limit still counts as success, so a true result does not mean that
  // the whole file was read.
  QVERIFY(platform.readFile(path, 801, bytes));
  QCOMPARE(bytes.size(), 801);
}

void TestPlatform::failedReadsSayWhyInFrench_data() {
  QTest::addColumn<QString>("path");  // under the test's folder
  QTest::addColumn<QString>("reason");
  QTest::newRow("missing") << "absent.dat" << text::kNoSuchFile;
  // 300 letters and .dat make 304, more than the 255 bytes that usual Linux file systems allow for
  // one name.
  QTest::newRow("a name longer than the file system takes")
      << QString(300, u'n') + QStringLiteral(".dat") << text::kNameTooLong;
  // 20 names of 250 letters, 19 slashes and the 13 characters of /settings.dat make 5032, beyond
  // Linux's limit of 4096 for a path. Each name stays below 255, so it is the whole path that is
  // refused.
  QTest::newRow("a path longer than the system takes")
      << QStringList(20, QString(250, u'd')).join(u'/') + QStringLiteral("/settings.dat") << text::kNameTooLong;
  QTest::newRow("through links that lead round in a circle") << "round/settings.dat" << text::kSymbolicLinks;
  QTest::newRow("through a file") << "file.dat/settings.dat" << text::kNotAFolderOnPath;
}

void TestPlatform::failedReadsSayWhyInFrench() {
  QFETCH(QString, path);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  // Makes circle point to round before round exists, which a symbolic link allows; the next line
  // closes the loop.
  QVERIFY(QFile::link(dir.filePath(QStringLiteral("round")), dir.filePath(QStringLiteral("circle"))));
  QVERIFY(QFile::link(dir.filePath(QStringLiteral("circle")), dir.filePath(QStringLiteral("round"))));
  writeBytes(dir.filePath(QStringLiteral("file.dat")), "x");
  SystemPlatform platform;
  // Filled beforehand to show that a failed read leaves the caller's buffer as it was, not
  // emptied.
  QByteArray bytes("before");
  const FileResult read = platform.readFile(dir.filePath(path), 801, bytes);
  QVERIFY(!read);
  QCOMPARE(read.reason, reason);
  QCOMPARE(bytes, QByteArray("before"));
}

// Several codes may share one text, such as EMFILE and ENFILE, or EFBIG and EOVERFLOW. These rows
// fix which ones do.
void TestPlatform::errnoTexts_data() {
  QTest::addColumn<int>("err");
  QTest::addColumn<QString>("reason");
  QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << text::kNameTooLong;
  QTest::newRow("ELOOP") << ELOOP << text::kSymbolicLinks;
  QTest::newRow("EMFILE") << EMFILE << text::kTooManyOpenFiles;
  QTest::newRow("ENFILE") << ENFILE << text::kTooManyOpenFiles;
  QTest::newRow("ENOMEM") << ENOMEM << text::kOutOfMemory;
  QTest::newRow("EFBIG") << EFBIG << text::kFileTooBig;
  QTest::newRow("EOVERFLOW") << EOVERFLOW << text::kFileTooBig;
  QTest::newRow("ETXTBSY") << ETXTBSY << text::kBusy;
  QTest::newRow("EBUSY") << EBUSY << text::kBusy;
  QTest::newRow("EXDEV") << EXDEV << text::kOtherVolume;
  QTest::newRow("EEXIST") << EEXIST << text::kAlreadyExists;
  QTest::newRow("EINVAL") << EINVAL << text::kInvalidOperation;
  QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << text::kNotSupported;
  QTest::newRow("ENOMEDIUM: the card taken out") << ENOMEDIUM << text::kDeviceGone;
  QTest::newRow("EUCLEAN: a damaged file system") << EUCLEAN << text::kDamaged;
  QTest::newRow("ESTALE: a network volume") << ESTALE << text::kNetworkVolumeGone;
  QTest::newRow("ENOKEY: an encrypted folder") << ENOKEY << text::kEncryptionKeyMissing;
  QTest::newRow("EPIPE") << EPIPE << text::kReaderGone;
  QTest::newRow("EBADF") << EBADF << text::kNotOpen;
  QTest::newRow("EDQUOT") << EDQUOT << text::kMediumFull;
  // No file operation meets it: its number and name.
  QTest::newRow("ENOMSG") << ENOMSG << text::systemError(long(ENOMSG), QStringLiteral("ENOMSG"));
}

void TestPlatform::errnoTexts() {
  QFETCH(int, err);
  QFETCH(QString, reason);
  QCOMPARE(errnoText(err), reason);
}

void TestPlatform::noErrnoInEnglish() {
  // Every code the C library knows: a text of the program's, never the
  // system's own words (English here, as in most build and test machines).
  for (int err = 1; err < 134; ++err) {
    const QString said = errnoText(err);
    const QString system = QString::fromLocal8Bit(std::strerror(err));
    // Looks for the system's words anywhere in the text, so wrapping them in a sentence of the
    // program's own would fail as well.
    QVERIFY2(!said.isEmpty() && !said.contains(system),
             qPrintable(QString::number(err) + QStringLiteral(": ") + said));
  }
}

void TestPlatform::newFileNeverOverAnEntry_data() {
  // What stands at the path already; "" for nothing.
  QTest::addColumn<QString>("there");
  QTest::newRow("nothing") << "";
  QTest::newRow("a file") << "file";
  // A test that follows links would report nothing at this path, yet the name is taken. It catches
  // a check for existence made through the link.
  QTest::newRow("a link to nothing") << "link";
  QTest::newRow("a folder") << "folder";
}

void TestPlatform::newFileNeverOverAnEntry() {
  // Made whole, under its name only where no entry has it; nothing else
  // is left in the folder either way.
  QFETCH(QString, there);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("entry.dat"));
  if (there == QStringLiteral("file")) writeBytes(path, "theirs");
  if (there == QStringLiteral("link")) QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), path));
  if (there == QStringLiteral("folder")) QVERIFY(QDir().mkpath(path));
  SystemPlatform platform;
  const QByteArray bytes = ovaro::test::patternBytes(621, 8);
  const FileResult created = platform.createFile(path, bytes);
  // Success leaves the reason empty, so this one comparison covers both the creation and the
  // refusals.
  QCOMPARE(created.reason, there.isEmpty() ? QString() : text::kAlreadyExists);
  if (there.isEmpty()) QCOMPARE(readBytes(path), bytes);
  if (there == QStringLiteral("file")) QCOMPARE(readBytes(path), QByteArray("theirs"));
  if (there == QStringLiteral("link"))
    QCOMPARE(QFileInfo(path).symLinkTarget(), dir.filePath(QStringLiteral("nowhere")));
  if (there == QStringLiteral("folder")) QVERIFY(QFileInfo(path).isDir());
  // Hidden and System are needed to see everything: without them QDir leaves out dot files and
  // broken links, so a leftover temporary file could go unnoticed. The folder must hold the one
  // entry, and the link's target must not have been created.
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("entry.dat")});
  // A folder that cannot be written in: why.
  if (::geteuid() == 0) return;  // root writes in any
  // Made only after the listing above, which would otherwise find a second entry.
  const QString locked = dir.filePath(QStringLiteral("locked"));
  QVERIFY(QDir().mkpath(locked));
  // Without the write bit the folder can be entered and listed, but no entry can be added to it.
  QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
  QCOMPARE(platform.createFile(locked + QStringLiteral("/entry.dat"), bytes).reason, text::kAccessDenied);
  QVERIFY(QDir(locked).isEmpty());
}

void TestPlatform::namesAndRemovalOfFiles() {
  // The regular files of a folder, hidden ones included; no folder, no link.
  QTemporaryDir dir;
  writeBytes(dir.filePath(QStringLiteral("a.dat")), "a");
  writeBytes(dir.filePath(QStringLiteral(".hidden.dat")), "h");
  // A folder whose name ends like a file's: the choice goes by the kind of entry, not by its name.
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.dat"))));
  QVERIFY(QFile::link(dir.filePath(QStringLiteral("a.dat")), dir.filePath(QStringLiteral("link.dat"))));
  SystemPlatform platform;
  QStringList names = platform.fileNames(dir.path());
  names.sort();
  QCOMPARE(names, (QStringList{QStringLiteral(".hidden.dat"), QStringLiteral("a.dat")}));
  // As with settingsFiles, a missing folder gives an empty list.
  QCOMPARE(platform.fileNames(dir.filePath(QStringLiteral("missing"))), QStringList());
  // A link goes itself, never its target.
  QVERIFY(platform.removeFile(dir.filePath(QStringLiteral("link.dat"))));
  QCOMPARE(readBytes(dir.filePath(QStringLiteral("a.dat"))), QByteArray("a"));
  QVERIFY(platform.removeFile(dir.filePath(QStringLiteral("a.dat"))));
  QCOMPARE(platform.fileNames(dir.path()), QStringList{QStringLiteral(".hidden.dat")});
  // Removing a file already gone is a failure with its reason, not a silent success.
  QCOMPARE(platform.removeFile(dir.filePath(QStringLiteral("a.dat"))).reason, text::kNoSuchFile);
}

void TestPlatform::programFilesBesideABuild() {
  QTemporaryDir dir;
  writeBytes(dir.filePath(QStringLiteral("build/station_fm2.csv")), "Paris1;Paris;87.8;France Inter\r\n");
  // The platform is given the program's folder without a trailing slash, but the folders it
  // returns end with one. The station file beside the program decides both of them.
  SystemPlatform platform(dir.filePath(QStringLiteral("build")));
  QCOMPARE(platform.stationFolder(), dir.filePath(QStringLiteral("build/")));
  QCOMPARE(platform.backupFolder(), dir.filePath(QStringLiteral("build/")));
}

void TestPlatform::historyInTheUsersDataFolderWherever() {
  // The history follows the player's file: in the user's data folder
  // ($XDG_DATA_HOME), for a program run from its build folder as for one
  // installed, whose backups go to different places.
  QTemporaryDir dir;
  // Named so that it lives to the end of the test; a temporary would put the variable back before
  // the platform is asked.
  const DataHome home(dir.filePath(QStringLiteral("home/.local/share")));
  const QString history = dir.filePath(QStringLiteral("home/.local/share/ovaro-parametrage/history/"));
  writeBytes(dir.filePath(QStringLiteral("build/station_fm2.csv")), "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform built(dir.filePath(QStringLiteral("build")));
  QCOMPARE(built.historyFolder(), history);
  QCOMPARE(built.backupFolder(), dir.filePath(QStringLiteral("build/")));
  // This layout has no station file at all, neither in bin nor in share, and the history folder
  // must still be the same.
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("usr/bin"))));
  SystemPlatform installed(dir.filePath(QStringLiteral("usr/bin")));
  QCOMPARE(installed.historyFolder(), history);
}

void TestPlatform::programFilesOfAnInstalledProgram() {
  // bin/ without a station directory, share/ovaro-parametrage/ with it.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));
  QTemporaryDir dir;
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("usr/bin"))));
  writeBytes(dir.filePath(QStringLiteral("usr/share/ovaro-parametrage/station_fm2.csv")),
             "Paris1;Paris;87.8;France Inter\r\n");
  // The shared folder is found from the program's own: usr/bin leads to
  // usr/share/ovaro-parametrage/.
  SystemPlatform platform(dir.filePath(QStringLiteral("usr/bin")));
  QCOMPARE(platform.stationFolder(), dir.filePath(QStringLiteral("usr/share/ovaro-parametrage/")));
  const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Checked before the folder is removed with all it holds, further down. Test mode also keeps
  // that path away from the user's real data.
  QVERIFY(userData.endsWith(QStringLiteral("/ovaro-parametrage")));
  QCOMPARE(platform.backupFolder(), userData + QStringLiteral("/"));
  // The user's data folder is made when the backup needs it.
  QDir(userData).removeRecursively();
  // The folder has just been removed, so makeFolder has to create it. replaceFile then works where
  // no earlier file stands.
  QVERIFY(platform.makeFolder(platform.backupFolder()));
  QVERIFY(platform.replaceFile(platform.backupFolder() + QStringLiteral("settings.dat"), QByteArray(621, 'x')));
  QVERIFY(QDir(userData).removeRecursively());
}

// Goes through the order of preference step by step: the installed directory, then the user's,
// then the one beside the program. The same installed object answers differently as files appear,
// so stationFolder must look again at each call and not keep its first answer.
void TestPlatform::stationDirectoryOfTheUser() {
  // The user's data folder as the desktop gives it (XDG_DATA_HOME), not
  // Qt's test folder.
  QStandardPaths::setTestModeEnabled(false);
  QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));
  QTemporaryDir dir;
  const QByteArray dataHomeBefore = qgetenv("XDG_DATA_HOME");
  const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("home/.local/share"))));
  // QCOMPARE and QVERIFY return from the function when they fail, so putting the variable back at
  // the end would be skipped. The guard runs on every way out.
  const auto restore = qScopeGuard([&] {
    if (hadDataHome)
      qputenv("XDG_DATA_HOME", dataHomeBefore);
    else
      qunsetenv("XDG_DATA_HOME");
  });
  const QString userFolder = dir.filePath(QStringLiteral("home/.local/share/ovaro-parametrage/"));
  // Makes sure that Qt itself resolves to this folder, so that a later failure points to the
  // platform and not to the test's setup.
  QCOMPARE(withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)), userFolder);
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("usr/bin"))));
  writeBytes(dir.filePath(QStringLiteral("usr/share/ovaro-parametrage/station_fm2.csv")),
             "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform installed(dir.filePath(QStringLiteral("usr/bin")));

  // Installed, without a directory of the user's: the installed one.
  QCOMPARE(installed.stationFolder(), dir.filePath(QStringLiteral("usr/share/ovaro-parametrage/")));
  // A user data folder without the file changes nothing.
  QVERIFY(QDir().mkpath(userFolder));
  // It is the file that counts, not the folder: an empty data folder must not hide the installed
  // directory.
  QCOMPARE(installed.stationFolder(), dir.filePath(QStringLiteral("usr/share/ovaro-parametrage/")));
  // The user's own directory comes first, and the program reads it.
  writeBytes(userFolder + QStringLiteral("station_fm2.csv"), "Bourg-en-Bresse1;Ain;88.0;Radio Ain\r\n");
  QCOMPARE(installed.stationFolder(), userFolder);
  const std::unique_ptr<QIODevice> device =
      installed.openForReading(installed.stationFolder() + QStringLiteral("station_fm2.csv"));
  QVERIFY(device);
  QCOMPARE(device->readAll(), QByteArray("Bourg-en-Bresse1;Ain;88.0;Radio Ain\r\n"));
  // The backup still goes to the same user folder.
  QCOMPARE(installed.backupFolder(), userFolder);

  // Run from its build folder, the directory beside the program still wins.
  writeBytes(dir.filePath(QStringLiteral("build/station_fm2.csv")), "Lyon1;Rhône;88.4;Radio Une\r\n");
  // The user's own file is still in place here, so this shows the build folder winning over it.
  SystemPlatform built(dir.filePath(QStringLiteral("build")));
  QCOMPARE(built.stationFolder(), dir.filePath(QStringLiteral("build/")));
  QCOMPARE(built.backupFolder(), dir.filePath(QStringLiteral("build/")));
}

void TestPlatform::unreadableUserStationDirectory_data() {
  QTest::addColumn<QString>("kind");    // what stands at the user's station_fm2.csv
  QTest::addColumn<QString>("reason");  // why it cannot be read; empty: it is read
  QTest::newRow("a file") << "file"
                          << "";
  // A link, as dotfile managers make: followed to the user's own file.
  QTest::newRow("a link to a file of another name") << "link"
                                                    << "";
  QTest::newRow("a link to a link to a file") << "link to link"
                                              << "";
  QTest::newRow("a dangling link") << "dangling" << text::kNoSuchFile;
  QTest::newRow("a link to a folder") << "link to folder" << text::kIsFolder;
  QTest::newRow("a folder") << "folder" << text::kIsFolder;
  // Opening a FIFO for reading normally waits for a writer, so it has to be recognised without
  // blocking, or the test would hang.
  QTest::newRow("a FIFO") << "fifo" << text::kNotRegularFile;
  QTest::newRow("mode 000") << "mode 000" << text::kAccessDenied;
}

// The user's own directory is read when it can be, a link followed; when it
// cannot, the installed one is read and the user is told why.
void TestPlatform::unreadableUserStationDirectory() {
  QFETCH(QString, kind);
  QFETCH(QString, reason);
  // Permission bits do not stop root from reading, so the row could not produce its failure.
  if (kind == QStringLiteral("mode 000") && ::geteuid() == 0) QSKIP("root reads a file of mode 000");
  QTemporaryDir dir;
  DataHome home(dir.filePath(QStringLiteral("home/.local/share")));
  const QString userFolder = dir.filePath(QStringLiteral("home/.local/share/ovaro-parametrage/"));
  const QString userFile = userFolder + QStringLiteral("station_fm2.csv");
  const QString installedFolder = dir.filePath(QStringLiteral("usr/share/ovaro-parametrage/"));
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("usr/bin"))));
  QVERIFY(QDir().mkpath(userFolder));
  writeBytes(installedFolder + QStringLiteral("station_fm2.csv"), "Paris1;Paris;87.8;France Inter\r\n");
  const QByteArray users = "Bourg-en-Bresse1;Ain;88.0;Radio Ain\r\n";
  const QString dotfile = dir.filePath(QStringLiteral("home/dotfiles/stations.csv"));
  if (kind == QStringLiteral("file")) writeBytes(userFile, users);
  if (kind == QStringLiteral("link") || kind == QStringLiteral("link to link")) {
    writeBytes(dotfile, users);
    // For a plain link, the user's file points straight to stations.csv. For a link to a link,
    // link.csv points there and the user's file points to link.csv.
    QVERIFY(QFile::link(
        dotfile, kind == QStringLiteral("link") ? userFile : dir.filePath(QStringLiteral("home/dotfiles/link.csv"))));
    if (kind == QStringLiteral("link to link"))
      QVERIFY(QFile::link(dir.filePath(QStringLiteral("home/dotfiles/link.csv")), userFile));
  }
  // The target is not written for this kind, so the link leads nowhere.
  if (kind == QStringLiteral("dangling")) QVERIFY(QFile::link(dotfile, userFile));
  if (kind == QStringLiteral("link to folder")) {
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home/dotfiles"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("home/dotfiles")), userFile));
  }
  if (kind == QStringLiteral("folder")) QVERIFY(QDir().mkpath(userFile));
  if (kind == QStringLiteral("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(userFile).constData(), 0644), 0);
  // The content goes in first, since a file of mode 000 could no longer be written by its owner.
  if (kind == QStringLiteral("mode 000")) {
    writeBytes(userFile, users);
    QCOMPARE(::chmod(QFile::encodeName(userFile).constData(), 0), 0);
  }
  ListeningPlatform platform(dir.filePath(QStringLiteral("usr/bin")));
  const QString folder = platform.stationFolder();
  if (reason.isEmpty()) {
    QCOMPARE(folder, userFolder);
    // A directory that can be read, even through links, must cause no message.
    QCOMPARE(platform.said, QStringList());
    const std::unique_ptr<QIODevice> device = platform.openForReading(folder + QStringLiteral("station_fm2.csv"));
    QVERIFY(device);
    QCOMPARE(device->readAll(), users);
    // The checks that follow are for the rows where the user's file is refused.
    return;
  }
  QCOMPARE(folder, installedFolder);
  // Exactly one message, naming the user's file, the cause and the file read in its place.
  QCOMPARE(platform.said, QStringList{text::userStationsUnreadable(
                              userFile, reason, installedFolder + QStringLiteral("station_fm2.csv"))});
  // Nothing there opens, nor hangs.
  QVERIFY(!platform.openForReading(userFile));
}

// Uses SystemPlatform itself and not ListeningPlatform, so that its own warn is what writes the
// message.
void TestPlatform::unreadableUserStationDirectoryToldOnStandardError() {
  QTemporaryDir dir;
  DataHome home(dir.filePath(QStringLiteral("home/.local/share")));
  const QString userFile = dir.filePath(QStringLiteral("home/.local/share/ovaro-parametrage/station_fm2.csv"));
  QVERIFY(QDir().mkpath(userFile));  // a folder
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("usr/bin"))));
  writeBytes(dir.filePath(QStringLiteral("usr/share/ovaro-parametrage/station_fm2.csv")),
             "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform platform(dir.filePath(QStringLiteral("usr/bin")));
  QString folder;
  // The call has to happen inside the capture, as the warning is given while the folder is being
  // chosen.
  const QByteArray said = standardErrorOf([&] { folder = platform.stationFolder(); });
  QCOMPARE(folder, dir.filePath(QStringLiteral("usr/share/ovaro-parametrage/")));
  // The whole output is compared, final newline included, so any other output would fail. The
  // cause is spelled out here instead of taken from text::kIsFolder, which pins the words the user
  // sees.
  QCOMPARE(QString::fromLocal8Bit(said),
           QStringLiteral("ovaro-parametrage : le répertoire des stations « ") + userFile +
               QStringLiteral(" » ne peut pas être lu (le chemin est un dossier) ; lecture de « ") +
               dir.filePath(QStringLiteral("usr/share/ovaro-parametrage/station_fm2.csv")) +
               QStringLiteral(" » à la place\n"));
}

// Creates a QCoreApplication without a graphical interface, so the tests run on a machine with no
// display.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"

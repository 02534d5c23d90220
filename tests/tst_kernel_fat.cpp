// The kernel's own FAT driver, as a desktop user meets it: a FAT image
// mounted by Linux's vfat with the options a desktop uses
// (uid=1000,gid=1000,shortname=mixed,utf8=1,showexec,flush,errors=remount-ro),
// and the program's real platform and window code running as that user, not
// as root. This machine's kernel has no vfat, so each case boots user-mode
// Linux (Debian's linux.uml, a kernel run as a process) with the host's files
// as its root and the images as its disks; tests/uml/guest-init loads the
// driver, mounts the disks and runs this same program inside as uid 1000
// ("--guest CASE FOLDER"), which starts the window, acts as the case says and
// writes what the user saw to FOLDER/out/result.json. Back on the host, the
// player's file is read from the image with mtools, its attributes with
// mattrib, and the volume checked with fsck.fat.
//
// Skipped, with the reason, where user-mode Linux or the tools are missing
// or the guest does not start.
#include "editor/settings_window.h"
#include "image/fields.h"
#include "messages.h"
#include "startup/startup.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"
#include "support/volumes.h"
#include "support/window_access.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <linux/audit.h>
#include <linux/elf.h>
#include <linux/filter.h>
#include <linux/msdos_fs.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>

using namespace ovaro;
using namespace ovaro::test;

namespace {

const QString kMountOptions =
    QStringLiteral("uid=1000,gid=1000,shortname=mixed,utf8=1,showexec,flush,errors=remount-ro");
const QString kPlayerLabel = QStringLiteral("OVARO");

QString writeFailed(const QString& path, const QString& reason) {
  return QStringLiteral("L'écriture sur l'ovaro a échoué (%1) : %2.").arg(path, reason);
}
const QString kOldBytesLeft = QStringLiteral(" Le fichier de l'ovaro n'a pas été modifié.");
const QString kUnknownLeft = QStringLiteral(
    " Le fichier de l'ovaro n'a pas pu être relu : il est peut-être incomplet. "
    "Réessayez « Ecrire ovaro », et gardez vos réglages avec « Sauvegarde ».");
const QString kInputOutputError = QStringLiteral("erreur d'entrée-sortie (l'appareil a-t-il été débranché ?)");

// ---------------------------------------------------------------- the guest

// The byte the cases edit: "Répéter" on the "Paramètres" page.
constexpr int kEditedOffset = field::repeatMode.offset;

template <typename T>
T* widget(SettingsWindow& window, const char* name) {
  T* found = window.findChild<T*>(QLatin1String(name));
  if (!found) qFatal("no widget %s", name);
  return found;
}

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// On the "Paramètres" page, another "Répéter" button than the one shown.
void editOneByte(SettingsWindow& window) {
  click(widget<QPushButton>(window, "Command3"));
  const int now = window.image()[kEditedOffset];
  QRadioButton* other = widget<QRadioButton>(window, now == 3 ? "Option3_4" : "Option3_3");
  QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(6, other->height() / 2));
}

bool mountedReadOnly(const QString& root) { return QStorageInfo(root).isReadOnly(); }

// Writes bytes over a file of a FAT volume as any program of the user would:
// the read-only attribute lifted, the bytes written, the attributes put back.
bool changeOnTheVolume(const QString& path, const QByteArray& bytes) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY);
  if (fd < 0) return false;
  __u32 attributes = 0;
  const bool got = ::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attributes) == 0;
  __u32 writable = attributes & ~__u32(ATTR_RO);
  bool ok = got && ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &writable) == 0;
  QFile file(path);
  ok = ok && file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() && file.flush();
  file.close();
  ok = ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &attributes) == 0 && ok;
  ::close(fd);
  return ok;
}

// Fills the volume to its last byte with one file.
void fill(const QString& root) {
  QFile filler(root + QStringLiteral("FILLER.BIN"));
  if (!filler.open(QIODevice::WriteOnly)) return;
  const QByteArray block(64 * 1024, '\xEE');
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  filler.close();
  const int fd = ::open(QFile::encodeName(root + QStringLiteral("FILLER.BIN")).constData(), O_WRONLY | O_APPEND);
  while (fd >= 0 && ::write(fd, block.constData(), 512) > 0) {
  }
  if (fd >= 0) ::close(fd);
}

// Asks guest-init for something only root may do, and waits until it is done.
bool ask(const QString& out, const QString& request, const QString& done) {
  writeBytes(out + QStringLiteral("/") + request, {});
  QElapsedTimer waited;
  waited.start();
  while (!QFileInfo::exists(out + QStringLiteral("/") + done)) {
    if (waited.elapsed() > 20000) return false;
    QThread::msleep(10);
  }
  return true;
}

// Asks guest-init for one of its requests (out/do-NAME) and waits for it.
bool request(const QString& out, const QString& name) {
  writeBytes(out + QStringLiteral("/do-") + name, {});
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20000) {
    if (QFileInfo::exists(out + QStringLiteral("/done-") + name)) return true;
    if (QFileInfo::exists(out + QStringLiteral("/failed-") + name)) return false;
    QThread::msleep(10);
  }
  return false;
}

// The device and the mount number of a folder, as Linux gives them.
QString deviceAndMount(const QString& folder) {
  struct statx sx {};
  if (::statx(AT_FDCWD, QFile::encodeName(folder).constData(), 0, STATX_MNT_ID, &sx) != 0) return {};
  return QStringLiteral("%1:%2 mount %3").arg(sx.stx_dev_major).arg(sx.stx_dev_minor).arg(sx.stx_mnt_id);
}

// Lets the window hear of a change of the mount table (it waits a moment
// for more before it looks).
void letTheWindowLook() { QTest::qWait(1000); }

int guestMain(int argc, char** argv) {
  const QString what = QString::fromLocal8Bit(argv[2]);
  const QString folder = QString::fromLocal8Bit(argv[3]);
  QApplication app(argc, argv);
  QJsonObject result;
  QJsonArray notes;
  const QString player = folder + QStringLiteral("/PLAYER/");
  if (what == QStringLiteral("full")) fill(player);

  FakePlatform platform;  // the real volumes and files; message boxes recorded
  platform.setProgramFolder(folder + QStringLiteral("/program"));
  // The history of the player's file too, in a folder the guest's user may write in.
  platform.setHistoryFolder(folder + QStringLiteral("/history"));
  platform.watchRealMounts = true;
  SettingsWindow window(platform);
  const bool started = runStartup(window);
  result[QStringLiteral("started")] = started;
  result[QStringLiteral("uid")] = int(::getuid());
  auto finish = [&] {
    QJsonArray messages;
    for (const QString& m : platform.messages) messages.append(m);
    result[QStringLiteral("messages")] = messages;
    result[QStringLiteral("notes")] = notes;
    result[QStringLiteral("status")] = widget<QLabel>(window, "Label10")->text();
    result[QStringLiteral("image")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    result[QStringLiteral("readOnlyMount")] = mountedReadOnly(player);
    QFile out(folder + QStringLiteral("/out/result.json"));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(result).toJson()) < 0) return 1;
    return 0;
  };
  if (!started) return finish();
  result[QStringLiteral("file")] = window.player().filePath();
  result[QStringLiteral("loaded")] = QString::fromLatin1(window.image().fileBytes().toBase64());
  result[QStringLiteral("writeEnabled")] = widget<QPushButton>(window, "enreg_ovaro")->isEnabled();
  const QList<QFileInfo> entries = QDir(player).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& entry : entries)
    if (entry.fileName().compare(QStringLiteral("settings.dat"), Qt::CaseInsensitive) == 0)
      result[QStringLiteral("writableBefore")] = entry.isWritable();

  if (what == QStringLiteral("reread")) {
    // The file changes on the volume; "lire ovaro" shows the new bytes.
    const QByteArray changed = readBytes(folder + QStringLiteral("/changed.dat"));
    if (!changeOnTheVolume(window.player().filePath(), changed))
      notes.append(QStringLiteral("the file could not be changed"));
    click(widget<QPushButton>(window, "Command1"));
    return finish();
  }
  if (what.startsWith(QStringLiteral("pull"))) {
    // The player pulled out after start-up: before "Ecrire ovaro", or once
    // the write has read the old bytes and opens the file again to write.
    const QString out = folder + QStringLiteral("/out");
    editOneByte(window);
    result[QStringLiteral("edited")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    bool pulled = false;
    if (what == QStringLiteral("pull-before")) pulled = ask(out, QStringLiteral("pull"), QStringLiteral("pulled"));
    platform.writeOverride = [&](const QByteArray& bytes, const FakePlatform::RealWrite& write) {
      if (!pulled) pulled = ask(out, QStringLiteral("pull"), QStringLiteral("pulled"));
      return write(bytes);
    };
    click(widget<QPushButton>(window, "enreg_ovaro"));
    result[QStringLiteral("pulled")] = pulled;
    result[QStringLiteral("plugged")] = ask(out, QStringLiteral("plug"), QStringLiteral("plugged"));
    return finish();
  }
  if (what == QStringLiteral("swap") || what == QStringLiteral("bind")) {
    // Another disk takes the player's place after start-up: swap puts one
    // at its folder from the same device (the same device number and, on
    // Linux before 6.8, the same mount number); bind mounts another file of
    // the player's own volume over its settings.dat. A write tried before the
    // window hears of it goes nowhere; then the window waits for the player.
    const QString out = folder + QStringLiteral("/out");
    editOneByte(window);
    result[QStringLiteral("edited")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    result[QStringLiteral("before")] = deviceAndMount(player);
    result[QStringLiteral("done")] = request(out, what);
    result[QStringLiteral("after")] = deviceAndMount(player);
    const WriteOutcome early = test::WindowAccess::player(window).write(window.image().fileBytes());
    result[QStringLiteral("earlyGone")] = early.kind == WriteOutcome::Kind::kNotThePlayer;
    result[QStringLiteral("earlyOk")] = early.kind == WriteOutcome::Kind::kWritten;
    letTheWindowLook();
    result[QStringLiteral("writeEnabledAfter")] = window.writePlayerButton->isEnabled();
    click(window.writePlayerButton);
    return finish();
  }
  if (what == QStringLiteral("remount") || what == QStringLiteral("move")) {
    // The player unmounted and mounted again, at the same folder or at
    // PLAYER1: the window follows it and writes to it.
    const QString out = folder + QStringLiteral("/out");
    editOneByte(window);
    result[QStringLiteral("edited")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    result[QStringLiteral("done")] = request(out, what);
    letTheWindowLook();
    result[QStringLiteral("writeEnabledAfter")] = window.writePlayerButton->isEnabled();
    result[QStringLiteral("rootShown")] = window.playerRootLabel->path();
    result[QStringLiteral("statusBeforeWrite")] = window.statusLine->text();
    click(window.writePlayerButton);
    return finish();
  }
  if (what == QStringLiteral("race")) {
    // A disk mounted over the player's folder once the write has checked
    // the file and before it writes: the write still goes to the player's
    // file, never to the disk now mounted there.
    const QString out = folder + QStringLiteral("/out");
    editOneByte(window);
    result[QStringLiteral("edited")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    bool mounted = false;
    platform.writeOverride = [&](const QByteArray& bytes, const FakePlatform::RealWrite& write) {
      if (!mounted) mounted = request(out, QStringLiteral("mountover"));
      return write(bytes);
    };
    click(window.writePlayerButton);
    result[QStringLiteral("done")] = mounted;
    return finish();
  }
  if (what == QStringLiteral("changed")) {
    // The file changes on the player between the load and the write: each
    // answer to the question does what it says.
    const QByteArray first = readBytes(folder + QStringLiteral("/changed1.dat"));
    const QByteArray second = readBytes(folder + QStringLiteral("/changed2.dat"));
    editOneByte(window);
    if (!changeOnTheVolume(window.player().filePath(), first))
      notes.append(QStringLiteral("the file could not be changed"));
    platform.answerQueue << text::kPlayerFileChangedDefault;  // "Annuler"
    click(window.writePlayerButton);
    result[QStringLiteral("afterCancel")] = QString::fromLatin1(readBytes(window.player().filePath()).toBase64());
    platform.answerQueue << text::kPlayerFileChangedRead;  // "lire ovaro"
    click(window.writePlayerButton);
    result[QStringLiteral("afterRead")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    editOneByte(window);
    if (!changeOnTheVolume(window.player().filePath(), second))
      notes.append(QStringLiteral("the file could not be changed"));
    platform.answerQueue << text::kPlayerFileChangedWrite;  // "Écrire quand même"
    result[QStringLiteral("edited")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    click(window.writePlayerButton);
    result[QStringLiteral("afterWrite")] = QString::fromLatin1(readBytes(window.player().filePath()).toBase64());
    // "Écrire seulement mes modifications": the third file, with the edit.
    editOneByte(window);
    result[QStringLiteral("mine")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    if (!changeOnTheVolume(window.player().filePath(), readBytes(folder + QStringLiteral("/changed3.dat"))))
      notes.append(QStringLiteral("the file could not be changed"));
    platform.answerQueue << text::kPlayerFileChangedWriteMine;
    click(window.writePlayerButton);
    result[QStringLiteral("shownAfterMerge")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    QJsonArray questions;
    for (const QString& q : platform.questions) questions.append(q);
    result[QStringLiteral("questions")] = questions;
    return finish();
  }
  if (what.startsWith(QStringLiteral("identity-"))) {
    // Something happens after start-up (a request of guest-init's), the
    // window looks, and "Ecrire ovaro" is tried, by the button when it is
    // on, else as the window's own write would go: whatever the window
    // cannot tell to be the player receives nothing.
    const QString out = folder + QStringLiteral("/out");
    editOneByte(window);
    result[QStringLiteral("edited")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    result[QStringLiteral("done")] = request(out, what.section(QLatin1Char('-'), 1));
    letTheWindowLook();
    result[QStringLiteral("writeEnabledAfter")] = window.writePlayerButton->isEnabled();
    result[QStringLiteral("statusBeforeWrite")] = window.statusLine->text();
    if (window.writePlayerButton->isEnabled()) {
      click(window.writePlayerButton);
    } else {
      const WriteOutcome write = test::WindowAccess::player(window).write(window.image().fileBytes());
      result[QStringLiteral("refused")] = write.kind == WriteOutcome::Kind::kNotThePlayer;
    }
    return finish();
  }
  if (what == QStringLiteral("rename")) {
    // The player's file changes, and with the question about it open, is
    // replaced by another one renamed over it (as editors and sync tools
    // save); "Écrire quand même" each time it is asked.
    const QByteArray first = readBytes(folder + QStringLiteral("/changed1.dat"));
    const QByteArray renamedIn = readBytes(folder + QStringLiteral("/changed2.dat"));
    editOneByte(window);
    result[QStringLiteral("edited")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    const QString file = window.player().filePath();
    if (!changeOnTheVolume(file, first)) notes.append(QStringLiteral("the file could not be changed"));
    platform.onQuestion = [&](const QString&) {
      if (platform.questions.size() != 1) return;
      const QString fresh = player + QStringLiteral("NEW.DAT");
      writeBytes(fresh, renamedIn);
      if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) != 0)
        notes.append(QStringLiteral("rename: ") + QString::fromLocal8Bit(std::strerror(errno)));
    };
    platform.answerQueue << text::kPlayerFileChangedWrite << text::kPlayerFileChangedWrite;
    click(window.writePlayerButton);
    QJsonArray questions;
    for (const QString& q : platform.questions) questions.append(q);
    result[QStringLiteral("questions")] = questions;
    return finish();
  }
  if (what == QStringLiteral("players")) {
    // Two players plugged in: the window says so; the owner takes the other
    // one, writes a change to it, and the next start takes it again.
    QJsonArray found;
    for (int i = 0; i < window.playerChoice->count(); ++i) found.append(window.playerChoice->itemText(i));
    result[QStringLiteral("found")] = found;
    result[QStringLiteral("choiceShown")] = window.playerChoice->isVisibleTo(&window);
    result[QStringLiteral("rootAtStart")] = window.player().root();
    const int other = window.playerChoice->currentIndex() == 0 ? 1 : 0;
    window.playerChoice->activated(other);
    result[QStringLiteral("rootChosen")] = window.player().root();
    editOneByte(window);
    result[QStringLiteral("edited")] = QString::fromLatin1(window.image().fileBytes().toBase64());
    click(window.writePlayerButton);
    SettingsWindow next(platform);
    result[QStringLiteral("nextStarted")] = runStartup(next);
    result[QStringLiteral("rootAtNextStart")] = next.player().root();
    return finish();
  }
  if (what == QStringLiteral("error")) {
    // Reading a file whose cluster chain is broken: the driver reports the
    // error and, as mounted, turns the volume read-only.
    QFile broken(player + QStringLiteral("BROKEN.BIN"));
    if (broken.open(QIODevice::ReadOnly)) broken.readAll();
    broken.close();
    result[QStringLiteral("readOnlyAfterError")] = mountedReadOnly(player);
  }
  editOneByte(window);
  result[QStringLiteral("edited")] = QString::fromLatin1(window.image().fileBytes().toBase64());
  click(widget<QPushButton>(window, "enreg_ovaro"));
  return finish();
}

// ----------------------------------------------------------------- the host

// Lets linux.uml run on a host whose XSAVE area is larger than the kernel
// expects (AVX-512, AMX): that kernel reads the registers of its processes
// through PTRACE_GETREGSET/NT_X86_XSTATE with a buffer of its own size, and
// the host refuses to set them back from one that short. Refused the read,
// it keeps the x87 and SSE registers instead (PTRACE_GETFPREGS), which the
// host takes; guest-init then keeps the guest's programs off AVX.
bool keepUmlOffXstate() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 7),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0x4204 /* PTRACE_GETREGSET */, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NT_X86_XSTATE, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

QString umlModules() {
  const QDir dir(QStringLiteral("/usr/lib/uml/modules"));
  const QStringList versions = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  return versions.isEmpty() ? QString() : dir.filePath(versions.first());
}

// The attribute letters mattrib shows for a file of the image's root ("SHR").
QString attributesOf(const QString& image, const QString& name) {
  const Run shown = run(QStringLiteral("mattrib"), {QStringLiteral("-i"), image, QStringLiteral("::") + name});
  const QString line = QString::fromLocal8Bit(shown.output).section(QStringLiteral("::"), 0, 0);
  return line.simplified().remove(QLatin1Char(' '));
}

// Offsets at which two files differ.
QList<int> differences(const QByteArray& a, const QByteArray& b) {
  QList<int> at;
  for (int i = 0; i < qMax(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) at << i;
  return at;
}

// A FAT image (FAT16 unless told: the FUSE FAT driver leaves a FAT16's
// second FAT entry as no other tool takes it, FAT12's whole) with
// settings.dat at its root carrying these attributes ("hsr": hidden,
// system, read-only), and more files when asked.
QString makeImage(const QString& image, const QString& label, const QByteArray* settings, const QString& attributes,
                  int kilobytes = 16384, const QString& serial = QStringLiteral("0BA70001"), int fatBits = 16) {
  const Run mkfs = run(findTool(QStringLiteral("mkfs.fat")),
                       {QStringLiteral("-F"), QString::number(fatBits), QStringLiteral("-C"), QStringLiteral("-i"),
                        serial, QStringLiteral("-n"), label, image, QString::number(kilobytes)});
  if (mkfs.exitCode != 0) return QStringLiteral("mkfs.fat: ") + QString::fromLocal8Bit(mkfs.output);
  if (!settings) return {};
  writeBytes(image + QStringLiteral(".settings"), *settings);
  if (run(QStringLiteral("mcopy"),
          {QStringLiteral("-i"), image, image + QStringLiteral(".settings"), QStringLiteral("::settings.dat")})
          .exitCode != 0)
    return QStringLiteral("mcopy failed");
  QStringList flags{QStringLiteral("-i"), image};
  for (const QChar c : attributes) flags << QStringLiteral("+") + c;
  flags << QStringLiteral("::settings.dat");
  if (!attributes.isEmpty() && run(QStringLiteral("mattrib"), flags).exitCode != 0)
    return QStringLiteral("mattrib failed");
  return {};
}

quint16 le16(const QByteArray& b, int at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }

// Plants a broken cluster chain: BROKEN.BIN's first cluster points past the
// end of the volume in both FATs. Reading its second cluster is a driver error.
QString plantBrokenFile(const QString& image) {
  writeBytes(image + QStringLiteral(".broken"), QByteArray(16 * 1024, 'B'));
  if (run(QStringLiteral("mcopy"),
          {QStringLiteral("-i"), image, image + QStringLiteral(".broken"), QStringLiteral("::BROKEN.BIN")})
          .exitCode != 0)
    return QStringLiteral("mcopy BROKEN.BIN failed");
  QFile file(image);
  if (!file.open(QIODevice::ReadWrite)) return QStringLiteral("cannot open the image");
  const QByteArray boot = file.read(512);
  const int bytesPerSector = le16(boot, 11);
  const int reserved = le16(boot, 14);
  const int fats = quint8(boot[16]);
  const int rootEntries = le16(boot, 17);
  const int sectorsPerFat = le16(boot, 22);
  const qint64 rootDir = qint64(reserved + fats * sectorsPerFat) * bytesPerSector;
  file.seek(rootDir);
  const QByteArray entries = file.read(rootEntries * 32);
  for (int e = 0; e < rootEntries; ++e) {
    if (entries.mid(e * 32, 11) != "BROKEN  BIN") continue;
    const int first = le16(entries, e * 32 + 26);
    for (int f = 0; f < fats; ++f) {
      file.seek(qint64(reserved + f * sectorsPerFat) * bytesPerSector + first * 2);
      file.write(QByteArray("\xFF\x7F", 2));  // cluster 0x7FFF: past the end
    }
    return {};
  }
  return QStringLiteral("BROKEN.BIN not found in the root folder");
}

}  // namespace

class TestKernelFat : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void writeOnTheKernelDriver_data();
  void writeOnTheKernelDriver();
  void lireOvaroAfterAChange();
  void pulledOut_data();
  void pulledOut();
  void followsThePlayer_data();
  void followsThePlayer();
  void writeOverAChangedFile();
  void tellsThePlayerApart_data();
  void tellsThePlayerApart();
  void writeOverAFileRenamedIn();
  void choosingAmongTwoPlayers();

 private:
  struct Boot {
    bool ok = false;
    QString why;         // when not ok
    QJsonObject result;  // what the guest wrote
    qint64 elapsedMs = 0;
  };
  // Boots the guest on these disks (in ubda, ubdb, ... order) mounted as
  // listed ("disk:folder[:options]"), runs the case, powers off.
  Boot boot(const QString& what, const QStringList& images, const QStringList& mounts,
            const QStringList& environment = {});
  QString fsck(const QString& image);

  std::unique_ptr<ScratchFolder> scratch_;
  QString modules_;
  qint64 totalBootMs_ = 0;
  int boots_ = 0;
};

void TestKernelFat::initTestCase() {
#ifdef OVARO_SANITIZED
  QSKIP("built with AddressSanitizer: its shadow memory does not fit in a user-mode Linux process");
#endif
#if !defined(__x86_64__)
  QSKIP("user-mode Linux is run here on x86-64 only");
#endif
  if (const QString missing =
          missingTool({QStringLiteral("linux.uml"), QStringLiteral("mkfs.fat"), QStringLiteral("mcopy"),
                       QStringLiteral("mattrib"), QStringLiteral("fsck.fat"), QStringLiteral("setpriv")});
      !missing.isEmpty())
    QSKIP(qPrintable(
        QStringLiteral("no kernel FAT driver here: ") + missing +
        QStringLiteral(" is missing (Debian packages user-mode-linux, kmod, dosfstools, mtools, util-linux)")));
  modules_ = umlModules();
  if (modules_.isEmpty() || !QFileInfo::exists(modules_ + QStringLiteral("/kernel/fs/fat/vfat.ko")))
    QSKIP("no kernel FAT driver here: user-mode Linux has no vfat module under /usr/lib/uml/modules");
  if (missingTool({QStringLiteral("insmod")}).size())
    QSKIP("no kernel FAT driver here: insmod is missing (Debian package kmod)");

  // One boot that only mounts and ends: where user-mode Linux cannot run,
  // every case is skipped with what it said.
  init();
  const QString image = scratch_->filePath(QStringLiteral("probe.img"));
  const QByteArray settings = cleanSettingsFile(70);
  QCOMPARE(makeImage(image, kPlayerLabel, &settings, QStringLiteral("hsr")), QString());
  const Boot probe = boot(QStringLiteral("probe"), {image}, {QStringLiteral("ubda:PLAYER")});
  cleanup();
  if (!probe.ok) QSKIP(qPrintable(QStringLiteral("user-mode Linux does not run here: ") + probe.why));
}

void TestKernelFat::init() {
  scratch_ = std::make_unique<ScratchFolder>();
  QVERIFY(scratch_->isValid());
  // The guest's user reaches the folder through the host's permissions.
  QFile::setPermissions(scratch_->path(), QFileDevice::Permissions(0x7755));
  for (const QString& sub : {QStringLiteral("program"), QStringLiteral("out"), QStringLiteral("history")}) {
    QDir().mkpath(scratch_->filePath(sub));
    QFile::setPermissions(scratch_->filePath(sub), QFileDevice::Permissions(0x7777));
  }
}

void TestKernelFat::cleanup() {
  scratch_.reset();
  if (boots_) qInfo("%d boots of user-mode Linux so far, %lld ms each on average", boots_, totalBootMs_ / boots_);
}

TestKernelFat::Boot TestKernelFat::boot(const QString& what, const QStringList& images, const QStringList& mounts,
                                        const QStringList& environment) {
  Boot outcome;
  const QString folder = scratch_->path();
  QStringList args;
  for (int i = 0; i < images.size(); ++i) args << QStringLiteral("ubd%1=%2").arg(i).arg(images[i]);
  args << QStringLiteral("rootfstype=hostfs") << QStringLiteral("rootflags=/") << QStringLiteral("rw")
       << QStringLiteral("mem=512M") << QStringLiteral("init=") + QStringLiteral(OVARO_UML_INIT)
       << QStringLiteral("con=null") << QStringLiteral("con0=null,fd:1") << QStringLiteral("OVARO_SCRATCH=") + folder
       << QStringLiteral("OVARO_MODULES=") + modules_
       << QStringLiteral("OVARO_MOUNTS=") + mounts.join(QLatin1Char(';'))
       << QStringLiteral("OVARO_OPTIONS=") + kMountOptions
       << QStringLiteral("OVARO_GUEST=") + QCoreApplication::applicationFilePath()
       << QStringLiteral("OVARO_CASE=") + what << environment;
  QProcess uml;
  uml.setProcessChannelMode(QProcess::MergedChannels);
  uml.setStandardInputFile(QProcess::nullDevice());
  uml.setStandardOutputFile(folder + QStringLiteral("/console.log"));
  uml.setChildProcessModifier([] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!keepUmlOffXstate()) ::_exit(126);
  });
  QElapsedTimer timer;
  timer.start();
  uml.start(findTool(QStringLiteral("linux.uml")), args);
  if (!uml.waitForStarted(10000)) {
    outcome.why = QStringLiteral("linux.uml did not start: ") + uml.errorString();
    return outcome;
  }
  if (!uml.waitForFinished(120000)) {
    uml.kill();
    uml.waitForFinished(5000);
    outcome.why = QStringLiteral("the guest did not power off within 120 s");
  }
  outcome.elapsedMs = timer.elapsed();
  totalBootMs_ += outcome.elapsedMs;
  ++boots_;
  const QString status = QString::fromLocal8Bit(readBytes(folder + QStringLiteral("/guest.status"))).trimmed();
  const QString log = QString::fromLocal8Bit(readBytes(folder + QStringLiteral("/guest.log")));
  if (what == QStringLiteral("probe")) {
    outcome.ok = status == QStringLiteral("ended 0");
    if (!outcome.ok)
      outcome.why = QStringLiteral("guest status \"%1\"; %2 %3")
                        .arg(status, log.right(600),
                             QString::fromLocal8Bit(readBytes(folder + QStringLiteral("/console.log"))).right(600));
    return outcome;
  }
  const QByteArray json = readBytes(folder + QStringLiteral("/out/result.json"));
  outcome.result = QJsonDocument::fromJson(json).object();
  outcome.ok = status == QStringLiteral("ended 0") && !outcome.result.isEmpty();
  if (!outcome.ok) outcome.why = QStringLiteral("guest status \"%1\"; guest log: %2").arg(status, log.right(1500));
  return outcome;
}

QString TestKernelFat::fsck(const QString& image) {
  const Run check = run(findTool(QStringLiteral("fsck.fat")), {QStringLiteral("-n"), image});
  if (check.exitCode == 0) return {};
  // With what the guest said, for a failure.
  return QString::fromLocal8Bit(check.output) + QStringLiteral("\nguest log:\n") +
         QString::fromLocal8Bit(readBytes(scratch_->filePath(QStringLiteral("guest.log")))).right(3000);
}

void TestKernelFat::writeOnTheKernelDriver_data() {
  QTest::addColumn<QString>("attributes");  // of settings.dat before: h hidden, s system, r read-only
  QTest::addColumn<QString>("what");        // the guest's case
  QTest::addColumn<QString>("mountExtra");  // added to the desktop's options
  QTest::addColumn<QString>("reason");      // empty: the write lands
  QTest::newRow("hidden, system, read-only") << "hsr"
                                             << "write"
                                             << ""
                                             << "";
  QTest::newRow("read-only only") << "r"
                                  << "write"
                                  << ""
                                  << "";
  QTest::newRow("no attribute") << ""
                                << "write"
                                << ""
                                << "";
  QTest::newRow("a full volume") << "hsr"
                                 << "full"
                                 << ""
                                 << "";
  QTest::newRow("among several real mounts") << "hsr"
                                             << "several"
                                             << ""
                                             << "";
  QTest::newRow("mounted read-only") << "hsr"
                                     << "write"
                                     << "ro"
                                     << "le support est en lecture seule";
  QTest::newRow("remounted read-only after an error") << "hsr"
                                                      << "error"
                                                      << ""
                                                      << "le support est en lecture seule";
}

void TestKernelFat::writeOnTheKernelDriver() {
  QFETCH(QString, attributes);
  QFETCH(QString, what);
  QFETCH(QString, mountExtra);
  QFETCH(QString, reason);
  QString image = scratch_->filePath(QStringLiteral("player.img"));
  const QByteArray original = cleanSettingsFile(71);
  QCOMPARE(makeImage(image, kPlayerLabel, &original, attributes), QString());
  const QString attributesBefore = attributesOf(image, QStringLiteral("settings.dat"));
  if (what == QStringLiteral("error")) QCOMPARE(plantBrokenFile(image), QString());
  QStringList images{image};
  QString player = QStringLiteral("ubda:PLAYER");
  if (!mountExtra.isEmpty()) player += QStringLiteral(":") + mountExtra;
  QStringList mounts{player};
  if (what == QStringLiteral("several")) {
    // Before the player: another disk whose root holds a settings.dat and a
    // tmpfs; after it: a disk with the file only in a folder, and one without.
    const QByteArray other = cleanSettingsFile(72);
    QCOMPARE(makeImage(scratch_->filePath(QStringLiteral("other.img")), QStringLiteral("OTHER"), &other,
                       QStringLiteral("hsr")),
             QString());
    QCOMPARE(makeImage(scratch_->filePath(QStringLiteral("music.img")), QStringLiteral("MUSIC"), nullptr,
                       QStringLiteral("")),
             QString());
    writeBytes(scratch_->filePath(QStringLiteral("music.settings")), other);
    QCOMPARE(run(QStringLiteral("mmd"),
                 {QStringLiteral("-i"), scratch_->filePath(QStringLiteral("music.img")), QStringLiteral("::Musique")})
                 .exitCode,
             0);
    QCOMPARE(run(QStringLiteral("mcopy"),
                 {QStringLiteral("-i"), scratch_->filePath(QStringLiteral("music.img")),
                  scratch_->filePath(QStringLiteral("music.settings")), QStringLiteral("::Musique/settings.dat")})
                 .exitCode,
             0);
    QCOMPARE(makeImage(scratch_->filePath(QStringLiteral("empty.img")), QStringLiteral("EMPTY"), nullptr,
                       QStringLiteral("")),
             QString());
    images << scratch_->filePath(QStringLiteral("other.img")) << scratch_->filePath(QStringLiteral("music.img"))
           << scratch_->filePath(QStringLiteral("empty.img"));
    mounts = QStringList{QStringLiteral("ubdb:OTHER"), QStringLiteral("tmpfs:SCRATCH"), player,
                         QStringLiteral("ubdc:MUSIC"), QStringLiteral("ubdd:EMPTY")};
  }
  const Boot guest = boot(what == QStringLiteral("several") ? QStringLiteral("write") : what, images, mounts);
  QVERIFY2(guest.ok, qPrintable(guest.why));
  const QJsonObject r = guest.result;
  qInfo("guest run: %lld ms", guest.elapsedMs);
  QCOMPARE(r[QStringLiteral("uid")].toInt(), 1000);
  QVERIFY(r[QStringLiteral("started")].toBool());
  QCOMPARE(r[QStringLiteral("file")].toString(),
           scratch_->filePath(QStringLiteral("PLAYER/settings.dat")));  // shortname=mixed: as mcopy wrote it
  QCOMPARE(QByteArray::fromBase64(r[QStringLiteral("loaded")].toString().toLatin1()), original);
  QVERIFY(r[QStringLiteral("writeEnabled")].toBool());
  // The read-only attribute, as this user sees it: a file without write permission.
  QCOMPARE(r[QStringLiteral("writableBefore")].toBool(),
           !attributes.contains(QLatin1Char('r')) && mountExtra != QStringLiteral("ro"));
  if (what == QStringLiteral("error"))
    QVERIFY2(r[QStringLiteral("readOnlyAfterError")].toBool(), "the driver did not turn the volume read-only");

  QString problems = fsck(image);
  if (what == QStringLiteral("error")) {
    // The planted fault and the mark the driver leaves after an error, no
    // more; mtools reads the volume only once they are mended (on a copy).
    QVERIFY2(problems.contains(QStringLiteral("BROKEN.BIN")) && problems.contains(QStringLiteral("Dirty bit is set")),
             qPrintable(problems));
    QVERIFY2(!problems.contains(QStringLiteral("settings.dat"), Qt::CaseInsensitive), qPrintable(problems));
    const QString mended = image + QStringLiteral(".mended");
    QVERIFY(QFile::copy(image, mended));
    ovaro::test::run(findTool(QStringLiteral("fsck.fat")), {QStringLiteral("-a"), QStringLiteral("-w"), mended});
    image = mended;
    problems = fsck(image);
  }
  QVERIFY2(problems.isEmpty(), qPrintable(problems));

  const QByteArray edited = QByteArray::fromBase64(r[QStringLiteral("edited")].toString().toLatin1());
  QCOMPARE(differences(original, edited), QList<int>{kEditedOffset});
  QStringList messages;
  for (const auto& m : r[QStringLiteral("messages")].toArray()) messages << m.toString();
  const QByteArray after = imageFile(image, QStringLiteral("settings.dat"));
  if (reason.isEmpty()) {
    QCOMPARE(messages, QStringList());
    QCOMPARE(r[QStringLiteral("status")].toString(), text::kWrittenToPlayer);
    QCOMPARE(differences(original, after), QList<int>{kEditedOffset});
    QCOMPARE(after, edited);
  } else {
    QCOMPARE(messages, QStringList{writeFailed(r[QStringLiteral("file")].toString(), reason) + kOldBytesLeft});
    QCOMPARE(r[QStringLiteral("status")].toString(), text::kUnsavedWarning);
    QCOMPARE(after, original);
  }
  // Exactly hidden, system and read-only after a write, whatever the file
  // had (the archive attribute mcopy gave it is gone); as they were when
  // nothing could be written.
  const QString attributesAfter = attributesOf(image, QStringLiteral("settings.dat"));
  QCOMPARE(attributesAfter, reason.isEmpty() ? QStringLiteral("SHR") : attributesBefore);
  // The history: the first read and the file before the write (kept also
  // when the write then fails), both what the player held, named by the
  // serial the kernel's driver tells of the volume.
  const QDir history(scratch_->filePath(QStringLiteral("history")));
  const QStringList kept = history.entryList(QDir::Files, QDir::Name);
  QCOMPARE(kept.size(), 2);
  for (const QString& name : kept) {
    QVERIFY2(name.contains(QStringLiteral("_0BA7-0001_")), qPrintable(name));
    QCOMPARE(readBytes(history.filePath(name)), original);
  }
  qInfo("seen: %s | status \"%s\" | bytes changed at %s | attributes %s -> %s | %lld ms",
        messages.isEmpty() ? "no message" : qPrintable(messages.join(QStringLiteral(" / "))),
        qPrintable(r[QStringLiteral("status")].toString()),
        qPrintable(differences(original, after).isEmpty() ? QStringLiteral("none") : QString::number(kEditedOffset)),
        qPrintable(attributesBefore), qPrintable(attributesAfter), guest.elapsedMs);
}

void TestKernelFat::lireOvaroAfterAChange() {
  const QString image = scratch_->filePath(QStringLiteral("player.img"));
  const QByteArray original = cleanSettingsFile(73);
  const QByteArray changed = cleanSettingsFile(74);
  QCOMPARE(makeImage(image, kPlayerLabel, &original, QStringLiteral("hsr")), QString());
  const QString attributesBefore = attributesOf(image, QStringLiteral("settings.dat"));
  writeBytes(scratch_->filePath(QStringLiteral("changed.dat")), changed);
  const Boot run = boot(QStringLiteral("reread"), {image}, {QStringLiteral("ubda:PLAYER")});
  QVERIFY2(run.ok, qPrintable(run.why));
  const QJsonObject r = run.result;
  QCOMPARE(r[QStringLiteral("notes")].toArray(), QJsonArray());
  QCOMPARE(QByteArray::fromBase64(r[QStringLiteral("loaded")].toString().toLatin1()), original);
  QCOMPARE(r[QStringLiteral("messages")].toArray(), QJsonArray());
  QCOMPARE(r[QStringLiteral("status")].toString(), text::kFileLoaded);
  QCOMPARE(QByteArray::fromBase64(r[QStringLiteral("image")].toString().toLatin1()), changed);
  QCOMPARE(imageFile(image, QStringLiteral("settings.dat")), changed);
  QCOMPARE(attributesOf(image, QStringLiteral("settings.dat")), attributesBefore);
  const QString problems = fsck(image);
  QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestKernelFat::pulledOut_data() {
  QTest::addColumn<QString>("what");
  QTest::addColumn<QString>("left");  // what the message says of the file
  // Nothing written yet, and the old bytes cannot even be read: nothing changed.
  QTest::newRow("before the write") << "pull-before" << kOldBytesLeft;
  // The write went into the system's cache and no further: read back from
  // the medium, nothing can be told.
  QTest::newRow("between the two handles of the write") << "pull-between" << kUnknownLeft;
}

void TestKernelFat::pulledOut() {
  // The player's disk seen through device-mapper, whose table turns to
  // "error" while it is pulled out: user-mode Linux's own console
  // (uml_mconsole remove) refuses to take away a disk that is mounted.
  QFETCH(QString, what);
  QFETCH(QString, left);
  const QString image = scratch_->filePath(QStringLiteral("player.img"));
  const QByteArray original = cleanSettingsFile(75);
  QCOMPARE(makeImage(image, kPlayerLabel, &original, QStringLiteral("hsr")), QString());
  const QString attributesBefore = attributesOf(image, QStringLiteral("settings.dat"));
  const Boot guest =
      boot(what, {image}, {QStringLiteral("mapper/player:PLAYER")}, {QStringLiteral("OVARO_PULLABLE=ubda")});
  QVERIFY2(guest.ok, qPrintable(guest.why));
  const QJsonObject r = guest.result;
  QVERIFY(r[QStringLiteral("started")].toBool());
  QVERIFY(r[QStringLiteral("pulled")].toBool());
  QVERIFY(r[QStringLiteral("plugged")].toBool());
  QStringList messages;
  for (const auto& m : r[QStringLiteral("messages")].toArray()) messages << m.toString();
  // Told, never shown as a success.
  QCOMPARE(messages, QStringList{writeFailed(r[QStringLiteral("file")].toString(), kInputOutputError) + left});
  QCOMPARE(r[QStringLiteral("status")].toString(), text::kUnsavedWarning);
  // Plugged in again and unmounted: the old bytes or the new, never a mix;
  // the volume is whole (a disk pulled out while mounted keeps its dirty mark).
  const QString problems = fsck(image);
  QVERIFY2(problems.isEmpty() || (problems.contains(QStringLiteral("Dirty bit is set")) &&
                                  !problems.contains(QStringLiteral("settings.dat"), Qt::CaseInsensitive)),
           qPrintable(problems));
  const QByteArray edited = QByteArray::fromBase64(r[QStringLiteral("edited")].toString().toLatin1());
  const QByteArray after = imageFile(image, QStringLiteral("settings.dat"));
  QVERIFY2(after == original || after == edited, after.toHex().constData());
  qInfo("seen: %s | status \"%s\" | the player holds the %s bytes | attributes %s -> %s | fsck: %s | %lld ms",
        qPrintable(messages.join(QStringLiteral(" / "))), qPrintable(r[QStringLiteral("status")].toString()),
        after == original ? "old" : "new", qPrintable(attributesBefore),
        qPrintable(attributesOf(image, QStringLiteral("settings.dat"))),
        problems.isEmpty() ? "clean" : "dirty bit only", guest.elapsedMs);
}

void TestKernelFat::followsThePlayer_data() {
  QTest::addColumn<QString>("what");    // the guest's case
  QTest::addColumn<bool>("written");    // the player's file holds the change after "Ecrire ovaro"
  QTest::addColumn<QString>("status");  // "other", "away" or "written"
  QTest::newRow("another disk at its folder, from the same device") << "swap" << false << "other";
  QTest::newRow("a file of the player mounted over its settings.dat") << "bind" << false << "away";
  QTest::newRow("unmounted and mounted again at the same folder") << "remount" << true << "written";
  QTest::newRow("unmounted and mounted again at another folder") << "move" << true << "written";
  QTest::newRow("a disk mounted over its folder during the write") << "race" << true << "written";
}

void TestKernelFat::followsThePlayer() {
  QFETCH(QString, what);
  QFETCH(bool, written);
  QFETCH(QString, status);
  const QString image = scratch_->filePath(QStringLiteral("player.img"));
  const QString otherImage = scratch_->filePath(QStringLiteral("other.img"));
  const QByteArray original = cleanSettingsFile(76);
  const QByteArray others = cleanSettingsFile(77);
  QCOMPARE(makeImage(image, kPlayerLabel, &original, QStringLiteral("hsr"), 16384, QStringLiteral("1234ABCD")),
           QString());
  QCOMPARE(makeImage(otherImage, QStringLiteral("OTHER"), &others, QStringLiteral("hsr"), 16384,
                     QStringLiteral("5678EF01")),
           QString());
  writeBytes(scratch_->filePath(QStringLiteral("other.dat")), others);
  QCOMPARE(run(QStringLiteral("mcopy"), {QStringLiteral("-i"), image, scratch_->filePath(QStringLiteral("other.dat")),
                                         QStringLiteral("::other.dat")})
               .exitCode,
           0);
  const bool viaMapper = what == QStringLiteral("swap");
  const Boot guest = boot(what, {image, otherImage},
                          {viaMapper ? QStringLiteral("mapper/player:PLAYER") : QStringLiteral("ubda:PLAYER")},
                          {viaMapper ? QStringLiteral("OVARO_PULLABLE=ubda") : QStringLiteral("OVARO_PULLABLE="),
                           QStringLiteral("OVARO_OTHER=ubdb")});
  QVERIFY2(guest.ok, qPrintable(guest.why));
  const QJsonObject r = guest.result;
  QVERIFY(r[QStringLiteral("started")].toBool());
  QVERIFY2(r[QStringLiteral("done")].toBool(), "guest-init did not carry out the request");
  QStringList messages;
  for (const auto& m : r[QStringLiteral("messages")].toArray()) messages << m.toString();
  const QByteArray edited = QByteArray::fromBase64(r[QStringLiteral("edited")].toString().toLatin1());
  const QByteArray after = imageFile(image, QStringLiteral("settings.dat"));
  const QByteArray otherAfter = imageFile(otherImage, QStringLiteral("settings.dat"));
  const QString root = scratch_->filePath(QStringLiteral("PLAYER/"));
  if (what == QStringLiteral("swap")) {
    // The same device number: what the program used to go by.
    QCOMPARE(r[QStringLiteral("after")].toString().section(QLatin1Char(' '), 0, 0),
             r[QStringLiteral("before")].toString().section(QLatin1Char(' '), 0, 0));
    qInfo("before: %s, after: %s", qPrintable(r[QStringLiteral("before")].toString()),
          qPrintable(r[QStringLiteral("after")].toString()));
  }
  if (what == QStringLiteral("swap") || what == QStringLiteral("bind")) {
    QVERIFY(r[QStringLiteral("earlyGone")].toBool());
    QVERIFY(!r[QStringLiteral("earlyOk")].toBool());
    QVERIFY(!r[QStringLiteral("writeEnabledAfter")].toBool());
  }
  if (what == QStringLiteral("remount") || what == QStringLiteral("move"))
    QVERIFY(r[QStringLiteral("writeEnabledAfter")].toBool());
  if (what == QStringLiteral("move"))
    QCOMPARE(r[QStringLiteral("rootShown")].toString(), scratch_->filePath(QStringLiteral("PLAYER1/")));
  const QString expected = status == QStringLiteral("other")  ? text::otherPlayer(root, true)
                           : status == QStringLiteral("away") ? text::playerAway(true)
                                                              : text::kWrittenToPlayer;
  QCOMPARE(r[QStringLiteral("status")].toString(), expected);
  QCOMPARE(messages, QStringList());
  QCOMPARE(after, written ? edited : original);
  QCOMPARE(otherAfter, others);
  QCOMPARE(imageFile(image, QStringLiteral("other.dat")), others);
  for (const QString& checked : {image, otherImage}) {
    const QString problems = fsck(checked);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }
  qInfo("seen: status \"%s\" | player: %s bytes | other disk: %s | %lld ms",
        qPrintable(r[QStringLiteral("status")].toString()),
        after == original ? "its old"
        : after == edited ? "the new"
                          : "other",
        otherAfter == others ? "unchanged" : "CHANGED", guest.elapsedMs);
}

void TestKernelFat::writeOverAChangedFile() {
  const QString image = scratch_->filePath(QStringLiteral("player.img"));
  const QByteArray original = cleanSettingsFile(78);
  const QByteArray first = cleanSettingsFile(79);
  const QByteArray second = cleanSettingsFile(80);
  const QByteArray third = cleanSettingsFile(81);
  QCOMPARE(makeImage(image, kPlayerLabel, &original, QStringLiteral("hsr")), QString());
  writeBytes(scratch_->filePath(QStringLiteral("changed1.dat")), first);
  writeBytes(scratch_->filePath(QStringLiteral("changed2.dat")), second);
  writeBytes(scratch_->filePath(QStringLiteral("changed3.dat")), third);
  const Boot guest = boot(QStringLiteral("changed"), {image}, {QStringLiteral("ubda:PLAYER")});
  QVERIFY2(guest.ok, qPrintable(guest.why));
  const QJsonObject r = guest.result;
  QCOMPARE(r[QStringLiteral("notes")].toArray(), QJsonArray());
  QCOMPARE(r[QStringLiteral("questions")].toArray().size(), 4);  // once per write over a changed file
  // "Annuler": the player keeps its own file; "lire ovaro": the window shows
  // it; "Écrire quand même": the window's settings replace it; "Écrire
  // seulement mes modifications": the player's file, with the one setting
  // changed since in it, which the window then shows.
  QCOMPARE(QByteArray::fromBase64(r[QStringLiteral("afterCancel")].toString().toLatin1()), first);
  QCOMPARE(QByteArray::fromBase64(r[QStringLiteral("afterRead")].toString().toLatin1()), first);
  QCOMPARE(QByteArray::fromBase64(r[QStringLiteral("afterWrite")].toString().toLatin1()),
           QByteArray::fromBase64(r[QStringLiteral("edited")].toString().toLatin1()));
  const QByteArray mine = QByteArray::fromBase64(r[QStringLiteral("mine")].toString().toLatin1());
  const QByteArray merged = edited(third, {{kEditedOffset, uchar(mine[kEditedOffset])}});
  QCOMPARE(r[QStringLiteral("status")].toString(), text::kWrittenToPlayer + text::kMergedIntoPlayer);
  QCOMPARE(imageFile(image, QStringLiteral("settings.dat")), merged);
  QCOMPARE(QByteArray::fromBase64(r[QStringLiteral("shownAfterMerge")].toString().toLatin1()), merged);
  QCOMPARE(attributesOf(image, QStringLiteral("settings.dat")), QStringLiteral("SHR"));
  const QString problems = fsck(image);
  QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestKernelFat::tellsThePlayerApart_data() {
  // The player at PLAYER, then another disk: what the window says, and
  // neither disk written. fuse: both disks through the FUSE FAT driver
  // (which tells no serial), mounted in turn at the same folder; else the
  // kernel's vfat. viaMapper: the other disk takes the player's own device
  // (device-mapper), so that its device number is the player's too.
  QTest::addColumn<QString>("playerSerial");
  QTest::addColumn<QString>("otherSerial");
  QTest::addColumn<int>("otherKilobytes");
  QTest::addColumn<bool>("sameSettings");  // the other disk holds the player's very bytes
  QTest::addColumn<bool>("otherAtRoot");   // else in its folder SUB only
  QTest::addColumn<bool>("fuse");
  QTest::addColumn<bool>("viaMapper");
  QTest::addColumn<QString>("request");
  QTest::addColumn<QString>("status");  // "cannot", "away" or "other"
  const QString serial = QStringLiteral("1234ABCD");
  const QString zero = QStringLiteral("00000000");
  QTest::newRow("FUSE: another disk at the same folder, other settings")
      << serial << QStringLiteral("5678EF01") << 16384 << false << true << true << false << "fuseswap"
      << "cannot";
  QTest::newRow("FUSE: another disk at the same folder, the same settings")
      << serial << QStringLiteral("5678EF01") << 16384 << true << true << true << false << "fuseswap"
      << "cannot";
  QTest::newRow("serial 0: another disk of serial 0, same folder and device")
      << zero << zero << 16384 << false << true << false << true << "swap"
      << "cannot";
  QTest::newRow("serial 0: another disk of serial 0 at another folder")
      << zero << zero << 16384 << false << true << false << false << "otherelsewhere"
      << "away";
  QTest::newRow("the same serial, another size, at the same folder")
      << serial << serial << 32768 << false << true << false << false << "moveother"
      << "other";
  QTest::newRow("the same serial: a folder of its volume bound over the root")
      << serial << serial << 16384 << false << false << false << false << "bindsub"
      << "away";
}

void TestKernelFat::tellsThePlayerApart() {
  QFETCH(QString, playerSerial);
  QFETCH(QString, otherSerial);
  QFETCH(int, otherKilobytes);
  QFETCH(bool, sameSettings);
  QFETCH(bool, otherAtRoot);
  QFETCH(bool, fuse);
  QFETCH(bool, viaMapper);
  QFETCH(QString, request);
  QFETCH(QString, status);
  const QString image = scratch_->filePath(QStringLiteral("player.img"));
  const QString otherImage = scratch_->filePath(QStringLiteral("other.img"));
  const QByteArray original = cleanSettingsFile(81);
  const QByteArray others = sameSettings ? original : cleanSettingsFile(82);
  const int fatBits = fuse ? 12 : 16;
  QCOMPARE(
      makeImage(image, kPlayerLabel, &original, QStringLiteral("hsr"), fuse ? 4096 : 16384, playerSerial, fatBits),
      QString());
  QCOMPARE(makeImage(otherImage, QStringLiteral("OTHER"), otherAtRoot ? &others : nullptr, QStringLiteral("hsr"),
                     fuse ? 4096 : otherKilobytes, otherSerial, fatBits),
           QString());
  const QString otherFile = otherAtRoot ? QStringLiteral("settings.dat") : QStringLiteral("SUB/settings.dat");
  if (!otherAtRoot) {
    writeBytes(scratch_->filePath(QStringLiteral("sub.dat")), others);
    QCOMPARE(run(QStringLiteral("mmd"), {QStringLiteral("-i"), otherImage, QStringLiteral("::SUB")}).exitCode, 0);
    QCOMPARE(
        run(QStringLiteral("mcopy"), {QStringLiteral("-i"), otherImage, scratch_->filePath(QStringLiteral("sub.dat")),
                                      QStringLiteral("::") + otherFile})
            .exitCode,
        0);
  }
  const Boot guest =
      fuse ? boot(QStringLiteral("identity-") + request, {}, {QStringLiteral("fuse=player.img:PLAYER")})
           : boot(QStringLiteral("identity-") + request, {image, otherImage},
                  {viaMapper ? QStringLiteral("mapper/player:PLAYER") : QStringLiteral("ubda:PLAYER")},
                  {viaMapper ? QStringLiteral("OVARO_PULLABLE=ubda") : QStringLiteral("OVARO_PULLABLE="),
                   QStringLiteral("OVARO_OTHER=ubdb")});
  QVERIFY2(guest.ok, qPrintable(guest.why));
  const QJsonObject r = guest.result;
  QVERIFY(r[QStringLiteral("started")].toBool());
  QVERIFY2(r[QStringLiteral("done")].toBool(), "guest-init did not carry out the request");
  const QString root = scratch_->filePath(QStringLiteral("PLAYER/"));
  const QString expected = status == QStringLiteral("cannot")  ? text::cannotTellPlayer(root, true)
                           : status == QStringLiteral("other") ? text::otherPlayer(root, true)
                                                               : text::playerAway(true);
  QCOMPARE(r[QStringLiteral("statusBeforeWrite")].toString(), expected);
  QVERIFY(!r[QStringLiteral("writeEnabledAfter")].toBool());
  QVERIFY(r[QStringLiteral("refused")].toBool());
  QCOMPARE(r[QStringLiteral("messages")].toArray(), QJsonArray());
  // Both disks whole, and as they were.
  for (const QString& checked : {image, otherImage}) {
    const QString problems = fsck(checked);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }
  const QByteArray after = imageFile(image, QStringLiteral("settings.dat"));
  const QByteArray otherAfter = imageFile(otherImage, otherFile);
  QCOMPARE(after, original);
  QCOMPARE(otherAfter, others);
  qInfo("seen: status \"%s\" | player: %s | other disk: %s | %lld ms",
        qPrintable(r[QStringLiteral("statusBeforeWrite")].toString()), after == original ? "unchanged" : "CHANGED",
        otherAfter == others ? "unchanged" : "CHANGED", guest.elapsedMs);
}

void TestKernelFat::writeOverAFileRenamedIn() {
  // The question about a changed file is open, and the file is replaced by
  // a rename: asked again, the window's settings land in the file now at
  // the player's place, not in the old one that no name leads to.
  const QString image = scratch_->filePath(QStringLiteral("player.img"));
  const QByteArray original = cleanSettingsFile(83);
  QCOMPARE(makeImage(image, kPlayerLabel, &original, QStringLiteral("hsr")), QString());
  writeBytes(scratch_->filePath(QStringLiteral("changed1.dat")), cleanSettingsFile(84));
  writeBytes(scratch_->filePath(QStringLiteral("changed2.dat")), cleanSettingsFile(85));
  const Boot guest = boot(QStringLiteral("rename"), {image}, {QStringLiteral("ubda:PLAYER")});
  QVERIFY2(guest.ok, qPrintable(guest.why));
  const QJsonObject r = guest.result;
  QCOMPARE(r[QStringLiteral("notes")].toArray(), QJsonArray());
  QCOMPARE(r[QStringLiteral("questions")].toArray().size(), 2);
  QCOMPARE(r[QStringLiteral("status")].toString(), text::kWrittenToPlayer);
  const QByteArray edited = QByteArray::fromBase64(r[QStringLiteral("edited")].toString().toLatin1());
  QCOMPARE(imageFile(image, QStringLiteral("settings.dat")), edited);
  QCOMPARE(imageFile(image, QStringLiteral("NEW.DAT")), QByteArray());  // renamed, none left
  const QString problems = fsck(image);
  QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestKernelFat::choosingAmongTwoPlayers() {
  // Two players: the one mounted last is taken; the owner takes the other,
  // writes to it, and the next start takes that one.
  const QString first = scratch_->filePath(QStringLiteral("player.img"));
  const QString second = scratch_->filePath(QStringLiteral("other.img"));
  const QByteArray firstBytes = cleanSettingsFile(86);
  const QByteArray secondBytes = cleanSettingsFile(87);
  QCOMPARE(makeImage(first, kPlayerLabel, &firstBytes, QStringLiteral("hsr"), 16384, QStringLiteral("1234ABCD")),
           QString());
  QCOMPARE(makeImage(second, QStringLiteral("OVARO2"), &secondBytes, QStringLiteral("hsr"), 16384,
                     QStringLiteral("5678EF01")),
           QString());
  const Boot guest = boot(QStringLiteral("players"), {first, second},
                          {QStringLiteral("ubda:PLAYER"), QStringLiteral("ubdb:PLAYER2")});
  QVERIFY2(guest.ok, qPrintable(guest.why));
  const QJsonObject r = guest.result;
  QVERIFY(r[QStringLiteral("choiceShown")].toBool());
  QCOMPARE(r[QStringLiteral("found")].toArray().size(), 2);
  QCOMPARE(r[QStringLiteral("rootAtStart")].toString(), scratch_->filePath(QStringLiteral("PLAYER2/")));
  QCOMPARE(r[QStringLiteral("rootChosen")].toString(), scratch_->filePath(QStringLiteral("PLAYER/")));
  QVERIFY(r[QStringLiteral("nextStarted")].toBool());
  QCOMPARE(r[QStringLiteral("rootAtNextStart")].toString(), scratch_->filePath(QStringLiteral("PLAYER/")));
  QCOMPARE(r[QStringLiteral("status")].toString(), text::kWrittenToPlayer);
  QCOMPARE(imageFile(first, QStringLiteral("settings.dat")),
           QByteArray::fromBase64(r[QStringLiteral("edited")].toString().toLatin1()));
  QCOMPARE(imageFile(second, QStringLiteral("settings.dat")), secondBytes);
}

int main(int argc, char** argv) {
  if (argc == 4 && qstrcmp(argv[1], "--guest") == 0) {
    if (qstrcmp(argv[2], "probe") == 0) return 0;
    return guestMain(argc, argv);
  }
  QApplication app(argc, argv);
  TestKernelFat test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_kernel_fat.moc"

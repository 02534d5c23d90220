// Volumes and files on Linux.
//
// The player's file is outside input: every open here refuses to follow a
// symbolic link at the last step (O_NOFOLLOW), opens without blocking so that a
// FIFO cannot hang the program, and works only on a regular file. What tells
// the player's volume from another comes from the kernel: statx, the FAT
// driver's ioctls, /proc/self/mountinfo, sysfs and inotify.
#include "system_platform.h"

#include "errno_text.h"
#include "messages.h"
#include "mount_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTimer>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <linux/msdos_fs.h>

namespace ovaro {
namespace {

FileResult failureFromErrno(int err) { return FileResult::failure(errnoText(err)); }

FileResult notRegular() { return FileResult::failure(text::kNotRegularFile); }

// A descriptor that closes itself; close() reports the error of the last close.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A descriptor just opened without blocking (or -1 with errno): kept in out
// when it is a regular file, switched back to blocking I/O. Returns the errno
// of the failure, or -1 for "not a regular file".
int keepIfRegular(int fd, Fd& out, struct stat* st = nullptr) {
  if (fd < 0) return errno;
  Fd guard(fd);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) return errno;
  if (!S_ISREG(opened.st_mode)) return -1;
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  if (st) *st = opened;
  out.reset(guard.release());
  return 0;
}

// Opens path without following a link or blocking, and checks that what was
// opened is a regular file before switching back to blocking I/O.
// Returns the errno of the failure, or -1 for "not a regular file". The
// file is never created.
int openRegular(const QString& path, int flags, Fd& out, struct stat* st = nullptr) {
  const QByteArray native = QFile::encodeName(path);
  struct stat before {};
  if (::lstat(native.constData(), &before) != 0) return errno;
  if (!S_ISREG(before.st_mode)) return -1;  // do not even open a device or a FIFO
  return keepIfRegular(::open(native.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), out, st);
}

FileResult openFailure(int err) { return err == -1 ? notRegular() : failureFromErrno(err); }

// A new file named prefix + a random word, holding bytes, flushed to the
// medium and closed, its name in temporary; finalMode, when not 0, its
// permission bits (made with 0600 until then), else those the umask leaves.
// Returns 0, or the errno of the failure, leaving nothing behind.
int writeNewFile(const QByteArray& prefix, const QByteArray& bytes, mode_t finalMode, QByteArray& temporary) {
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, finalMode ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  Fd file(fd);
  auto failure = [&](int err) {
    file.reset(-1);
    ::unlink(temporary.constData());
    return err;
  };
  for (qint64 done = 0; done < bytes.size();) {
    const ssize_t n = ::write(file.get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(errno);
    if (n == 0) return failure(ENOSPC);
    done += n;
  }
  // A volume that keeps no permissions (FAT) refuses this; the mount's own then hold.
  if (finalMode) ::fchmod(file.get(), finalMode);
  // On the medium before it takes its name.
  if (::fsync(file.get()) != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failure(errno);
  if (const int err = file.close()) return failure(err);
  return 0;
}

// Reads at most maxBytes from offset 0 of fd, then closes it. From the
// medium, not from what the system keeps of the file: after a write that
// failed (the player pulled out), the cache still holds the bytes that never
// reached it, and reading them back would prove nothing. (Pages not yet
// written out stay; the writes here have synced theirs.)
FileResult readFromMedium(Fd& fd, qint64 maxBytes, QByteArray& bytes) {
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
  QByteArray buffer(static_cast<qsizetype>(maxBytes), Qt::Uninitialized);
  qint64 total = 0;
  while (total < maxBytes) {
    const ssize_t n =
        ::pread(fd.get(), buffer.data() + total, static_cast<size_t>(maxBytes - total), static_cast<off_t>(total));
    if (n < 0) {
      if (errno == EINTR) continue;
      return failureFromErrno(errno);
    }
    if (n == 0) break;
    total += n;
  }
  if (const int err = fd.close()) return failureFromErrno(err);
  buffer.truncate(static_cast<qsizetype>(total));
  bytes = buffer;
  return FileResult::success();
}

// Whether folder (an open descriptor on it) is the root of the mount whose
// number is mountId (or, where statx gives no mount number, of the topmost
// mount of device at that folder), and that mount shows the root of its file
// system, not one of its folders bound there.
bool isRootOfWholeVolume(int folder, quint64 mountId, dev_t device) {
  char target[PATH_MAX + 1];
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(folder);
  const ssize_t n = ::readlink(self.constData(), target, PATH_MAX);
  if (n <= 0) return false;
  const QByteArray folderPath(target, n);
  QFile table(QStringLiteral("/proc/self/mountinfo"));
  if (!table.open(QIODevice::ReadOnly)) return false;
  const QByteArray majorMinor = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
  bool found = false;
  bool whole = false;
  // id parent major:minor root mount-point options ... - type source options
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 5) continue;
    const bool thisMount = mountId ? fields[0].toULongLong() == mountId
                                   : fields[2] == majorMinor && unescapeMountField(fields[4]) == folderPath;
    if (!thisMount) continue;
    found = true;
    whole = unescapeMountField(fields[3]) == "/" && unescapeMountField(fields[4]) == folderPath;
    if (mountId) break;  // else the last one listed: the mount on top
  }
  return found && whole;
}

// The first line of a sysfs file, or nothing.
QString sysfsValue(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readLine(256)).trimmed();
}

// What sysfs tells of the block device (major:minor) a volume is on: the
// maker and model of its disk and the serial number of its USB device,
// from the nearest of the device's parents that has each, and the disk's size.
// Empty for a volume on no block device (FUSE, tmpfs).
QString mediumOf(unsigned deviceMajor, unsigned deviceMinor) {
  if (deviceMajor == 0) return {};  // an anonymous device: FUSE, tmpfs
  const QString block =
      QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(deviceMajor).arg(deviceMinor)).canonicalFilePath();
  if (block.isEmpty()) return {};
  // A partition's words are its disk's.
  const QString disk = QFileInfo::exists(block + QStringLiteral("/partition")) ? QFileInfo(block).path() : block;
  QString vendor;
  QString model;
  QString serial;
  QString device = QFileInfo(disk + QStringLiteral("/device")).canonicalFilePath();
  for (int up = 0; up < 12 && device.startsWith(QLatin1String("/sys/devices/")); ++up) {
    if (vendor.isEmpty()) vendor = sysfsValue(device + QStringLiteral("/vendor"));
    if (model.isEmpty()) model = sysfsValue(device + QStringLiteral("/model"));
    if (serial.isEmpty()) serial = sysfsValue(device + QStringLiteral("/serial"));
    device = QFileInfo(device).path();
  }
  const QString sectors = sysfsValue(disk + QStringLiteral("/size"));
  return QStringList{vendor, model, serial, sectors}.join(QLatin1Char('|'));
}

// The identity of an open file, read on its descriptor; folder, when given,
// is a descriptor on the folder the file was opened in, and what is the
// volume's (its medium, its size, whether the folder is its root) is
// measured too.
int identityOf(int fd, FileIdentity& identity, int folder = -1) {
  identity = {};
  // Device numbers of removable disks, FUSE and tmpfs are handed out again
  // once free, and so are mount numbers before Linux 6.8; from 6.8 on, the
  // unique mount number tells a new mount at the same place from the old one.
  // /proc/self/mountinfo numbers mounts the old way: that number finds the
  // file's mount there, the unique one (asked for on its own: asked
  // together, it takes the old one's place) tells mounts apart.
  constexpr unsigned kUniqueMountId = 0x4000;  // STATX_MNT_ID_UNIQUE, newer than these headers
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME | STATX_MNT_ID, &sx) != 0) return errno;
  identity.device = (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  identity.file = sx.stx_ino;
  const quint64 listedMount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
  identity.mount = listedMount;
  struct statx unique {};
  if (::statx(fd, "", AT_EMPTY_PATH, kUniqueMountId, &unique) == 0 && (unique.stx_mask & kUniqueMountId))
    identity.mount = unique.stx_mnt_id;
  if (sx.stx_mask & STATX_BTIME) identity.born = qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
  identity.mountedOver =
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
  // The FAT volume's id, which any user who can open a file of the volume
  // may read; other file systems have no such ioctl. 0 is no serial.
  __u32 serial = 0;
  if (::ioctl(fd, FAT_IOCTL_GET_VOLUME_ID, &serial) == 0 && serial != 0) identity.volume.serial = serial;
  // What is the volume's, measured once, when the file is first opened.
  if (folder < 0) return 0;
  identity.volume.medium = mediumOf(sx.stx_dev_major, sx.stx_dev_minor);
  struct statfs fs {};
  if (::fstatfs(fd, &fs) == 0)
    identity.volume.size = qint64(fs.f_blocks) * qint64(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
  if (!identity.mountedOver)
    identity.atVolumeRoot = isRootOfWholeVolume(folder, listedMount, makedev(sx.stx_dev_major, sx.stx_dev_minor));
  return 0;
}

// Hears, through inotify, of the unmount of the volume of a folder: the
// kernel queues IN_UNMOUNT for a watch whose file system goes, however soon
// another is mounted in its place, and a watch keeps no volume busy. A
// folder removed or moved away, and a watch that ends otherwise
// (IN_IGNORED), can tell no more: they count as an unmount.
class InotifyVolumeWatch : public VolumeWatch {
 public:
  explicit InotifyVolumeWatch(int inotify) : inotify_(inotify) {}
  bool unmounted() override {
    alignas(inotify_event) char buffer[4096];
    while (!unmounted_) {
      const ssize_t n = ::read(inotify_.get(), buffer, sizeof buffer);
      if (n <= 0) break;  // EAGAIN: nothing more queued
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & (IN_UNMOUNT | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) unmounted_ = true;
        at += ssize_t(sizeof(inotify_event)) + event->len;
      }
    }
    return unmounted_;
  }

 private:
  Fd inotify_;
  bool unmounted_ = false;
};

// The player's file held open: its identity and attributes through the
// descriptor opened in its folder; every read and the writes through
// descriptors opened again on that same file, never on the path.
class LinuxHeldFile : public HeldFile {
 public:
  LinuxHeldFile(int fd, int folder, const FileIdentity& identity) : fd_(fd), folder_(folder), identity_(identity) {}

  const FileIdentity& identity() const override { return identity_; }

  FileResult read(qint64 maxBytes, QByteArray& bytes) override {
    // Each read through a descriptor of its own, opened on this same file:
    // the FUSE FAT driver serves a descriptor that has read the file stale
    // bytes after another one wrote it.
    Fd reader(-1);
    if (const FileResult opened = reopen(O_RDONLY, reader); !opened) return opened;
    return readFromMedium(reader, maxBytes, bytes);
  }

  FileResult setAttributes(int attributes) override {
    // A FAT volume keeps the attributes themselves (same numbering as ours).
    __u32 fat = static_cast<__u32>(attributes);
    if (::ioctl(fd_.get(), FAT_IOCTL_SET_ATTRIBUTES, &fat) == 0) return FileResult::success();
    if (errno != ENOTTY && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failureFromErrno(errno);
    // Elsewhere read-only is the write permission; hidden and system have no
    // equivalent. A volume that keeps no permissions (FUSE FAT) is left alone.
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return failureFromErrno(errno);
    const mode_t mode = st.st_mode & 07777;
    const mode_t wanted = (attributes & kReadOnly) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    if (wanted == mode) return FileResult::success();
    if (::fchmod(fd_.get(), wanted) != 0) {
      if (errno == ENOSYS || errno == EOPNOTSUPP) return FileResult::success();
      return failureFromErrno(errno);
    }
    return FileResult::success();
  }

  FileResult write(const QByteArray& bytes) override {
    // A handle of its own, written from offset 0, never truncated: this is
    // also the one pattern that the FUSE FAT driver carries out correctly.
    if (writer_.get() < 0) {
      if (const FileResult opened = reopen(O_WRONLY, writer_); !opened) return opened;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(writer_.get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                                 static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return failureFromErrno(errno);
      }
      if (n == 0) return failureFromErrno(ENOSPC);
      done += n;
    }
    if (::fsync(writer_.get()) != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
      return failureFromErrno(errno);
    return FileResult::success();
  }

  bool unlinked() override {
    struct stat st {};
    return ::fstat(fd_.get(), &st) != 0 || st.st_nlink == 0;
  }

  std::unique_ptr<VolumeWatch> watchVolume() override {
    // On the folder rather than the file: a file saved over the player's
    // (a new one renamed in) ends a watch on the old one, not on its folder.
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0) return nullptr;  // too many watches on this machine: none
    auto watch = std::make_unique<InotifyVolumeWatch>(inotify);
    const QByteArray folder = "/proc/self/fd/" + QByteArray::number(folder_.get());
    if (::inotify_add_watch(inotify, folder.constData(), IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF) < 0)
      return nullptr;
    return watch;
  }

 private:
  // Opens this same file again with other flags. /proc/self/fd/N is the
  // open file itself, whatever its path names now: a disk mounted over the
  // folder or a file renamed in since cannot be reached through it. What is
  // opened must still be this file.
  FileResult reopen(int flags, Fd& out) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_.get());
    const int fd = ::open(self.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failureFromErrno(errno);
    Fd guard(fd);
    FileIdentity reopened;
    if (const int err = identityOf(fd, reopened)) return failureFromErrno(err);
    if (!sameFile(reopened, identity_)) return FileResult::failure(text::kPlayerUnplugged);
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    out.reset(guard.release());
    return FileResult::success();
  }

  Fd fd_;
  Fd folder_;
  Fd writer_{-1};
  FileIdentity identity_;
};

// Tells when the mount table changes: the kernel wakes a poll on an open
// /proc/self/mountinfo with POLLPRI at every mount and unmount, which Qt's
// event loop hears as an exception on the descriptor. Changes come in bursts
// (a desktop mounts a disk in several steps): they are told once, shortly
// after the last one.
class MountTableWatch : public QObject {
 public:
  explicit MountTableWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(200);
    QObject::connect(&settle_, &QTimer::timeout, this, [this] { changed_(); });
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      table_.reset(fd);
      notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Exception);
      QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { settle_.start(); });
    } else {
      // No /proc: look every two seconds instead.
      poll_.setInterval(2000);
      QObject::connect(&poll_, &QTimer::timeout, this, [this] { changed_(); });
      poll_.start();
    }
  }

 private:
  std::function<void()> changed_;
  Fd table_{-1};
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer settle_;
  QTimer poll_;
};

// The same for a text file of the program's (the station directory): a link
// at the last step is followed, the user's own choice of file.
int openRegularFollowingLinks(const QString& path, Fd& out) {
  const QByteArray native = QFile::encodeName(path);
  struct stat target {};
  if (::stat(native.constData(), &target) != 0) return errno;
  if (S_ISDIR(target.st_mode)) return EISDIR;
  if (!S_ISREG(target.st_mode)) return -1;
  return keepIfRegular(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), out);
}

}  // namespace

QList<Volume> SystemPlatform::volumes() {
  // QStorageInfo lists the mount table in its order and leaves out the
  // kernel's pseudo file systems.
  QList<Volume> list;
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    if (!info.isValid() || !info.isReady()) continue;
    const QString root = withTrailingSlash(info.rootPath());
    list.append({root, root, info.name()});
  }
  return list;
}

qint64 SystemPlatform::fileLength(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return static_cast<qint64>(st.st_size);
}

FileResult SystemPlatform::readFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
  Fd fd(-1);
  if (const int err = openRegular(path, O_RDONLY, fd)) return openFailure(err);
  return readFromMedium(fd, maxBytes, bytes);
}

FileResult SystemPlatform::replaceFile(const QString& path, const QByteArray& bytes) {
  const QByteArray native = QFile::encodeName(path);
  struct stat old {};
  const bool existed = ::lstat(native.constData(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return notRegular();
  // The new file is made beside the old one and renamed over it: the
  // folder's permissions decide, not the old file's, so that a read-only
  // backup (a copy of the player's file, one left by a run as root) is
  // replaced like any other. The new file keeps the old one's permission
  // bits and always gives its owner read and write; a first backup gets
  // those the umask leaves. Until then it is the owner's alone.
  const mode_t finalMode = existed ? ((old.st_mode & 0777) | S_IRUSR | S_IWUSR) : 0;
  QByteArray temporary;
  if (const int err = writeNewFile(native + '.', bytes, finalMode, temporary)) return failureFromErrno(err);
  if (::rename(temporary.constData(), native.constData()) != 0) {
    const int err = errno;
    ::unlink(temporary.constData());
    return failureFromErrno(err);
  }
  return FileResult::success();
}

FileResult SystemPlatform::createFile(const QString& path, const QByteArray& bytes) {
  // Made whole under a hidden name beside it, then given its own name only
  // where no entry has it. A file system that cannot rename so (some FUSE
  // drivers) links the new name to it instead, which fails just the same
  // over an entry; one that can do neither (FAT) refuses.
  const QByteArray native = QFile::encodeName(path);
  const QFileInfo entry(path);
  const QByteArray hidden = QFile::encodeName(entry.path()) + "/." + QFile::encodeName(entry.fileName()) + '.';
  QByteArray temporary;
  if (const int err = writeNewFile(hidden, bytes, 0, temporary)) return failureFromErrno(err);
  int err = 0;
  if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, native.constData(), RENAME_NOREPLACE) != 0) {
    err = errno;
    if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP)
      err = ::link(temporary.constData(), native.constData()) == 0 ? 0 : errno;
  }
  // Renamed, the temporary name is gone already; linked or failed, it goes now.
  ::unlink(temporary.constData());
  return err ? failureFromErrno(err) : FileResult::success();
}

FileResult SystemPlatform::removeFile(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0) return failureFromErrno(errno);
  return FileResult::success();
}

std::unique_ptr<HeldFile> SystemPlatform::openFile(const QString& path, FileResult& failure) {
  // The folder first, then the file in it: what is measured of the folder
  // (the root of a whole volume or not) is measured of the file's own.
  const QFileInfo entry(path);
  Fd folder(::open(QFile::encodeName(entry.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    failure = failureFromErrno(errno);
    return nullptr;
  }
  const QByteArray name = QFile::encodeName(entry.fileName());
  struct stat before {};
  Fd fd(-1);
  if (::fstatat(folder.get(), name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
    failure = failureFromErrno(errno);
    return nullptr;
  }
  // Do not even open a device or a FIFO.
  const int err = S_ISREG(before.st_mode)
                      ? keepIfRegular(::openat(folder.get(), name.constData(),
                                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                                      fd)
                      : -1;
  if (err) {
    failure = openFailure(err);
    return nullptr;
  }
  FileIdentity identity;
  if (const int error = identityOf(fd.get(), identity, folder.get())) {
    failure = failureFromErrno(error);
    return nullptr;
  }
  failure = FileResult::success();
  return std::make_unique<LinuxHeldFile>(fd.release(), folder.release(), identity);
}

void SystemPlatform::watchVolumes(std::function<void()> changed) {
  volumeWatch_ = std::make_unique<MountTableWatch>(std::move(changed));
}

FileResult SystemPlatform::checkReadable(const QString& path) {
  Fd fd(-1);
  if (const int err = openRegularFollowingLinks(path, fd)) return openFailure(err);
  return FileResult::success();
}

std::unique_ptr<QIODevice> SystemPlatform::openForReading(const QString& path) {
  Fd fd(-1);
  if (openRegularFollowingLinks(path, fd) != 0) return nullptr;
  auto file = std::make_unique<QFile>();
  if (!file->open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return nullptr;
  fd.release();  // the QFile owns the descriptor now
  return file;
}

}  // namespace ovaro

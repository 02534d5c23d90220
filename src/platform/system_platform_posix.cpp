// Volumes and files on Linux (and other POSIX systems).
//
// The player's file is outside input: every open here refuses to follow a
// symbolic link at the last step (O_NOFOLLOW), opens without blocking so that a
// FIFO cannot hang the program, and works only on a regular file.
#include "system_platform.h"

#include "errno_text.h"
#include "messages.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTimer>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <linux/msdos_fs.h>
#endif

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

// The identity of an open file, read on its descriptor.
int identityOf(int fd, FileIdentity& identity) {
  identity = {};
#ifdef STATX_MNT_ID
  // Device numbers of removable disks, FUSE and tmpfs are handed out again
  // once free, and so are mount numbers before Linux 6.8; from 6.8 on, the
  // unique mount number tells a new mount at the same place from the old one.
  constexpr unsigned kUniqueMountId = 0x4000;  // STATX_MNT_ID_UNIQUE, newer than these headers
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME | STATX_MNT_ID | kUniqueMountId, &sx) != 0) return errno;
  identity.device = (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  identity.file = sx.stx_ino;
  if (sx.stx_mask & (STATX_MNT_ID | kUniqueMountId)) identity.mount = sx.stx_mnt_id;
  if (sx.stx_mask & STATX_BTIME) identity.born = qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
  identity.mountedOver =
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
#else
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  identity.device = st.st_dev;
  identity.file = st.st_ino;
#endif
#ifdef __linux__
  // The FAT volume's id, which any user who can open a file of the volume
  // may read; other file systems have no such ioctl.
  __u32 serial = 0;
  if (::ioctl(fd, FAT_IOCTL_GET_VOLUME_ID, &serial) == 0) identity.serial = serial;
#endif
  return 0;
}

// The player's file held open: its identity and attributes through the
// descriptor opened on the path; every read and the writes through
// descriptors opened again on that same file, never on the path.
class PosixHeldFile : public HeldFile {
 public:
  PosixHeldFile(int fd, const FileIdentity& identity) : fd_(fd), identity_(identity) {}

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
#ifdef __linux__
    // A FAT volume keeps the attributes themselves (same numbering as ours).
    __u32 fat = static_cast<__u32>(attributes);
    if (::ioctl(fd_.get(), FAT_IOCTL_SET_ATTRIBUTES, &fat) == 0) return FileResult::success();
    if (errno != ENOTTY && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failureFromErrno(errno);
#endif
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
    list.append({root, root});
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
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = native + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, existed ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return failureFromErrno(errno);
  }
  if (fd < 0) return failureFromErrno(EEXIST);
  Fd file(fd);
  auto failure = [&](int err) {
    file.reset(-1);
    ::unlink(temporary.constData());
    return failureFromErrno(err);
  };
  for (qint64 done = 0; done < bytes.size();) {
    const ssize_t n = ::write(file.get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(errno);
    if (n == 0) return failure(ENOSPC);
    done += n;
  }
  // A volume that keeps no permissions (FAT) refuses this; the mount's own then hold.
  if (existed) ::fchmod(file.get(), finalMode);
  // On the medium before it takes the old file's place.
  if (::fsync(file.get()) != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failure(errno);
  if (const int err = file.close()) return failure(err);
  if (::rename(temporary.constData(), native.constData()) != 0) return failure(errno);
  return FileResult::success();
}

std::unique_ptr<HeldFile> SystemPlatform::openFile(const QString& path, FileResult& failure) {
  Fd fd(-1);
  if (const int err = openRegular(path, O_RDONLY, fd)) {
    failure = openFailure(err);
    return nullptr;
  }
  FileIdentity identity;
  if (const int err = identityOf(fd.get(), identity)) {
    failure = failureFromErrno(err);
    return nullptr;
  }
  failure = FileResult::success();
  return std::make_unique<PosixHeldFile>(fd.release(), identity);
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

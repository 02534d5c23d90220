// Volumes and files on Linux (and other POSIX systems).
//
// The player's file is outside input: every open here refuses to follow a
// symbolic link at the last step (O_NOFOLLOW), opens without blocking so that a
// FIFO cannot hang the program, and works only on a regular file.
#include "system_platform.h"

#include "errno_text.h"
#include "messages.h"

#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>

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

// Opens path without following a link or blocking, and checks that what was
// opened is a regular file before switching back to blocking I/O.
// Returns the errno of the failure, or -1 for "not a regular file". The
// file is never created.
int openRegular(const QString& path, int flags, Fd& out, struct stat* st = nullptr) {
  const QByteArray native = QFile::encodeName(path);
  struct stat before {};
  if (::lstat(native.constData(), &before) != 0) return errno;
  if (!S_ISREG(before.st_mode)) return -1;  // do not even open a device or a FIFO
  const int fd = ::open(native.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

FileResult openFailure(int err) { return err == -1 ? notRegular() : failureFromErrno(err); }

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

QString SystemPlatform::volumeIdentity(const QString& root) {
  const QByteArray native = QFile::encodeName(root);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  QString identity = QStringLiteral("device %1").arg(quint64(st.st_dev));
#ifdef STATX_MNT_ID
  // Device numbers of removable disks, FUSE and tmpfs are handed out again
  // once free: the mount's number tells a new mount at the same place from
  // the one found at start-up (never reused before a reboot from Linux 6.8 on).
  constexpr unsigned kUniqueMountId = 0x4000;  // STATX_MNT_ID_UNIQUE, newer than these headers
  struct statx sx {};
  if (::statx(AT_FDCWD, native.constData(), 0, STATX_MNT_ID | kUniqueMountId, &sx) == 0 &&
      (sx.stx_mask & (STATX_MNT_ID | kUniqueMountId)))
    identity += QStringLiteral(", mount %1").arg(quint64(sx.stx_mnt_id));
#endif
  return identity;
}

qint64 SystemPlatform::fileLength(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return static_cast<qint64>(st.st_size);
}

FileResult SystemPlatform::readFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
  Fd fd(-1);
  if (const int err = openRegular(path, O_RDONLY, fd)) return openFailure(err);
  // From the medium, not from what the system keeps of the file: after a
  // write that failed (the player pulled out), the cache still holds the
  // bytes that never reached it, and reading them back would prove nothing.
  // (Pages not yet written out stay; the writes here have synced theirs.)
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
  QByteArray buffer(static_cast<qsizetype>(maxBytes), Qt::Uninitialized);
  qint64 total = 0;
  while (total < maxBytes) {
    const ssize_t n = ::read(fd.get(), buffer.data() + total, static_cast<size_t>(maxBytes - total));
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

FileResult SystemPlatform::writeFile(const QString& path, const QByteArray& bytes) {
  // A fresh handle, written from offset 0, never truncated: this is also the
  // one pattern that the FUSE FAT driver carries out correctly.
  Fd fd(-1);
  if (const int err = openRegular(path, O_WRONLY, fd)) return openFailure(err);
  auto failure = [](int err) { return failureFromErrno(err); };
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd.get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                               static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(errno);
    }
    if (n == 0) return failure(ENOSPC);
    done += n;
  }
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failure(errno);
  if (const int err = fd.close()) return failure(err);
  return FileResult::success();
}

FileResult SystemPlatform::replaceFile(const QString& path, const QByteArray& bytes) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) return notRegular();
  QSaveFile file(path);
  file.setDirectWriteFallback(false);  // all or nothing, also in a folder that takes no new file
  // The system's own reason, taken before the temporary file is cleared away.
  errno = 0;
  auto failure = [&file] {
    const int err = errno;
    const QString qtReason = file.errorString();
    file.cancelWriting();
    return err != 0 ? failureFromErrno(err) : FileResult::failure(qtReason);
  };
  if (!file.open(QIODevice::WriteOnly)) return failure();
  if (file.write(bytes) != bytes.size() || !file.flush()) return failure();
  // commit() syncs the new file to the medium before the rename.
  if (!file.commit()) return failure();
  return FileResult::success();
}

FileResult SystemPlatform::setAttributes(const QString& path, int attributes) {
  Fd fd(-1);
  struct stat st {};
  if (const int err = openRegular(path, O_RDONLY, fd, &st)) return openFailure(err);
#ifdef __linux__
  // A FAT volume keeps the attributes themselves (same numbering as ours).
  __u32 fat = static_cast<__u32>(attributes);
  if (::ioctl(fd.get(), FAT_IOCTL_SET_ATTRIBUTES, &fat) == 0) return FileResult::success();
  if (errno != ENOTTY && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failureFromErrno(errno);
#endif
  // Elsewhere read-only is the write permission; hidden and system have no
  // equivalent. A volume that keeps no permissions (FUSE FAT) is left alone.
  const mode_t mode = st.st_mode & 07777;
  const mode_t wanted = (attributes & kReadOnly) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
  if (wanted == mode) return FileResult::success();
  if (::fchmod(fd.get(), wanted) != 0) {
    if (errno == ENOSYS || errno == EOPNOTSUPP) return FileResult::success();
    return failureFromErrno(errno);
  }
  return FileResult::success();
}

std::unique_ptr<QIODevice> SystemPlatform::openForReading(const QString& path) {
  Fd fd(-1);
  if (openRegular(path, O_RDONLY, fd) != 0) return nullptr;
  auto file = std::make_unique<QFile>();
  if (!file->open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return nullptr;
  fd.release();  // the QFile owns the descriptor now
  return file;
}

}  // namespace ovaro

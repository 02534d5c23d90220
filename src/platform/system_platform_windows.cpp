// Drives and files on Windows: drive letters, the current folder of each
// drive, SetFileAttributesW.
//
// The player's file is outside input: every open here takes the entry itself
// (a link or junction is not followed, FILE_FLAG_OPEN_REPARSE_POINT) and works
// only on a plain file on a disk.
#include "system_platform.h"

#include "messages.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

namespace ovaro {

namespace {
// Codes of file operations that MinGW's winerror.h does not name.
constexpr unsigned long kVirusInfected = 225;       // ERROR_VIRUS_INFECTED
constexpr unsigned long kVirusDeleted = 226;        // ERROR_VIRUS_DELETED
constexpr unsigned long kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED
}  // namespace

QString windowsErrorText(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return text::kNoSuchFile;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE: return text::kAccessDenied;
    case ERROR_WRITE_PROTECT: return text::kReadOnlyMedium;
    case ERROR_FILE_READ_ONLY: return text::kFileReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded: return text::kMediumFull;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_DISK_OPERATION_FAILED: return text::kInputOutputError;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEVICE_REMOVED:
    case ERROR_MEDIA_CHANGED:
    case ERROR_WRONG_DISK:
    case ERROR_FILE_INVALID: return text::kDeviceGone;
    case ERROR_UNRECOGNIZED_VOLUME:
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_NOT_DOS_DISK: return text::kWrongMediumType;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return text::kHeldByAnotherProgram;
    case ERROR_DIRECTORY: return text::kIsFolder;
    case ERROR_FILENAME_EXCED_RANGE: return text::kNameTooLong;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return text::kInvalidName;
    case ERROR_CANT_RESOLVE_FILENAME: return text::kSymbolicLinks;
    case ERROR_TOO_MANY_OPEN_FILES: return text::kTooManyOpenFiles;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_COMMITMENT_LIMIT: return text::kOutOfMemory;
    case ERROR_FILE_TOO_LARGE: return text::kFileTooBig;
    case ERROR_BUSY:
    case ERROR_DRIVE_LOCKED: return text::kBusy;
    case ERROR_DELETE_PENDING: return text::kBeingDeleted;
    case ERROR_OPERATION_ABORTED: return text::kCancelled;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return text::kAlreadyExists;
    case ERROR_DIR_NOT_EMPTY: return text::kFolderNotEmpty;
    case ERROR_NOT_SAME_DEVICE: return text::kOtherVolume;
    case ERROR_INVALID_PARAMETER: return text::kInvalidOperation;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED: return text::kNotSupported;
    case ERROR_INVALID_HANDLE: return text::kNotOpen;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return text::kReaderGone;
    case ERROR_LOCK_FAILED:
    case ERROR_NOT_LOCKED: return text::kNotLocked;
    case ERROR_FILE_CORRUPT:
    case ERROR_DISK_CORRUPT: return text::kDamaged;
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NET_RESP:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_SEM_TIMEOUT: return text::kNetworkVolumeGone;
    case kVirusInfected:
    case kVirusDeleted: return text::kBlockedByAntivirus;
    default: break;
  }
  // Anything else in the words of the system, in the user's language.
  wchar_t* buffer = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  QString said = n ? QString::fromWCharArray(buffer, static_cast<qsizetype>(n)).trimmed() : QString();
  if (buffer) LocalFree(buffer);
  if (said.endsWith(QLatin1Char('.'))) said.chop(1);
  return said.isEmpty() ? text::systemError(code) : said;
}

namespace {

FileResult failure(DWORD code) { return FileResult::failure(windowsErrorText(code)); }
FileResult lastError() { return failure(GetLastError()); }

FileResult notRegular() { return FileResult::failure(text::kNotRegularFile); }

std::wstring native(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

// A handle that closes itself; close() tells whether the last close worked.
class Handle {
 public:
  Handle() = default;
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  void reset(HANDLE h) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }
  HANDLE release() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  bool close() {
    const BOOL ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok != 0;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Opens the entry at path itself, and checks that it is a plain file on a
// disk (no folder, no link or junction, no device). Returns 0, a Win32 error
// code, or ~0 for "not a regular file". The file is never created.
constexpr DWORD kNotRegular = ~DWORD(0);

DWORD openRegular(const QString& path, DWORD access, Handle& out) {
  const std::wstring name = native(path);
  const DWORD before = GetFileAttributesW(name.c_str());
  if (before != INVALID_FILE_ATTRIBUTES && (before & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return kNotRegular;
  // Others may read and write the file meanwhile, as with any file the
  // program does not hold open.
  HANDLE h = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  Handle guard;
  guard.reset(h);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK) return kNotRegular;
  if (!GetFileInformationByHandle(h, &info)) return GetLastError();
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return kNotRegular;
  out.reset(guard.release());
  return 0;
}

FileResult openFailure(DWORD code) { return code == kNotRegular ? notRegular() : failure(code); }

}  // namespace

QList<Volume> SystemPlatform::volumes() {
  // The drives in letter order; a drive with no medium or not ready is left out.
  QList<Volume> list;
  const DWORD letters = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(letters & (DWORD(1) << i))) continue;
    const QString root = QStringLiteral("%1:/").arg(QChar(u'A' + i));
    const QStorageInfo info(root);
    if (!info.isValid() || !info.isReady()) continue;
    // The folder that is current on that drive, as a folder view shows it
    // (the root for a drive nobody changed into): "X:" alone names it, the
    // system keeping it in the variable "=X:".
    QString current = root;
    const wchar_t drive[3] = {wchar_t(L'A' + i), L':', 0};
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = GetFullPathNameW(drive, MAX_PATH + 1, folder, nullptr);
    if (n > 0 && n <= MAX_PATH)
      current = withTrailingSlash(QDir::fromNativeSeparators(QString::fromWCharArray(folder, n)));
    list.append({root, current});
  }
  return list;
}

QString SystemPlatform::volumeIdentity(const QString& root) {
  // The serial number the volume got when it was formatted: another medium
  // in the same drive, or another disk given the same letter, has another.
  // The root may be any folder (the player's folder given on the command
  // line): the serial is that of the volume holding it, which must still hold
  // the folder itself.
  const std::wstring folder = native(withTrailingSlash(root));
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  wchar_t volume[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(folder.c_str(), volume, MAX_PATH)) return {};
  DWORD serial = 0;
  if (!GetVolumeInformationW(volume, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return {};
  return QStringLiteral("%1 serial %2")
      .arg(QString::fromWCharArray(volume))
      .arg(quint32(serial), 8, 16, QLatin1Char('0'));
}

qint64 SystemPlatform::fileLength(const QString& path) {
  // The entry itself: a link gives its own length, not its target's.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(native(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<qint64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

FileResult SystemPlatform::readFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
  Handle file;
  if (const DWORD err = openRegular(path, GENERIC_READ, file)) return openFailure(err);
  QByteArray buffer(static_cast<qsizetype>(maxBytes), Qt::Uninitialized);
  qint64 total = 0;
  while (total < maxBytes) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(qMin<qint64>(maxBytes - total, 1 << 30));
    if (!ReadFile(file.get(), buffer.data() + total, want, &n, nullptr)) return lastError();
    if (n == 0) break;
    total += n;
  }
  if (!file.close()) return lastError();
  buffer.truncate(static_cast<qsizetype>(total));
  bytes = buffer;
  return FileResult::success();
}

FileResult SystemPlatform::writeFile(const QString& path, const QByteArray& bytes) {
  // A fresh handle, written from offset 0, never truncated, flushed to the
  // medium before it is closed.
  Handle file;
  if (const DWORD err = openRegular(path, GENERIC_WRITE, file)) return openFailure(err);
  auto fail = [](DWORD err) { return failure(err); };
  qint64 done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(done);
    at.OffsetHigh = static_cast<DWORD>(static_cast<quint64>(done) >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(qMin<qint64>(bytes.size() - done, 1 << 30));
    if (!WriteFile(file.get(), bytes.constData() + done, want, &n, &at)) return fail(GetLastError());
    if (n == 0) return fail(ERROR_DISK_FULL);
    done += n;
  }
  if (!FlushFileBuffers(file.get())) return fail(GetLastError());
  if (!file.close()) return fail(GetLastError());
  return FileResult::success();
}

FileResult SystemPlatform::replaceFile(const QString& path, const QByteArray& bytes) {
  // What stands there now must be a regular file (or nothing): never a link,
  // a folder or a device.
  const DWORD now = GetFileAttributesW(native(path).c_str());
  if (now != INVALID_FILE_ATTRIBUTES && (now & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return notRegular();
  QSaveFile file(path);
  file.setDirectWriteFallback(false);  // all or nothing
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return FileResult::failure(reason);
  }
  return FileResult::success();
}

FileResult SystemPlatform::setAttributes(const QString& path, int attributes) {
  const std::wstring name = native(path);
  const DWORD now = GetFileAttributesW(name.c_str());
  if (now == INVALID_FILE_ATTRIBUTES) return lastError();
  if (now & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return notRegular();
  // Exactly these: an archive bit or any other one goes. No attribute at all
  // is written FILE_ATTRIBUTE_NORMAL.
  const DWORD wanted = attributes ? static_cast<DWORD>(attributes) : FILE_ATTRIBUTE_NORMAL;
  if (!SetFileAttributesW(name.c_str(), wanted)) return lastError();
  return FileResult::success();
}

std::unique_ptr<QIODevice> SystemPlatform::openForReading(const QString& path) {
  Handle handle;
  if (openRegular(path, GENERIC_READ, handle) != 0) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDONLY | _O_BINARY);
  if (fd < 0) return nullptr;
  handle.release();  // the descriptor owns the handle now
  auto file = std::make_unique<QFile>();
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    _close(fd);
    return nullptr;
  }
  return file;
}

}  // namespace ovaro

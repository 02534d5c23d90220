// Drives and files on Windows: drive letters, the current folder of each
// drive, the player's file held through one handle, and drives coming and
// going.
//
// The player's file is outside input: every open here takes the entry itself
// (a link or junction is not followed, FILE_FLAG_OPEN_REPARSE_POINT) and works
// only on a plain file on a disk. Every path given to the system goes in its
// \\?\ form, so that a path of 260 characters or more works like any other.
#include "system_platform.h"

#include "messages.h"
#include "windows_error_text.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTimer>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// After windows.h, which they need.
#include <dbt.h>
#include <winioctl.h>

#include <string>

namespace ovaro {

namespace {

FileResult failure(DWORD code) { return FileResult::failure(windowsErrorText(code)); }
FileResult lastError() { return failure(GetLastError()); }

FileResult notRegular() { return FileResult::failure(text::kNotRegularFile); }

// The path as the system takes it whole: absolute, with backslashes, in the
// \\?\ form ("\\?\C:\...", "\\?\UNC\server\share\...") that lifts the limit of
// MAX_PATH (260) characters. That form is taken as it is, without the
// clean-up of "." and ".." or of "/" that the system does for other paths:
// done here first.
std::wstring native(const QString& path) {
  if (path.startsWith(QLatin1String("\\\\?\\")) || path.startsWith(QLatin1String("//?/")))
    return QDir::toNativeSeparators(path).toStdWString();
  QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) full = withTrailingSlash(full);
  if (full.startsWith(QLatin1String("//")))
    full = QStringLiteral("//?/UNC/") + full.mid(2);
  else if (full.size() >= 2 && full.at(1) == QLatin1Char(':'))
    full = QStringLiteral("//?/") + full;
  else
    return QDir::toNativeSeparators(path).toStdWString();  // not a path of a drive or a share
  return QDir::toNativeSeparators(full).toStdWString();
}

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

// A new file named prefix + a random word, holding bytes, flushed to the
// medium and closed, its name (as the system takes it) in temporary.
// Returns 0, or the Win32 error code of the failure, leaving nothing behind.
DWORD writeNewFile(const QString& prefix, const QByteArray& bytes, std::wstring& temporary) {
  Handle file;
  for (int attempt = 0; !file.valid() && attempt < 100; ++attempt) {
    temporary = native(prefix + QString::number(QRandomGenerator::global()->generate(), 36));
    file.reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return GetLastError();
  }
  if (!file.valid()) return ERROR_FILE_EXISTS;
  auto fail = [&](DWORD err) {
    file.reset(INVALID_HANDLE_VALUE);
    DeleteFileW(temporary.c_str());
    return err;
  };
  for (qint64 done = 0; done < bytes.size();) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(qMin<qint64>(bytes.size() - done, 1 << 30));
    if (!WriteFile(file.get(), bytes.constData() + done, want, &n, nullptr)) return fail(GetLastError());
    if (n == 0) return fail(ERROR_DISK_FULL);
    done += n;
  }
  if (!FlushFileBuffers(file.get())) return fail(GetLastError());
  if (!file.close()) return fail(GetLastError());
  return 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What a volume or a file system answers for a call it does not carry out
// at all (as opposed to a call that failed).
bool notSupported(DWORD code) {
  return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED || code == ERROR_CALL_NOT_IMPLEMENTED ||
         code == ERROR_INVALID_PARAMETER;
}

bool underWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// What the system tells of the storage device under a volume (a drive
// letter's root, E:\\): its maker, model and serial number, where the
// device tells them; empty otherwise (Wine tells none). The volume is opened
// with no access at all, which any user may do to ask this.
QString mediumOf(const std::wstring& volumeRoot) {
  if (volumeRoot.size() < 2 || volumeRoot[1] != L':') return {};
  const std::wstring device = std::wstring(L"\\\\.\\") + volumeRoot.substr(0, 2);
  Handle volume;
  volume.reset(CreateFileW(device.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!volume.valid()) return {};
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  alignas(STORAGE_DEVICE_DESCRIPTOR) char buffer[1024] = {};
  DWORD returned = 0;
  if (!DeviceIoControl(volume.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer, sizeof buffer,
                       &returned, nullptr) ||
      returned < sizeof(STORAGE_DEVICE_DESCRIPTOR))
    return {};
  const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer);
  auto field = [&](DWORD offset) {
    if (offset == 0 || offset >= returned) return QString();
    return QString::fromLatin1(buffer + offset, qstrnlen(buffer + offset, returned - offset)).trimmed();
  };
  return QStringList{field(descriptor->VendorIdOffset), field(descriptor->ProductIdOffset),
                     field(descriptor->SerialNumberOffset)}
      .join(QLatin1Char('|'));
}

// The root of the volume a path is on (E:\\, a folder a volume is mounted
// at), as the system gives it; empty when it cannot tell.
std::wstring volumeRootOf(const std::wstring& path) {
  wchar_t root[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1)) return {};
  return root;
}

// Two paths of folders that name the same folder, written with or without
// the \\?\\ prefix, in any case.
bool samePath(const std::wstring& a, const std::wstring& b) {
  auto plain = [](const std::wstring& path) {
    QString p = QString::fromStdWString(path);
    if (p.startsWith(QLatin1String("\\\\?\\UNC\\")))
      p = QStringLiteral("\\\\") + p.mid(8);
    else if (p.startsWith(QLatin1String("\\\\?\\")))
      p = p.mid(4);
    if (!p.endsWith(QLatin1Char('\\'))) p += QLatin1Char('\\');
    return p;
  };
  return plain(a).compare(plain(b), Qt::CaseInsensitive) == 0;
}

// The identity of an open file, read on its handle: the volume's serial and
// the file's index on it. A serial of 0 is what a volume without one reports.
DWORD identityOf(HANDLE h, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return GetLastError();
  identity = {};
  if (info.dwVolumeSerialNumber != 0) identity.volume.serial = quint32(info.dwVolumeSerialNumber);
  identity.device = info.dwVolumeSerialNumber;
  identity.file = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  // A file removed and made again may be given the old one's index.
  identity.born = qint64((quint64(info.ftCreationTime.dwHighDateTime) << 32) | info.ftCreationTime.dwLowDateTime);
  return 0;
}

// Reads at most maxBytes from offset 0 of h, whatever its file position.
// Returns 0 or a Win32 error code.
DWORD readAt(HANDLE h, char* buffer, qint64 maxBytes, qint64& total) {
  total = 0;
  while (total < maxBytes) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(total);
    at.OffsetHigh = static_cast<DWORD>(static_cast<quint64>(total) >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(qMin<qint64>(maxBytes - total, 1 << 30));
    if (!ReadFile(h, buffer + total, want, &n, &at)) {
      const DWORD err = GetLastError();
      if (err == ERROR_HANDLE_EOF) break;
      return err;
    }
    if (n == 0) break;
    total += n;
    if (n < want) break;  // the end of the file
  }
  return 0;
}

// The player's file held open: read and attributes through the handle
// opened on its path; the reads from the medium and the write through
// handles opened again on that same file, never on the path.
class WindowsHeldFile : public HeldFile {
 public:
  WindowsHeldFile(HANDLE h, const FileIdentity& identity) : identity_(identity) { handle_.reset(h); }

  const FileIdentity& identity() const override { return identity_; }

  FileResult read(qint64 maxBytes, QByteArray& bytes) override {
    // From the medium, not from what the system keeps of the file: after a
    // write that failed (the player pulled out), the cache still holds the
    // bytes that never reached it, and reading them back would prove nothing.
    // A handle without the cache (FILE_FLAG_NO_BUFFERING) reads whole
    // sectors into memory aligned on them: a page (4096 bytes, a multiple of
    // every sector size in use) is both. Where the volume cannot read that
    // way, the file is read through the cache; so too where the handle opened
    // again is not this file (Wine opens it again by its name, which may name
    // another file by now).
    Handle direct;
    direct.reset(ReOpenFile(handle_.get(), GENERIC_READ, kShareAll, FILE_FLAG_NO_BUFFERING));
    if (!direct.valid()) {
      const DWORD err = GetLastError();
      if (!notSupported(err)) return failure(err);
      return readCached(maxBytes, bytes);
    }
    FileIdentity reopened;
    if (const DWORD err = identityOf(direct.get(), reopened)) return failure(err);
    if (!sameFile(reopened, identity_)) return readCached(maxBytes, bytes);
    constexpr qint64 kUnit = 4096;
    const qint64 span = qMax<qint64>(kUnit, (maxBytes + kUnit - 1) / kUnit * kUnit);
    char* buffer = static_cast<char*>(
        VirtualAlloc(nullptr, static_cast<SIZE_T>(span), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!buffer) return failure(ERROR_NOT_ENOUGH_MEMORY);
    qint64 total = 0;
    const DWORD err = readAt(direct.get(), buffer, span, total);
    if (!err) bytes = QByteArray(buffer, static_cast<qsizetype>(qMin(total, maxBytes)));
    VirtualFree(buffer, 0, MEM_RELEASE);
    if (err && notSupported(err)) return readCached(maxBytes, bytes);
    return err ? failure(err) : FileResult::success();
  }

  FileResult setAttributes(int attributes) override {
    // Exactly these: an archive bit or any other one goes. No attribute at
    // all is written FILE_ATTRIBUTE_NORMAL. Times of 0 are left as they are.
    // Read-only comes last, on its own: Wine keeps hidden and system in an
    // extended attribute of the Unix file and read-only as its write bits,
    // which it clears first; once they are off, a user (not root) may no
    // longer change that extended attribute, and Wine says nothing of it.
    const DWORD wanted = static_cast<DWORD>(attributes);
    if (wanted & FILE_ATTRIBUTE_READONLY) {
      if (const FileResult others = setBasicAttributes(wanted & ~DWORD(FILE_ATTRIBUTE_READONLY)); !others)
        return others;
    }
    return setBasicAttributes(wanted);
  }

  FileResult write(const QByteArray& bytes) override {
    if (!writer_.valid()) {
      if (const FileResult opened = openWriter(); !opened) return opened;
    }
    // From offset 0, never truncated, flushed to the medium.
    qint64 done = 0;
    while (done < bytes.size()) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(done);
      at.OffsetHigh = static_cast<DWORD>(static_cast<quint64>(done) >> 32);
      DWORD n = 0;
      const DWORD want = static_cast<DWORD>(qMin<qint64>(bytes.size() - done, 1 << 30));
      if (!WriteFile(writer_.get(), bytes.constData() + done, want, &n, &at)) return lastError();
      if (n == 0) return failure(ERROR_DISK_FULL);
      done += n;
    }
    if (!FlushFileBuffers(writer_.get())) return lastError();
    return FileResult::success();
  }

  bool unlinked() override {
    // Another file renamed over it (the program shares deletion, so that
    // the owner's programs may do so) leaves it marked for deletion.
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(handle_.get(), FileStandardInfo, &info, sizeof info)) return true;
    return info.DeletePending || info.NumberOfLinks == 0;
  }

  // Windows tells a volume by its serial, which every volume it formats has:
  // no watch is needed, nor given.
  std::unique_ptr<VolumeWatch> watchVolume() override { return nullptr; }

 private:
  FileResult setBasicAttributes(DWORD attributes) {
    FILE_BASIC_INFO info{};
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (SetFileInformationByHandle(handle_.get(), FileBasicInfo, &info, sizeof info)) return FileResult::success();
    // A volume that keeps no attributes is left alone, as on Linux. Wine
    // tells a file system without chmod (a FUSE FAT) by ERROR_GEN_FAILURE.
    const DWORD err = GetLastError();
    if (notSupported(err) || (err == ERROR_GEN_FAILURE && underWine())) return FileResult::success();
    return failure(err);
  }

  FileResult readCached(qint64 maxBytes, QByteArray& bytes) {
    QByteArray buffer(static_cast<qsizetype>(maxBytes), Qt::Uninitialized);
    qint64 total = 0;
    if (const DWORD err = readAt(handle_.get(), buffer.data(), maxBytes, total)) return failure(err);
    buffer.truncate(static_cast<qsizetype>(total));
    bytes = buffer;
    return FileResult::success();
  }

  FileResult openWriter() {
    // The same file opened again for writing (the path may name another one
    // by now), and checked to be the same file before anything is written.
    Handle writer;
    writer.reset(ReOpenFile(handle_.get(), GENERIC_WRITE, kShareAll, 0));
    if (!writer.valid()) return lastError();
    FileIdentity reopened;
    if (const DWORD err = identityOf(writer.get(), reopened)) return failure(err);
    if (!sameFile(reopened, identity_)) return FileResult::failure(text::kPlayerUnplugged);
    writer_.reset(writer.release());
    return FileResult::success();
  }

  Handle handle_;
  Handle writer_;
  FileIdentity identity_;
};

// Tells when drives come and go. Windows sends WM_DEVICECHANGE to every
// top-level window when a volume arrives or goes (the program's window is
// one; Qt's own hidden windows are message-only windows, which get no
// broadcast); the filter on the application sees the messages of every
// window of the program. Wine sends it only for disks its desktop mounts, so
// the drives are also looked at every two seconds: the letters in use and
// the serial of each. Changes come in bursts (a volume arrives, then its
// letter): they are told once, shortly after the last one.
class DriveWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit DriveWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(200);
    QObject::connect(&settle_, &QTimer::timeout, this, [this] { changed_(); });
    drives_ = drives();
    poll_.setInterval(2000);
    QObject::connect(&poll_, &QTimer::timeout, this, [this] {
      QList<quint64> now = drives();
      if (now == drives_) return;
      drives_ = std::move(now);
      settle_.start();
    });
    poll_.start();
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~DriveWatch() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_DEVICECHANGE) return false;
    if (msg->wParam != DBT_DEVICEARRIVAL && msg->wParam != DBT_DEVICEREMOVECOMPLETE) return false;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(msg->lParam);
    if (header && header->dbch_devicetype == DBT_DEVTYP_VOLUME) settle_.start();
    return false;  // the window hears it too
  }

 private:
  // Each drive letter in use, with the serial of the volume there (0 when
  // none is ready): another disk given a letter changes one of them.
  static QList<quint64> drives() {
    QList<quint64> list;
    // A drive without its medium answers at once instead of asking the user for it.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    const DWORD letters = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
      if (!(letters & (DWORD(1) << i))) continue;
      const wchar_t root[4] = {wchar_t(L'A' + i), L':', L'\\', 0};
      DWORD serial = 0;
      // A network drive may take long to answer: its letter says enough.
      if (GetDriveTypeW(root) != DRIVE_REMOTE &&
          !GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        serial = 0;
      list.append((quint64(i) << 32) | serial);
    }
    SetThreadErrorMode(oldMode, nullptr);
    return list;
  }

  std::function<void()> changed_;
  QList<quint64> drives_;
  QTimer settle_;
  QTimer poll_;
};

// The same for reading a text file of the program's (the station
// directory): a link is followed, the user's own choice of file.
DWORD openRegularFollowingLinks(const QString& path, Handle& out) {
  const std::wstring name = native(path);
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
    return err;
  }
  Handle guard;
  guard.reset(h);
  if (GetFileType(h) != FILE_TYPE_DISK) return kNotRegular;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return GetLastError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY;
  out.reset(guard.release());
  return 0;
}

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
    list.append({root, current, info.name()});
  }
  return list;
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

FileResult SystemPlatform::replaceFile(const QString& path, const QByteArray& bytes) {
  // What stands there now must be a regular file (or nothing): never a link,
  // a folder or a device.
  const std::wstring name = native(path);
  const DWORD now = GetFileAttributesW(name.c_str());
  if (now != INVALID_FILE_ATTRIBUTES && (now & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return notRegular();
  // A new file beside the old one, renamed over it once it is whole and on
  // the medium: the folder decides whether a backup can be made, not the
  // old file's attributes. The new file has none but archive.
  std::wstring temporary;
  if (const DWORD err = writeNewFile(path + QLatin1Char('.'), bytes, temporary)) return failure(err);
  // A read-only file cannot be renamed over: its attribute goes first, and
  // comes back should the rename fail.
  const bool readOnly = now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_READONLY);
  auto fail = [&](DWORD err) {
    DeleteFileW(temporary.c_str());
    return failure(err);
  };
  if (readOnly) {
    const DWORD writable = now & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (!SetFileAttributesW(name.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL)) return fail(GetLastError());
  }
  if (!MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD err = GetLastError();
    if (readOnly) SetFileAttributesW(name.c_str(), now);
    return fail(err);
  }
  return FileResult::success();
}

FileResult SystemPlatform::createFile(const QString& path, const QByteArray& bytes) {
  // Made whole under another name beside it, then moved to its own name,
  // which MoveFileExW refuses where an entry has it (no
  // MOVEFILE_REPLACE_EXISTING).
  const QFileInfo entry(path);
  std::wstring temporary;
  if (const DWORD err =
          writeNewFile(entry.path() + QStringLiteral("/.") + entry.fileName() + QLatin1Char('.'), bytes, temporary))
    return failure(err);
  if (!MoveFileExW(temporary.c_str(), native(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD err = GetLastError();
    DeleteFileW(temporary.c_str());
    return failure(err);
  }
  return FileResult::success();
}

FileResult SystemPlatform::removeFile(const QString& path) {
  if (!DeleteFileW(native(path).c_str())) return lastError();
  return FileResult::success();
}

std::unique_ptr<HeldFile> SystemPlatform::openFile(const QString& path, FileResult& failure) {
  // Read access for the reads, and FILE_WRITE_ATTRIBUTES for the attributes:
  // a read-only file can be opened so, and lifted through the handle before
  // the write opens it again for writing. Wine asks the Unix file for write
  // permission when FILE_WRITE_ATTRIBUTES is asked, so that a user (not root)
  // cannot open a read-only file so; but Wine sets the attributes through
  // any handle of the file (its own SetFileAttributesW opens the file with
  // no access right at all for it): there the file is held for reading alone.
  Handle file;
  DWORD opened = openRegular(path, GENERIC_READ | FILE_WRITE_ATTRIBUTES, file);
  if (opened == ERROR_ACCESS_DENIED && underWine()) opened = openRegular(path, GENERIC_READ, file);
  if (opened) {
    failure = openFailure(opened);
    return nullptr;
  }
  FileIdentity identity;
  if (const DWORD err = identityOf(file.get(), identity)) {
    failure = ovaro::failure(err);
    return nullptr;
  }
  // Its folder is the root of its volume when the system names that folder
  // as the volume's root; the medium and size are the volume's.
  const std::wstring folder = native(withTrailingSlash(QFileInfo(path).path()));
  const std::wstring root = volumeRootOf(folder);
  identity.atVolumeRoot = !root.empty() && samePath(root, folder);
  if (!root.empty()) {
    identity.volume.medium = mediumOf(root);
    ULARGE_INTEGER total{};
    if (GetDiskFreeSpaceExW(root.c_str(), nullptr, &total, nullptr)) identity.volume.size = qint64(total.QuadPart);
  }
  failure = FileResult::success();
  return std::make_unique<WindowsHeldFile>(file.release(), identity);
}

void SystemPlatform::watchVolumes(std::function<void()> changed) {
  volumeWatch_.reset();  // one filter at a time
  volumeWatch_ = std::make_unique<DriveWatch>(std::move(changed));
}

FileResult SystemPlatform::checkReadable(const QString& path) {
  Handle handle;
  if (const DWORD err = openRegularFollowingLinks(path, handle)) return openFailure(err);
  return FileResult::success();
}

std::unique_ptr<QIODevice> SystemPlatform::openForReading(const QString& path) {
  Handle handle;
  if (openRegularFollowingLinks(path, handle) != 0) return nullptr;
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

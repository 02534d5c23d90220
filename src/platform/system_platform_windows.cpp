// Drives and files on Windows: drive letters, SetFileAttributesW.
#include "system_platform.h"

#include "messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <direct.h>
#include <io.h>
#include <windows.h>

namespace ovaro {
namespace {

FileResult lastError() {
  return FileResult::failure(QString::fromWCharArray(_wcserror(static_cast<int>(GetLastError()))));
}

bool isRegularFile(const QString& path) {
  const QFileInfo info(path);
  return !info.exists() || (info.isFile() && !info.isSymLink());
}

}  // namespace

QList<Volume> SystemPlatform::volumes() {
  QList<Volume> list;
  for (const QFileInfo& drive : QDir::drives()) {
    const QString root = withTrailingSlash(drive.absolutePath());
    if (!QStorageInfo(root).isReady()) continue;
    // The folder that is current on that drive, as a folder view would show it.
    wchar_t buffer[MAX_PATH];
    const int number = root.at(0).toUpper().unicode() - 'A' + 1;
    QString current = root;
    if (_wgetdcwd(number, buffer, MAX_PATH))
      current = withTrailingSlash(QDir::fromNativeSeparators(QString::fromWCharArray(buffer)));
    list.append({root, current});
  }
  return list;
}

QString SystemPlatform::volumeIdentity(const QString& root) {
  // The serial number the volume got when it was formatted: another medium
  // in the same drive, or another disk given the same letter, has another.
  const std::wstring native = QDir::toNativeSeparators(withTrailingSlash(root)).toStdWString();
  DWORD serial = 0;
  if (!GetVolumeInformationW(native.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return {};
  return QStringLiteral("serial %1").arg(quint32(serial), 8, 16, QLatin1Char('0'));
}

qint64 SystemPlatform::fileLength(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.size() : -1;
}

FileResult SystemPlatform::readFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
  if (!isRegularFile(path)) return FileResult::failure(text::kNotRegularFile);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return FileResult::failure(file.errorString());
  QByteArray read = file.read(maxBytes);
  if (file.error() != QFileDevice::NoError) return FileResult::failure(file.errorString());
  bytes = read;
  return FileResult::success();
}

FileResult SystemPlatform::writeFile(const QString& path, const QByteArray& bytes, Missing missing) {
  if (!isRegularFile(path)) return FileResult::failure(text::kNotRegularFile);
  const bool created = !QFileInfo::exists(path);
  if (missing == Missing::Fail && created) return FileResult::failure(text::kNoSuchFile);
  QFile file(path);
  // ReadWrite creates a missing file and, unlike WriteOnly, never truncates.
  if (!file.open(QIODevice::ReadWrite)) return FileResult::failure(file.errorString());
  // A file this call made and could not fill goes again (on a full volume it
  // would stay empty): a later read must not take it for a backup.
  auto failure = [&](FileResult result) {
    if (created) {
      file.close();
      QFile::remove(path);
    }
    return result;
  };
  if (file.write(bytes) != bytes.size() || !file.flush()) return failure(FileResult::failure(file.errorString()));
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())))) return failure(lastError());
  file.close();
  if (file.error() != QFileDevice::NoError) return failure(FileResult::failure(file.errorString()));
  return FileResult::success();
}

FileResult SystemPlatform::replaceFile(const QString& path, const QByteArray& bytes) {
  if (!isRegularFile(path)) return FileResult::failure(QStringLiteral("ce n'est pas un fichier ordinaire"));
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
  const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
  if (!SetFileAttributesW(native.c_str(), static_cast<DWORD>(attributes))) return lastError();
  return FileResult::success();
}

std::unique_ptr<QIODevice> SystemPlatform::openForReading(const QString& path) {
  auto file = std::make_unique<QFile>(path);
  if (!isRegularFile(path) || !file->open(QIODevice::ReadOnly)) return nullptr;
  return file;
}

}  // namespace ovaro

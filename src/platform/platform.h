// The one door to the operating system.
//
// Everything the program needs from the OS (volumes, folders, files and their
// attributes, the screen, message boxes, ending the program) goes through this
// interface, so that start-up and every command can run against a fake in tests.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ovaro {

// A volume of the drive list. On Linux a mounted volume: root is its mount
// point and, nobody ever changing into another folder of it, its current
// folder is the root too. Both end with "/".
struct Volume {
  QString root;
  QString currentFolder;
};

// File attributes in the usual numbering.
enum FileAttribute : int {
  kReadOnly = 1,
  kHidden = 2,
  kSystem = 4,
};

// Outcome of a file operation. On failure, reason says why in the user's words.
struct [[nodiscard]] FileResult {
  bool ok = true;
  QString reason;

  static FileResult success() { return {}; }
  static FileResult failure(QString why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

// What tells one file from every other, read on an open descriptor or handle.
struct FileIdentity {
  // The serial number of the volume where its file system keeps one (a FAT
  // volume's id, given when it was formatted; a Windows volume's serial): the
  // same player plugged in again has the same one, wherever it is mounted.
  std::optional<quint32> serial;
  // Where the file is while its volume stays mounted: the device and the
  // mount it was reached through (the mount's number on Linux, 0 elsewhere),
  // and the file's number there (the inode; the Windows file index). A volume
  // mounted again may give the same file other numbers.
  quint64 device = 0;
  quint64 mount = 0;
  quint64 file = 0;
  // When the file was made, where the system tells (0 elsewhere): a file
  // removed and made again may get the number of the old one, not its time.
  qint64 born = 0;
  // Something is mounted over the file itself (a bind mount on the name):
  // whatever it is, it is not a file of the volume found there.
  bool mountedOver = false;
};

// The very same file, as long as its volume stays mounted.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.serial == b.serial && a.device == b.device && a.mount == b.mount && a.file == b.file && a.born == b.born &&
         a.mountedOver == b.mountedOver;
}

// A file held open for one command: every step works through this one
// descriptor or handle, never through the path again, so that a disk
// mounted or a file swapped meanwhile receives nothing. Closed when destroyed.
class HeldFile {
 public:
  virtual ~HeldFile() = default;
  // What the file is, as read on the descriptor when it was opened.
  virtual const FileIdentity& identity() const = 0;
  // Reads at most maxBytes from offset 0. The bytes come from the medium
  // where the system allows, not from its cache of the file.
  virtual FileResult read(qint64 maxBytes, QByteArray& bytes) = 0;
  // Sets exactly these attributes (a FileAttribute combination). Where the
  // volume has no way to keep them the call succeeds and does nothing.
  virtual FileResult setAttributes(int attributes) = 0;
  // Writes bytes at offset 0, never truncating, then flushes them to the
  // medium. Writing needs another access mode than reading: the first write
  // opens the same file again (never the path) and checks that what it
  // opened is still this file before it writes through it.
  virtual FileResult write(const QByteArray& bytes) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Drives and folders.
  // The volumes in the order of the drive list, those not ready left out.
  virtual QList<Volume> volumes() = 0;
  // Full paths of the entries of folder named settings.dat, hidden and system
  // ones included, the name matched without regard to case; folders excluded.
  virtual QStringList settingsFiles(const QString& folder) = 0;

  // Files. Each call opens, works and closes before it returns.
  // Length in bytes of the entry itself (a link is not followed); -1 when unknown.
  virtual qint64 fileLength(const QString& path) = 0;
  // Reads at most maxBytes from the start of a regular file, never following
  // a link at the last step and never creating the file. The bytes come from
  // the medium where the system allows, not from its cache of the file.
  virtual FileResult readFile(const QString& path, qint64 maxBytes, QByteArray& bytes) = 0;
  // Replaces the whole file with bytes, all or nothing: they go to a new
  // file in the same folder, flushed to the medium, which then takes the
  // path's place in one rename. On failure the file at path is as it was
  // and no new file is left behind. An entry at path that is not a regular
  // file (a link, a FIFO, a device, a folder) is refused and left alone.
  virtual FileResult replaceFile(const QString& path, const QByteArray& bytes) = 0;
  // Opens a regular text file for reading (a link followed: the station
  // directory may be the user's link to a file of theirs), without blocking
  // on a FIFO; null when it cannot be opened.
  virtual std::unique_ptr<QIODevice> openForReading(const QString& path) = 0;
  // Opens the regular file at path (never following a link at the last
  // step, never creating it) for a command that reads and writes it through
  // this one descriptor or handle. Null, with failure saying why, when it
  // cannot be opened.
  virtual std::unique_ptr<HeldFile> openFile(const QString& path, FileResult& failure) = 0;

  // Calls changed, on the window's thread and soon after, whenever volumes
  // may have come or gone (a disk mounted or unmounted, a drive letter given
  // or taken back). The program calls it once; later calls replace changed.
  virtual void watchVolumes(std::function<void()> changed) = 0;

  // Creates a folder and its parents where missing.
  virtual FileResult makeFolder(const QString& folder) = 0;

  // The program's own files, each folder ending with "/". Run from where it
  // was built, the program keeps both beside itself; installed (its folder
  // holds no station directory), it reads the station directory from the
  // user's data folder when there is one there, else from the installed data
  // folder, and keeps the backup in the user's data folder. A directory of
  // the user's that cannot be read gives way to the installed one, and the
  // real platform says why on standard error.
  virtual QString backupFolder() = 0;   // settings.dat, the backup copy
  virtual QString stationFolder() = 0;  // station_fm2.csv

  // The screen and the user.
  // The part of the screen a window may use: the screen less its panels and docks.
  virtual QRect screenArea() = 0;
  // A modal message box with this one text and an OK button.
  virtual void message(const QString& text) = 0;
  // A modal question with this text and one button per answer (at least
  // one): the first is the default (Enter), the last is what Escape and the
  // close box give, and those between go ahead while leaving something out
  // (placed where the desktop puts "Don't save"). Returns the index of the
  // answer chosen.
  virtual int ask(const QString& text, const QStringList& answers) = 0;
  // A line for the user on standard error (the text names the program): what
  // is worth telling but not worth stopping the user for with a message box.
  virtual void warn(const QString& text) = 0;
  // The window the message boxes and questions belong to while it is shown
  // (so that a window manager keeps them over it); before it is first shown
  // they stand alone. Null for none.
  virtual void setDialogParent(QWidget* window) = 0;
  // Ends the program at once. A fake records the wish and returns.
  virtual void quit() = 0;
};

// How the system compares paths: Windows ignores case, the others do not.
#ifdef Q_OS_WIN
inline constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
inline constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// "dir" with a closing "/" (the separator of every path the program builds).
inline QString withTrailingSlash(QString dir) {
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

}  // namespace ovaro

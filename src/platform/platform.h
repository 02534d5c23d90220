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

#include <memory>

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
struct FileResult {
  bool ok = true;
  QString reason;

  static FileResult success() { return {}; }
  static FileResult failure(QString why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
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

  // What tells the volume mounted at root from any other: on Unix the device
  // of the root folder and the mount's own number, on Windows the volume's
  // serial number. Empty when the root cannot be examined (gone, not ready).
  virtual QString volumeIdentity(const QString& root) = 0;

  // Files. Each call opens, works and closes before it returns.
  // Length in bytes of the entry itself (a link is not followed); -1 when unknown.
  virtual qint64 fileLength(const QString& path) = 0;
  // Reads at most maxBytes from the start of a regular file, never following
  // a link at the last step and never creating the file. The bytes come from
  // the medium where the system allows, not from its cache of the file.
  virtual FileResult readFile(const QString& path, qint64 maxBytes, QByteArray& bytes) = 0;
  // Writes bytes at offset 0 of a regular file that is already there, never
  // truncating it, then flushes it to the medium. Never follows a link and
  // never creates the file: the player's file must be there (once the player
  // is unplugged, its mount point is a plain folder of another disk). A new
  // file, such as the first backup, is made by replaceFile.
  virtual FileResult writeFile(const QString& path, const QByteArray& bytes) = 0;
  // Replaces the whole file with bytes, all or nothing: they go to a new
  // file in the same folder, flushed to the medium, which then takes the
  // path's place in one rename. On failure the file at path is as it was
  // and no new file is left behind. An entry at path that is not a regular
  // file (a link, a FIFO, a device, a folder) is refused and left alone.
  virtual FileResult replaceFile(const QString& path, const QByteArray& bytes) = 0;
  // Sets exactly these attributes (a FileAttribute combination). Where the
  // volume has no way to keep them the call succeeds and does nothing.
  virtual FileResult setAttributes(const QString& path, int attributes) = 0;
  // Opens a regular text file for reading (a link followed: the station
  // directory may be the user's link to a file of theirs), without blocking
  // on a FIFO; null when it cannot be opened.
  virtual std::unique_ptr<QIODevice> openForReading(const QString& path) = 0;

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
  // The window the message boxes and questions belong to while it is shown
  // (so that a window manager keeps them over it); before it is first shown
  // they stand alone. Null for none.
  virtual void setDialogParent(QWidget* window) = 0;
  // Ends the program at once. A fake records the wish and returns.
  virtual void quit() = 0;
};

// "dir" with a closing "/" (the separator of every path the program builds).
inline QString withTrailingSlash(QString dir) {
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

}  // namespace ovaro

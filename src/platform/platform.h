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
// folder is the root too. Both end with "/". label: the name the volume was
// given when it was formatted, where the system tells it (empty otherwise).
struct Volume {
  QString root;
  QString currentFolder;
  QString label;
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

// What tells one volume from another once it is mounted again, wherever it
// is mounted: the same player plugged in again tells the same.
struct VolumeIdentity {
  // The serial number the file system keeps (a FAT volume's id, given when
  // it was formatted; a Windows volume's serial). Never 0: a volume
  // formatted with 0, as firmware that formats its own flash may do, has
  // none. Firmware that writes a fixed serial gives one to many disks.
  std::optional<quint32> serial;
  // What the system tells of the device the volume is on (maker, model and
  // serial number of a USB disk, its size), where it tells anything: two
  // players of one model with the same volume serial differ there. Empty
  // when the system tells nothing (a FUSE volume, a disk image).
  QString medium;
  // The size of the file system in bytes; 0 when unknown.
  qint64 size = 0;

  bool operator==(const VolumeIdentity& other) const {
    return serial == other.serial && medium == other.medium && size == other.size;
  }
  bool operator!=(const VolumeIdentity& other) const { return !(*this == other); }
};

// Whether a volume tells a serial: 0 is none, whoever reports it.
inline bool hasSerial(const VolumeIdentity& volume) { return volume.serial && *volume.serial != 0; }

// Whether two volumes are the same one plugged in again: the same serial,
// and the same medium and size where both tell them. Without a serial no
// volume can be told from another.
inline bool sameVolume(const VolumeIdentity& a, const VolumeIdentity& b) {
  return hasSerial(a) && a.serial == b.serial && (a.medium.isEmpty() || b.medium.isEmpty() || a.medium == b.medium) &&
         (a.size == 0 || b.size == 0 || a.size == b.size);
}

// What tells one file from every other, read on an open descriptor or handle.
struct FileIdentity {
  VolumeIdentity volume;
  // Where the file is while its volume stays mounted: the device and the
  // mount it was reached through (the mount's number on Linux, 0 elsewhere),
  // and the file's number there (the inode; the Windows file index). Linux
  // before 6.8 gives a mount's number, and device numbers, to the next
  // mount once free: a volume mounted again, or another one, may give the
  // same numbers (a FUSE volume even the same inode).
  quint64 device = 0;
  quint64 mount = 0;
  quint64 file = 0;
  // When the file was made, where the system tells (0 elsewhere): a file
  // removed and made again may get the number of the old one, not its time.
  qint64 born = 0;
  // Something is mounted over the file itself (a bind mount on the name):
  // whatever it is, it is not a file of the volume found there.
  bool mountedOver = false;
  // Measured when the file was opened: its folder is the root of the volume
  // (on Linux the root of its mount, and a mount of the whole volume, not of
  // a folder of it bound there).
  bool atVolumeRoot = false;
};

// The very same file, as long as its volume stays mounted. (What the
// system tells of the volume beyond its serial is the volume's: the same for
// every file of it.)
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume.serial == b.volume.serial && a.device == b.device && a.mount == b.mount && a.file == b.file &&
         a.born == b.born && a.mountedOver == b.mountedOver;
}

// Tells whether a volume has been unmounted since the watch began, however
// soon it, or another one, was mounted again at the same place. It keeps
// nothing open on the volume: the volume can be ejected as usual.
class VolumeWatch {
 public:
  virtual ~VolumeWatch() = default;
  // True once the volume was seen unmounted (or the watch lost track of it),
  // and from then on.
  virtual bool unmounted() = 0;
};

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
  // The file no longer has a name: removed, or replaced by another file
  // renamed over it (what editors and sync tools do when they save).
  virtual bool unlinked() = 0;
  // A watch on the volume of the file's folder, from now on; null where the
  // system gives none.
  virtual std::unique_ptr<VolumeWatch> watchVolume() = 0;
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
  // Opens a regular file of the program's own for reading (a link followed:
  // the station directory may be the user's link to a file of theirs),
  // without blocking on a FIFO, through the system's cache of the file (the
  // station directory, an entry of the player's history); null when it
  // cannot be opened.
  virtual std::unique_ptr<QIODevice> openForReading(const QString& path) = 0;
  // Makes a new file at path holding bytes, whole or not at all, and never
  // over an entry already there: the bytes go to a new file in the same
  // folder, flushed to the medium, which then takes the name only where no
  // entry has it (text::kAlreadyExists when one has). On failure nothing is
  // left behind.
  virtual FileResult createFile(const QString& path, const QByteArray& bytes) = 0;
  // Removes the file at path (a link itself, never its target).
  virtual FileResult removeFile(const QString& path) = 0;
  // The names of the regular files in folder, hidden ones included, links
  // and folders left out, in no particular order; none when the folder is
  // missing or cannot be read.
  virtual QStringList fileNames(const QString& folder) = 0;
  // Opens the regular file at path (never following a link at the last
  // step, never creating it) for a command that reads and writes it through
  // this one descriptor or handle. Null, with failure saying why, when it
  // cannot be opened.
  virtual std::unique_ptr<HeldFile> openFile(const QString& path, FileResult& failure) = 0;

  // Calls changed, on the window's thread and soon after, whenever volumes
  // may have come or gone (a disk mounted or unmounted, a drive letter given
  // or taken back). The program calls it once; later calls replace changed.
  virtual void watchVolumes(std::function<void()> changed) = 0;

  // A choice of the user's kept from one run to the next (empty when none).
  virtual QString preference(const QString& key) = 0;
  virtual void setPreference(const QString& key, const QString& value) = 0;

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
  // The history of the player's file: history/ in the user's data folder,
  // wherever the program runs from (~/.local/share/ovaro-parametrage/history/,
  // %APPDATA%\ovaro-parametrage\history\).
  virtual QString historyFolder() = 0;

  // The screen and the user.
  // The part of the screen a window may use: the screen less its panels and docks.
  virtual QRect screenArea() = 0;
  // A modal message box with this one text and an OK button.
  virtual void message(const QString& text) = 0;
  // A modal question with this text and one button per answer (at least
  // one), in their order: the first goes ahead, the last is what Escape and
  // the close box give, and those between go ahead while leaving something
  // out (placed where the desktop puts "Don't save"). The answer at
  // defaultAnswer is the default (Enter). Returns the index of the answer
  // chosen.
  virtual int ask(const QString& text, const QStringList& answers, int defaultAnswer) = 0;
  // The same with the first answer the default.
  int ask(const QString& text, const QStringList& answers) { return ask(text, answers, 0); }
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

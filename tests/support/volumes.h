// Real volumes for tests: FAT images mounted through FUSE (fusefat), tmpfs
// and bind mounts, each unmounted by its guard, and a deadline that ends a
// test program whose step hangs instead of letting it block the run.
//
// Every mount lives in a scratch folder ovaro-volumes.XXXXXX under the
// temporary folder, with a file "owner" holding the test's process id; a test
// killed before its guards ran leaves such a folder behind, and the next
// ScratchFolder detaches what it left mounted.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace ovaro::test {

struct Run {
  int exitCode;       // -1 when it did not start, crashed or timed out
  QByteArray output;  // stdout and stderr
};
// Runs a program to its end, at most timeoutMs.
Run run(const QString& program, const QStringList& args, int timeoutMs = 30000);

// The full path of a tool, also from /sbin and /usr/sbin; empty when missing.
QString findTool(const QString& name);
// The first of these tools that is missing, or empty.
QString missingTool(const QStringList& names);

// The mount points of /proc/self/mounts, in its order, its escapes decoded.
QStringList mountPoints();
bool isMounted(const QString& point);

// Puts this process in a mount namespace of its own, a private copy of the
// machine's mounts: what it mounts stays out of sight of every other process
// (and goes with it, however it ends), what others mount later stays out of
// its sight. Call it before any thread starts (from a static initializer).
// False where that is not permitted (not root): mounts are then seen by all.
bool enterPrivateMounts();

// In a mount namespace of this process's own (enterPrivateMounts), detaches
// every mount but the root, the kernel's file systems (under /proc, /sys and
// /dev) and the mounts that one of paths lies on: what is left is what the
// test and the programs it starts need to run, and the volumes it makes
// later. The mount points left, in table order.
QStringList keepOnlyMountsFor(const QStringList& paths);

// Why the volumes cannot be made here, or empty: the tools, /dev/fuse when
// fusefat is one of them, and root for tmpfs and bind mounts.
QString whyNoMounts(const QStringList& tools, bool needsRoot = true);

// A scratch folder that removes itself, never reaching into a volume still
// mounted there.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  bool isValid() const { return dir_.isValid(); }
  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

// A mounted volume; unmounted when the guard goes (retrying while busy,
// detached lazily at last).
class Mount {
 public:
  // The image through fusefat, in the foreground as a child of the test
  // (so that it can also be killed, as when the player is pulled out).
  // writable: "-o rw+"; otherwise "-o ro", which the driver mounts read-only.
  static std::unique_ptr<Mount> fat(const QString& image, const QString& point, bool writable, QString* why);
  // A tmpfs of at most sizeBytes.
  static std::unique_ptr<Mount> tmpfs(const QString& point, qint64 sizeBytes, QString* why);
  // folder seen again at point, read-only.
  static std::unique_ptr<Mount> readOnlyBind(const QString& folder, const QString& point, QString* why);

  ~Mount();
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  QString point() const { return point_; }
  // Unmounts now; true once nothing is mounted there any more.
  bool unmount();
  // Ends the FUSE driver without unmounting: the mount stays, and every
  // access to it fails, as when the player is pulled out while mounted.
  void killDriver();

 private:
  Mount(QString point, bool fuse) : point_(std::move(point)), fuse_(fuse) {}
  QString point_;
  bool fuse_;
  std::unique_ptr<QProcess> driver_;  // fusefat, for a FAT image
};

// Detaches every mount that a guard still holds (the deadline's last act).
void detachAllMounts();

// A FAT image as on the player: mkfs.fat, then settings.dat (hidden, system,
// read-only) at its root. Empty on success, else why not.
QString makePlayerImage(const QString& image, const QByteArray& settings, int kilobytes = 2048);
// A file of the image's root read with mtools, never mounting it; null when
// it is not there.
QByteArray imageFile(const QString& image, const QString& name);

// Ends the test program with a failure when the guard lives longer than
// seconds: the step it guards has hung. Every mount is detached first.
class Deadline {
 public:
  Deadline(int seconds, QString what);
  ~Deadline();
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread watcher_;
};

}  // namespace ovaro::test

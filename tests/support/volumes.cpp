#include "volumes.h"

#include "fake_platform.h"
#include "platform/mount_table.h"
#include "support/settings_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ovaro::test {
namespace {

const QString kScratchPrefix = QStringLiteral("ovaro-volumes.");

// The mount points the guards hold, encoded for the system calls: the
// deadline detaches them from its own thread while the test may be stuck.
std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<QByteArray>& registry() {
  static std::vector<QByteArray> points;
  return points;
}

void remember(const QString& point) {
  const std::lock_guard<std::mutex> lock(registryMutex());
  registry().push_back(QFile::encodeName(point));
}

void forget(const QString& point) {
  const std::lock_guard<std::mutex> lock(registryMutex());
  auto& points = registry();
  const QByteArray native = QFile::encodeName(point);
  points.erase(std::remove(points.begin(), points.end(), native), points.end());
}

// The temporary folder as the mount table spells it: no symbolic link on the way.
QString realTempPath() {
  const QString canonical = QFileInfo(QDir::tempPath()).canonicalFilePath();
  return canonical.isEmpty() ? QDir::tempPath() : canonical;
}

bool processRunning(const QString& pidText) {
  bool ok = false;
  const qint64 pid = pidText.trimmed().toLongLong(&ok);
  return ok && pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The scratch folder a mount point lies in, or empty.
QString scratchOf(const QString& point, const QString& temp) {
  if (!point.startsWith(temp + QLatin1Char('/') + kScratchPrefix)) return {};
  const qsizetype slash = point.indexOf(QLatin1Char('/'), temp.size() + 1);
  return slash < 0 ? point : point.left(slash);
}

// What earlier test runs, killed before their guards ran, left mounted or on disk.
void clearStale() {
  const QString temp = realTempPath();
  QStringList points = mountPoints();
  std::reverse(points.begin(), points.end());  // the innermost first
  for (const QString& point : points) {
    const QString scratch = scratchOf(point, temp);
    if (scratch.isEmpty() || processRunning(QString::fromLatin1(readBytes(scratch + QStringLiteral("/owner")))))
      continue;
    ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
  }
  const QStringList folders =
      QDir(temp).entryList({kScratchPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : folders) {
    const QString folder = temp + QLatin1Char('/') + name;
    if (!QFileInfo::exists(folder + QStringLiteral("/owner")) ||
        processRunning(QString::fromLatin1(readBytes(folder + QStringLiteral("/owner")))))
      continue;
    const QStringList still = mountPoints();
    if (std::none_of(still.begin(), still.end(), [&](const QString& p) { return scratchOf(p, temp) == folder; }))
      QDir(folder).removeRecursively();
  }
}

QString decodeMountField(const QByteArray& field) { return QFile::decodeName(unescapeMountField(field)); }

// A template for the next scratch folder, once the stale ones are gone.
QString scratchTemplate() {
  clearStale();
  return realTempPath() + QLatin1Char('/') + kScratchPrefix + QStringLiteral("XXXXXX");
}

}  // namespace

Run run(const QString& program, const QStringList& args, int timeoutMs) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForStarted(timeoutMs)) return {-1, "did not start: " + p.errorString().toLocal8Bit()};
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(5000);
    return {-1, "timed out: " + p.readAll()};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

QString findTool(const QString& name) {
  const QString found = QStandardPaths::findExecutable(name);
  return found.isEmpty()
             ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
             : found;
}

QString missingTool(const QStringList& names) {
  for (const QString& name : names)
    if (findTool(name).isEmpty()) return name;
  return {};
}

QStringList mountPoints() {
  QFile table(QStringLiteral("/proc/self/mounts"));
  QStringList points;
  if (!table.open(QIODevice::ReadOnly)) return points;
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() > 1) points << decodeMountField(fields[1]);
  }
  return points;
}

bool isMounted(const QString& point) { return mountPoints().contains(QDir::cleanPath(point)); }

bool enterPrivateMounts() {
  if (::unshare(CLONE_NEWNS) != 0) return false;
  // Nothing mounted here propagates back to the machine's namespace.
  return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

QStringList keepOnlyMountsFor(const QStringList& paths) {
  QStringList needed;
  for (const QString& path : paths) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    needed << QDir::cleanPath(canonical.isEmpty() ? path : canonical);
  }
  auto under = [](const QString& path, const QString& point) {
    return point == QStringLiteral("/") || path == point || path.startsWith(point + QLatin1Char('/'));
  };
  QStringList points = mountPoints();
  std::reverse(points.begin(), points.end());  // the innermost first
  for (const QString& point : points) {
    if (point == QStringLiteral("/") || under(point, QStringLiteral("/proc")) ||
        under(point, QStringLiteral("/sys")) || under(point, QStringLiteral("/dev")))
      continue;
    if (std::any_of(needed.begin(), needed.end(), [&](const QString& path) { return under(path, point); })) continue;
    ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
  }
  return mountPoints();
}

QString whyNoMounts(const QStringList& tools, bool needsRoot) {
  if (needsRoot && ::geteuid() != 0) return QStringLiteral("not root: mounting a tmpfs or a bind mount needs root");
  if (const QString missing = missingTool(tools); !missing.isEmpty())
    return missing + QStringLiteral(" is missing (Debian packages dosfstools, mtools, fusefat)");
  if (tools.contains(QStringLiteral("fusefat")) && ::access("/dev/fuse", R_OK | W_OK) != 0)
    return QStringLiteral("/dev/fuse is not usable here");
  return {};
}

ScratchFolder::ScratchFolder() : dir_(scratchTemplate()) {
  if (!dir_.isValid()) return;
  // Whole or not at all: another test clearing stale folders meanwhile must
  // never read an empty owner and take this folder for a dead one's.
  QSaveFile owner(dir_.filePath(QStringLiteral("owner")));
  if (!owner.open(QIODevice::WriteOnly) || owner.write(QByteArray::number(QCoreApplication::applicationPid())) < 0 ||
      !owner.commit())
    qFatal("cannot write %s", qPrintable(dir_.filePath(QStringLiteral("owner"))));
}

ScratchFolder::~ScratchFolder() {
  if (!dir_.isValid()) return;
  const QString root = dir_.path() + QLatin1Char('/');
  QStringList points = mountPoints();
  std::reverse(points.begin(), points.end());
  for (const QString& point : points)
    if (point.startsWith(root)) ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
  points = mountPoints();
  if (std::any_of(points.begin(), points.end(), [&](const QString& p) { return p.startsWith(root); })) {
    std::fprintf(stderr, "%s: something is still mounted there; left in place\n", qPrintable(dir_.path()));
    dir_.setAutoRemove(false);
  }
}

std::unique_ptr<Mount> Mount::fat(const QString& image, const QString& point, bool writable, QString* why) {
  std::unique_ptr<Mount> mount(new Mount(QDir::cleanPath(point), true));
  mount->driver_ = std::make_unique<QProcess>();
  QProcess& driver = *mount->driver_;
  // fusefat talks about the image as it mounts it; that goes to a log.
  driver.setStandardOutputFile(image + QStringLiteral(".log"));
  driver.setStandardErrorFile(image + QStringLiteral(".log"), QIODevice::Append);
  // The driver ends with the test, whatever ends the test.
  driver.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  driver.start(findTool(QStringLiteral("fusefat")),
               {QStringLiteral("-f"), QStringLiteral("-o"), writable ? QStringLiteral("rw+") : QStringLiteral("ro"),
                image, mount->point_});
  for (int i = 0; i < 100 && !isMounted(mount->point_); ++i) {
    if (driver.state() == QProcess::NotRunning) break;
    QThread::msleep(50);
  }
  if (!isMounted(mount->point_)) {
    driver.kill();
    driver.waitForFinished(5000);
    if (why)
      *why = QStringLiteral("fusefat could not mount the image: ") + driver.errorString() + QLatin1Char(' ') +
             QString::fromLocal8Bit(readBytes(image + QStringLiteral(".log")));
    return nullptr;
  }
  remember(mount->point_);
  return mount;
}

std::unique_ptr<Mount> Mount::tmpfs(const QString& point, qint64 sizeBytes, QString* why) {
  std::unique_ptr<Mount> mount(new Mount(QDir::cleanPath(point), false));
  const QByteArray options = "size=" + QByteArray::number(sizeBytes);
  if (::mount("tmpfs", QFile::encodeName(mount->point_).constData(), "tmpfs", 0, options.constData()) != 0) {
    if (why) *why = QStringLiteral("mounting a tmpfs failed: ") + QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
  }
  remember(mount->point_);
  return mount;
}

std::unique_ptr<Mount> Mount::readOnlyBind(const QString& folder, const QString& point, QString* why) {
  std::unique_ptr<Mount> mount(new Mount(QDir::cleanPath(point), false));
  const QByteArray target = QFile::encodeName(mount->point_);
  if (::mount(QFile::encodeName(folder).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0) {
    if (why) *why = QStringLiteral("a bind mount failed: ") + QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
  }
  remember(mount->point_);  // from here on the guard unmounts it
  if (::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    if (why)
      *why = QStringLiteral("making a bind mount read-only failed: ") + QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
  }
  return mount;
}

Mount::~Mount() {
  if (!unmount()) std::fprintf(stderr, "%s: still mounted\n", qPrintable(point_));
}

bool Mount::unmount() {
  const QByteArray native = QFile::encodeName(point_);
  for (int i = 0; i < 20 && isMounted(point_); ++i) {
    const bool done = fuse_
                          ? run(findTool(QStringLiteral("fusermount")), {QStringLiteral("-u"), point_}).exitCode == 0
                          : ::umount2(native.constData(), 0) == 0;
    if (!done) QThread::msleep(250);  // busy: a handle is still open
  }
  if (isMounted(point_)) ::umount2(native.constData(), MNT_DETACH);
  if (driver_ && driver_->state() != QProcess::NotRunning && !driver_->waitForFinished(5000)) {
    driver_->kill();
    driver_->waitForFinished(5000);
  }
  const bool gone = !isMounted(point_);
  if (gone) forget(point_);
  return gone;
}

void Mount::killDriver() {
  if (!driver_) return;
  driver_->kill();
  driver_->waitForFinished(5000);
}

void detachAllMounts() {
  // The deadline runs while the test may be stuck anywhere, even with the
  // lock held: a short wait, then on without it.
  std::unique_lock<std::mutex> lock(registryMutex(), std::defer_lock);
  for (int i = 0; i < 20 && !lock.try_lock(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::vector<QByteArray> points = registry();
  for (auto it = points.rbegin(); it != points.rend(); ++it) ::umount2(it->constData(), MNT_DETACH);
}

QString makePlayerImage(const QString& image, const QByteArray& settings, int kilobytes) {
  const Run mkfs =
      run(findTool(QStringLiteral("mkfs.fat")),
          {QStringLiteral("-C"), QStringLiteral("-n"), QStringLiteral("OVARO"), image, QString::number(kilobytes)});
  if (mkfs.exitCode != 0) return QStringLiteral("mkfs.fat failed: ") + QString::fromLocal8Bit(mkfs.output);
  const QString source = image + QStringLiteral(".settings.dat");
  writeBytes(source, settings);
  const Run copy =
      run(QStringLiteral("mcopy"), {QStringLiteral("-i"), image, source, QStringLiteral("::settings.dat")});
  if (copy.exitCode != 0) return QStringLiteral("mcopy failed: ") + QString::fromLocal8Bit(copy.output);
  const Run attributes =
      run(QStringLiteral("mattrib"), {QStringLiteral("-i"), image, QStringLiteral("+h"), QStringLiteral("+s"),
                                      QStringLiteral("+r"), QStringLiteral("::settings.dat")});
  if (attributes.exitCode != 0) return QStringLiteral("mattrib failed: ") + QString::fromLocal8Bit(attributes.output);
  return {};
}

QByteArray imageFile(const QString& image, const QString& name) {
  const QString out = image + QStringLiteral(".copied");
  QFile::remove(out);
  if (run(QStringLiteral("mcopy"),
          {QStringLiteral("-n"), QStringLiteral("-i"), image, QStringLiteral("::") + name, out})
          .exitCode != 0)
    return {};
  QByteArray bytes = readBytes(out);
  if (bytes.isNull()) bytes = QByteArray("");  // there, but empty
  QFile::remove(out);
  return bytes;
}

Deadline::Deadline(int seconds, QString what) {
  // Named as QtTest names a failure: the test function and its row.
  QString where = QString::fromLatin1(QTest::currentTestFunction());
  if (const char* row = QTest::currentDataTag())
    where += QLatin1Char('(') + QString::fromLatin1(row) + QLatin1Char(')');
  if (!where.isEmpty()) what = where + QStringLiteral(": ") + what;
  watcher_ = std::thread([this, seconds, what = what.toLocal8Bit()] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) return;
    std::fprintf(stderr, "FAIL!  : %s did not end within %d s: the test program stops here\n", what.constData(),
                 seconds);
    std::fflush(stdout);
    std::fflush(stderr);
    detachAllMounts();
    std::_Exit(1);
  });
}

Deadline::~Deadline() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  done_.notify_all();
  watcher_.join();
}

}  // namespace ovaro::test

// Start-up: from the exec of a program to its window shown, on an X server
// of the bench's own (Xvfb on a free display), for the real program on a
// player and, beside it, for a bare Qt Widgets program that shows one label
// (its floor: the same QApplication and fonts), and the same program with
// an empty window (what the first font costs). Launches of the three take
// turns.
//
// The player: each launch runs in a mount namespace of its own (with a user
// namespace when not root) where a tmpfs holding a settings.dat is mounted;
// the program finds it among the mounted volumes exactly as it finds a real
// player, and the mount vanishes with the process. The bare program is
// launched the same way. The clock starts in the child just before execve,
// so the namespace set-up is not counted.
//
// "Shown": the bench watches the root window for new top-level windows and
// asks for their Expose events; the window is shown when the server maps it
// and exposes it (the program paints it after that, in answer to the Expose).
// The time the bench itself takes to hear of it is measured with a window of
// its own and printed.
#include "bench.h"

#include "editor/settings_window.h"
#include "support/settings_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef OVARO_BENCH_STARTUP
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char** environ;
#endif

namespace ovaro::bench {

#ifndef OVARO_BENCH_STARTUP

void benchStartup(const Sizes&, Report& report, const QString&, const QString&) {
  report.heading(QStringLiteral("Start-up"));
  report.skip(QStringLiteral("start-up"), QStringLiteral("built without libxcb or not on Linux"));
}

#else

namespace {

double monotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// An argument or environment vector, ready before a fork: the child only
// makes system calls.
class CStrings {
 public:
  explicit CStrings(const QStringList& strings) {
    for (const QString& s : strings) storage_.push_back(s.toLocal8Bit().toStdString());
    for (std::string& s : storage_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> pointers_;
};

// The environment of the launched programs: ours, on the bench's display,
// with a data folder of the bench's (the program keeps the history of the
// player's file there).
QStringList childEnvironment(int display, const QString& dataHome) {
  QStringList env;
  for (char** e = environ; *e != nullptr; ++e) {
    const QString entry = QString::fromLocal8Bit(*e);
    if (entry.startsWith(QLatin1String("DISPLAY=")) || entry.startsWith(QLatin1String("QT_QPA_PLATFORM=")) ||
        entry.startsWith(QLatin1String("WAYLAND_DISPLAY=")) || entry.startsWith(QLatin1String("XDG_DATA_HOME=")))
      continue;
    env << entry;
  }
  env << QStringLiteral("DISPLAY=:%1").arg(display) << QStringLiteral("QT_QPA_PLATFORM=xcb")
      << QStringLiteral("XDG_DATA_HOME=") + dataHome;
  return env;
}

// Xvfb on the first free display, ended with the bench.
class Xvfb {
 public:
  ~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  // The display number, or -1 (why says why).
  int start(const QString& executable, QString& why) {
    int fds[2];
    if (pipe(fds) != 0) return (why = QStringLiteral("no pipe")), -1;
    CStrings argv({executable, QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x1024x24")});
    const std::string exe = executable.toLocal8Bit().toStdString();
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execv(exe.c_str(), argv.get());
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) return close(fds[0]), (why = QStringLiteral("fork failed")), -1;
    // The server writes its display number once it accepts connections.
    QByteArray number;
    const double deadline = monotonicMs() + 10000;
    while (!number.endsWith('\n') && monotonicMs() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    close(fds[0]);
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    if (!ok) why = QStringLiteral("Xvfb did not start");
    return ok ? display : -1;
  }

 private:
  pid_t pid_ = -1;
};

struct EventDeleter {
  void operator()(xcb_generic_event_t* e) const { std::free(e); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventDeleter>;

// A connection that watches the root window for windows created and mapped.
class Watcher {
 public:
  explicit Watcher(int display) {
    const QByteArray name = QByteArrayLiteral(":") + QByteArray::number(display);
    c_ = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    netWmName_ = atom("_NET_WM_NAME");
    utf8String_ = atom("UTF8_STRING");
    netWmPid_ = atom("_NET_WM_PID");
  }
  ~Watcher() { xcb_disconnect(c_); }
  bool ok() const { return !xcb_connection_has_error(c_); }
  xcb_window_t root() const { return root_; }

  // The next event, waiting until deadline (monotonicMs); null at the deadline.
  Event next(double deadline) {
    for (;;) {
      if (xcb_generic_event_t* e = xcb_poll_for_event(c_)) return Event(e);
      if (xcb_connection_has_error(c_)) return nullptr;
      const double left = deadline - monotonicMs();
      if (left <= 0) return nullptr;
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&p, 1, int(left) + 1);
    }
  }

  // Asks for the Expose events of a new top-level window, at once.
  void watchExposures(xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
  }

  // A round trip: every request sent so far has been handled.
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  QString title(xcb_window_t window) {
    const QByteArray bytes = property(window, netWmName_, utf8String_);
    return QString::fromUtf8(bytes);
  }
  qint64 pid(xcb_window_t window) {
    const QByteArray bytes = property(window, netWmPid_, XCB_ATOM_CARDINAL);
    if (bytes.size() != 4) return -1;
    quint32 value;
    std::memcpy(&value, bytes.constData(), 4);
    return value;
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  }
  QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, name, type, 0, 1024), nullptr);
    QByteArray bytes;
    if (reply)
      bytes =
          QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return bytes;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t netWmName_ = 0, utf8String_ = 0, netWmPid_ = 0;
};

// What a launched child leaves in memory shared with the bench.
struct ChildStart {
  double execMs = 0;   // monotonic clock just before execve
  int failedStep = 0;  // the set-up step that failed, 0 when none
  int error = 0;       // its errno
};

// Launches programs, each in its own mount namespace with a player mounted.
class Launcher {
 public:
  Launcher(const QString& playerFolder, const QByteArray& settings, int display, const QString& dataHome)
      : player_(playerFolder.toLocal8Bit().toStdString()),
        settingsPath_((playerFolder + QStringLiteral("/settings.dat")).toLocal8Bit().toStdString()),
        settings_(settings.toStdString()),
        uidMap_(QStringLiteral("%1 %1 1").arg(getuid()).toStdString()),
        gidMap_(QStringLiteral("%1 %1 1").arg(getgid()).toStdString()),
        env_(childEnvironment(display, dataHome)) {
    shared_ = static_cast<ChildStart*>(
        mmap(nullptr, sizeof(ChildStart), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  }
  ~Launcher() {
    if (shared_ != MAP_FAILED) munmap(shared_, sizeof(ChildStart));
  }

  // Forks and executes program with arguments, its output going to log
  // (emptied first); the pid, or -1.
  pid_t launch(const QString& program, const QStringList& arguments, const QString& log) {
    if (shared_ == MAP_FAILED) return -1;
    *shared_ = ChildStart{};
    CStrings argv(QStringList{program} + arguments);
    const std::string exe = program.toLocal8Bit().toStdString();
    const int output = open(log.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const double beforeFork = monotonicMs();
    const pid_t pid = fork();
    if (pid != 0) {
      forkMs_ = beforeFork;
      if (output >= 0) close(output);
      return pid;
    }
    if (output >= 0) {
      dup2(output, 1);
      dup2(output, 2);
    }
    const int step = setUpPlayer();
    if (step != 0) {
      shared_->failedStep = step;
      shared_->error = errno;
      _exit(126);
    }
    shared_->execMs = monotonicMs();
    execve(exe.c_str(), argv.get(), env_.get());
    shared_->failedStep = 9;
    shared_->error = errno;
    _exit(127);
  }

  const ChildStart& started() const { return *shared_; }
  double forkMs() const { return forkMs_; }

  static QString describe(const ChildStart& s) {
    static const char* const steps[] = {"",          "unshare",     "setgroups",    "uid_map", "gid_map",
                                        "private /", "mount tmpfs", "settings.dat", "",        "execve"};
    return QStringLiteral("%1 failed: %2")
        .arg(QLatin1String(steps[s.failedStep]), QString::fromLocal8Bit(std::strerror(s.error)));
  }

 private:
  static bool writeProc(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return ok;
  }

  // In the child: its own mount namespace, with the player's tmpfs. Returns
  // the step that failed, 0 when all went well.
  int setUpPlayer() {
    if (geteuid() == 0) {
      if (unshare(CLONE_NEWNS) != 0) return 1;
    } else {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 1;
      if (!writeProc("/proc/self/setgroups", "deny")) return 2;
      if (!writeProc("/proc/self/uid_map", uidMap_)) return 3;
      if (!writeProc("/proc/self/gid_map", gidMap_)) return 4;
    }
    // Nothing mounted here reaches the bench's own namespace.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 5;
    if (mount("ovaro-bench", player_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=755") != 0) return 6;
    const int fd = open(settingsPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return 7;
    const bool written = write(fd, settings_.data(), settings_.size()) == ssize_t(settings_.size());
    close(fd);
    return written ? 0 : 7;
  }

  std::string player_, settingsPath_, settings_, uidMap_, gidMap_;
  CStrings env_;
  ChildStart* shared_ = static_cast<ChildStart*>(MAP_FAILED);
  double forkMs_ = 0;
};

struct Shown {
  double ms = -1;        // from execve to the window shown; -1 when it never was
  bool exposed = false;  // false: the Expose came before the bench asked for it; ms is the map
  QString error;
};

// A program to launch and the title of the window it shows.
struct Launchee {
  QString program;
  QStringList arguments;
  QString title;
  QString log;  // where its output goes
};

QString tail(const QString& log) {
  QFile file(log);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return QString::fromLocal8Bit(bytes.right(2000));
}

// Launches it, waits for its window shown, checks it is the one expected,
// and ends the program.
Shown launchAndWait(Launcher& launcher, Watcher& watcher, const Launchee& launchee) {
  Shown shown;
  const QString& program = launchee.program;
  const QString& title = launchee.title;
  const pid_t pid = launcher.launch(program, launchee.arguments, launchee.log);
  if (pid < 0) return (shown.error = QStringLiteral("cannot launch ") + program), shown;
  xcb_window_t mapped = 0;
  double mapMs = -1;
  double deadline = monotonicMs() + 20000;
  bool ended = false;  // the program ended by itself (and was reaped)
  for (;;) {
    // Woken at least every 100 ms, to notice a program that ends without a window.
    const Event e = watcher.next(std::min(deadline, monotonicMs() + 100));
    if (!e) {
      if (monotonicMs() >= deadline) break;
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        ended = true;
        break;
      }
      continue;
    }
    const double now = monotonicMs();
    switch (e->response_type & 0x7f) {
      case XCB_CREATE_NOTIFY: {
        const auto* create = reinterpret_cast<const xcb_create_notify_event_t*>(e.get());
        if (create->parent == watcher.root()) watcher.watchExposures(create->window);
        break;
      }
      case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e.get());
        if (mapped == 0 && map->event == watcher.root()) {
          mapped = map->window;
          mapMs = now;
          deadline = now + 500;  // its Expose follows at once, if the bench asked in time
        }
        break;
      }
      case XCB_EXPOSE: {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(e.get());
        if (expose->window == mapped && !shown.exposed) {
          shown.exposed = true;
          shown.ms = now;
          deadline = now;  // done
        }
        break;
      }
      default: break;
    }
    if (shown.exposed) break;
  }
  const ChildStart started = launcher.started();
  if (mapped != 0) {
    if (!shown.exposed) shown.ms = mapMs;
    shown.ms -= started.execMs;
    const QString seen = watcher.title(mapped);
    if (seen != title || watcher.pid(mapped) != pid)
      shown.error = QStringLiteral("the first window shown was \"%1\", not \"%2\"").arg(seen, title);
  } else if (started.failedStep != 0) {
    shown.error = Launcher::describe(started);
  } else {
    shown.error = program + (ended ? QStringLiteral(" ended") : QStringLiteral(" showed no window")) +
                  QStringLiteral("; its output:\n") + tail(launchee.log);
  }

  if (!ended) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  // Its windows go with its connection: wait for the one shown to go, then
  // drop what else came.
  if (mapped != 0) {
    deadline = monotonicMs() + 2000;
    while (const Event e = watcher.next(deadline)) {
      if ((e->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
          reinterpret_cast<const xcb_destroy_notify_event_t*>(e.get())->window == mapped)
        break;
    }
  }
  watcher.sync();
  while (watcher.next(monotonicMs())) {
  }
  if (!shown.error.isEmpty()) shown.ms = -1;
  return shown;
}

// How long the bench takes to hear that a window it maps itself is shown.
double watcherDelayMs(int display, Watcher& watcher, int samples) {
  const QByteArray name = QByteArrayLiteral(":") + QByteArray::number(display);
  xcb_connection_t* c = xcb_connect(name.constData(), nullptr);
  if (xcb_connection_has_error(c)) return xcb_disconnect(c), -1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  QList<double> delays;
  for (int i = 0; i < samples; ++i) {
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 200, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_flush(c);
    for (double deadline = monotonicMs() + 2000;;) {
      const Event e = watcher.next(deadline);
      if (!e) break;
      if ((e->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
        watcher.watchExposures(reinterpret_cast<const xcb_create_notify_event_t*>(e.get())->window);
        break;
      }
    }
    watcher.sync();
    const double sent = monotonicMs();
    xcb_map_window(c, w);
    xcb_flush(c);
    for (double deadline = sent + 2000;;) {
      const Event e = watcher.next(deadline);
      if (!e) break;
      if ((e->response_type & 0x7f) == XCB_EXPOSE) {
        delays << monotonicMs() - sent;
        break;
      }
    }
    xcb_destroy_window(c, w);
    xcb_flush(c);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    watcher.sync();
    while (watcher.next(monotonicMs())) {
    }
  }
  xcb_disconnect(c);
  return delays.size() == samples ? median(delays) : -1;
}

// The machine's load average over the last minute, as /proc/loadavg has it.
QString loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
  return QString::fromLatin1(file.readAll().split(' ').value(0));
}

}  // namespace

void benchStartup(const Sizes& sizes, Report& report, const QString& program, const QString& bareWindow) {
  report.heading(QStringLiteral("Start-up: from execve to the window shown (mapped and exposed), on Xvfb"));
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) return report.skip(QStringLiteral("start-up"), QStringLiteral("no Xvfb (Debian package xvfb)"));
  for (const QString& p : {program, bareWindow})
    if (!QFileInfo(p).isExecutable()) return report.fail(p + QStringLiteral(" is not built"));

  Xvfb server;
  QString why;
  const int display = server.start(xvfb, why);
  if (display < 0) return report.skip(QStringLiteral("start-up"), why);
  Watcher watcher(display);
  if (!watcher.ok()) return report.skip(QStringLiteral("start-up"), QStringLiteral("cannot connect to Xvfb"));

  QTemporaryDir scratch;
  const QString player = scratch.filePath(QStringLiteral("OVARO"));
  QDir().mkpath(player);
  Launcher launcher(player, test::contrastingSettingsFile(0), display, scratch.filePath(QStringLiteral("data")));

  // The namespace and the player, tried on a program that does nothing.
  const QString log = scratch.filePath(QStringLiteral("launches.log"));
  const pid_t trial = launcher.launch(QStandardPaths::findExecutable(QStringLiteral("true")), {}, log);
  int status = 0;
  waitpid(trial, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return report.skip(QStringLiteral("start-up"), QStringLiteral("no player can be mounted for the program: ") +
                                                       Launcher::describe(launcher.started()));

  QString programTitle;
  {
    test::FakePlatform platform;
    platform.setProgramFolder(scratch.path());
    programTitle = SettingsWindow(platform).windowTitle();
  }
  const QString bareTitle = QStringLiteral("ovaro-bench bare window");
  enum { kBare, kLabel, kReal };
  const Launchee launchees[] = {{bareWindow, {}, bareTitle, log},
                                {bareWindow, {QStringLiteral("--label")}, bareTitle, log},
                                {program, {}, programTitle, log}};

  // The three take turns, so that a slower moment of the machine weighs on all.
  const QString loadBefore = loadAverage();
  QList<double> times[3], setUps;
  int mapsOnly = 0;
  const int warmUp = sizes.smoke ? 0 : 1;
  for (int run = 0; run < warmUp + sizes.startupRuns; ++run) {
    for (int which : {kBare, kLabel, kReal}) {
      const Shown shown = launchAndWait(launcher, watcher, launchees[which]);
      if (!shown.error.isEmpty()) return report.fail(shown.error);
      if (run < warmUp) continue;
      times[which] << shown.ms;
      setUps << launcher.started().execMs - launcher.forkMs();
      if (!shown.exposed) ++mapsOnly;
    }
  }
  // The program beside the window with one label: the same QApplication and
  // fonts, and nothing of the program's own. That window beside the empty
  // one shows what the fonts cost by themselves.
  const QString labelFloor = QStringLiteral("bench/bare_window --label: QApplication and one label shown");
  const QString bareFloor = QStringLiteral("bench/bare_window: QApplication and an empty QWidget shown");
  report.add({QStringLiteral("window shown, ovaro-parametrage"),
              median(times[kReal]),
              QStringLiteral("ms"),
              median(times[kLabel]),
              labelFloor,
              1.2,
              {},
              sizes.startupRuns});
  report.add({QStringLiteral("window shown, bare window + one label"),
              median(times[kLabel]),
              QStringLiteral("ms"),
              median(times[kBare]),
              bareFloor,
              {},
              {},
              sizes.startupRuns});
  // Launch by launch, each program beside the one-label window launched just
  // before it: a moment when the machine is slower weighs on both.
  QList<double> paired;
  for (qsizetype i = 0; i < times[kReal].size(); ++i) paired << times[kReal][i] / times[kLabel][i];
  std::sort(paired.begin(), paired.end());
  report.note(QStringLiteral("(the program %1x the one-label window launched before it, median of the launches; "
                             "%2x to %3x; %4x the empty window)")
                  .arg(median(paired), 0, 'f', 2)
                  .arg(paired.isEmpty() ? 0 : paired.first(), 0, 'f', 2)
                  .arg(paired.isEmpty() ? 0 : paired.last(), 0, 'f', 2)
                  .arg(median(times[kReal]) / median(times[kBare]), 0, 'f', 2));
  report.note(QStringLiteral("(%1 launches of each after %2 warm-up, taking turns; the real program on a tmpfs "
                             "player, with the shipped station directory; load average %3 before, %4 after)")
                  .arg(sizes.startupRuns)
                  .arg(warmUp)
                  .arg(loadBefore, loadAverage()));
  const double delay = watcherDelayMs(display, watcher, sizes.smoke ? 3 : 30);
  report.note(QStringLiteral("(the bench hears of a window shown %1 ms after its map request, median; the "
                             "namespace and player set-up before execve, %2 ms, is not counted)")
                  .arg(delay, 0, 'f', 3)
                  .arg(median(setUps), 0, 'f', 2));
  if (mapsOnly > 0)
    report.note(QStringLiteral("(%1 launches timed at the map: their Expose came before the bench asked for it)")
                    .arg(mapsOnly));
}

#endif

}  // namespace ovaro::bench

#include "app/command_line.h"
#include "app/compare_command.h"
#include "app/print_command.h"
#include "app/terminal.h"
#include "editor/settings_window.h"
#include "platform/system_platform.h"
#include "startup/display.h"
#include "startup/qt_translations.h"
#include "startup/startup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTextStream>

#include <clocale>
#include <future>
#include <system_error>
#include <thread>

#ifdef OVARO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif

namespace {

// The sizes of the window's icon: those title bars, task bars and task
// switchers show (16 to 64 pixels), and on Windows 256 pixels, from which
// the large icon is scaled with the screen (96 pixels at 300 %). A desktop
// on X that shows a larger icon takes the theme's, through the desktop entry
// that names the window's class. Sent to X (Qt does it twice as the window
// is made), the 256-pixel image made 90 % of the icon's 293 kB and 1.3 ms of
// the start-up.
constexpr int kWindowIconSizes[] = {16, 32, 48, 64,
#ifdef Q_OS_WIN
                                    256
#endif
};

// What the start-up needs that takes no display, done on another core from
// the start while the display is opened and the window built: the fonts,
// the largest part of the start-up after loading the libraries, and the
// window icon's images. fontconfig reads its configuration (its XML files:
// 7 ms) before there is an application; Qt then lists the fonts (2.5 ms;
// its font database may be used from any thread) while the window builds its
// first controls, and the first text the window measures waits for them;
// last, the icon's PNGs are decoded (2.5 ms of the start-up otherwise). The
// configuration is read in the user's locale, which QApplication would set
// first: fontconfig reads its numbers through it. With no thread to be had,
// all is done where it was before.
class ParallelSetUp {
 public:
  ParallelSetUp() {
#ifdef OVARO_FONTCONFIG
    std::setlocale(LC_ALL, "");
#endif
    auto work = [application = application_.get_future().share()] {
#ifdef OVARO_FONTCONFIG
      FcInit();
#endif
      application.wait();
      QFontDatabase::families();
      QList<QImage> images;
      for (int size : kWindowIconSizes) images << QImage(QStringLiteral(":/icons/window-icon-%1.png").arg(size));
      return images;
    };
#ifndef Q_OS_WIN
    try {
      std::packaged_task<QList<QImage>()> task(work);
      done_ = task.get_future();
      thread_ = std::thread(std::move(task));
      keepOffThisCpu(thread_);
      return;
    } catch (const std::system_error&) {
    }
#endif
    // Qt's font database on Windows is not to be filled from another thread
    // (it crashed so under Wine): there, or with no thread to be had, all is
    // done on the main thread, when the icon is asked for.
    done_ = std::async(std::launch::deferred, work);
  }
  ParallelSetUp(const ParallelSetUp&) = delete;
  ParallelSetUp& operator=(const ParallelSetUp&) = delete;
  ~ParallelSetUp() {
    if (!told_) application_.set_value();
    if (thread_.joinable()) thread_.join();
  }

  // There is an application from now on.
  void applicationMade() {
    application_.set_value();
    told_ = true;
  }

  // Once there is an application; waits for them.
  QList<QImage> windowIconImages() { return done_.get(); }

 private:
  // A scheduler that packs threads on few CPUs (this machine's virtual one
  // does; energy-aware schedulers may) queues a new thread on its parent's
  // CPU, and the two then take turns at each tick: the work meant to run
  // beside the main thread delays it instead. Moved off at once, while it
  // waits for its first turn, the thread starts on a free CPU.
  static void keepOffThisCpu(std::thread& thread) {
#ifdef Q_OS_LINUX
    const int cpu = sched_getcpu();
    cpu_set_t allowed;
    if (cpu < 0 || cpu >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    CPU_CLR(cpu, &allowed);
    if (CPU_COUNT(&allowed) > 0) pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
#else
    Q_UNUSED(thread);
#endif
  }

  std::promise<void> application_;
  bool told_ = false;
  std::future<QList<QImage>> done_;
  std::thread thread_;  // ended (by the destructor) before the promise
};

QIcon windowIcon(const QList<QImage>& images) {
  QIcon icon;
  for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before anything opens a file.
  ovaro::openClosedStandardDescriptors();
  // Before QApplication: --help, --version and usage errors need no display.
  const ovaro::CommandLine commandLine = ovaro::readCommandLine(argc, argv);
  if (commandLine.exitStatus) return ovaro::afterStandardOutput(*commandLine.exitStatus);
  if (commandLine.print) {  // no display either
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));
    ovaro::SystemPlatform platform;
    QTextStream out(&ovaro::standardOutput());
    QTextStream err(&ovaro::standardError());
    const int status = ovaro::printSettingsCommand(platform, commandLine.printFile, out, err);
    out.flush();
    return ovaro::afterStandardOutput(status);
  }
  if (const auto& files = commandLine.compareFiles) {  // no display either
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));  // names the backup's folder
    ovaro::SystemPlatform platform;
    QTextStream out(&ovaro::standardOutput());
    QTextStream err(stderr);
    const int status = ovaro::compareSettingsCommand(platform, files->first, files->second, out, err);
    out.flush();
    return ovaro::afterStandardOutput(status, ovaro::kExitTrouble);
  }

  std::unique_ptr<QApplication> app;
  ParallelSetUp setUp;  // ended before the application
  app = ovaro::openDisplay(argc, argv);
  setUp.applicationMade();
  QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));  // names the user's data folder
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.ovaro_parametrage"));
  ovaro::installQtFrench(*app);
  ovaro::SystemPlatform platform;
  ovaro::SettingsWindow window(platform);
  QApplication::setWindowIcon(windowIcon(setUp.windowIconImages()));  // before the native window takes it
  if (!ovaro::runStartup(window, commandLine.playerFolder)) return 0;
  window.show();
  return QApplication::exec();
}

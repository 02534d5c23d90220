#include "app/command_line.h"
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

#ifdef OVARO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// The fonts, set up on another core from the start: the largest part of
// the start-up after loading the libraries. fontconfig reads its
// configuration (its XML files: 7 ms) while the display is opened, and Qt
// lists the fonts (2.5 ms) once there is an application, while the window
// builds its first controls; the first text the window measures waits for
// them (Qt's font database may be used from any thread). The configuration
// is read in the user's locale, which QApplication would set first:
// fontconfig reads its numbers through it.
class FontSetUp {
 public:
  FontSetUp() {
#ifdef OVARO_FONTCONFIG
    std::setlocale(LC_ALL, "");
#endif
    done_ = std::async(std::launch::async | std::launch::deferred, [application = application_.get_future()] {
#ifdef OVARO_FONTCONFIG
      FcInit();
#endif
      application.wait();
      QFontDatabase::families();
    });
  }
  FontSetUp(const FontSetUp&) = delete;
  FontSetUp& operator=(const FontSetUp&) = delete;
  ~FontSetUp() {
    if (!told_) application_.set_value();
  }

  // There is an application from now on.
  void applicationMade() {
    application_.set_value();
    told_ = true;
  }

 private:
  std::promise<void> application_;
  bool told_ = false;
  std::future<void> done_;  // made last, ended first
};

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

// The window icon's images. They are decoded on another core while the
// window is built (2.5 ms of the start-up otherwise; here when no thread can
// be had), and made into the icon before the native window, which takes its
// icon when it is made.
std::future<QList<QImage>> decodeWindowIcon() {
  return std::async(std::launch::async | std::launch::deferred, [] {
    QList<QImage> images;
    for (int size : kWindowIconSizes) images << QImage(QStringLiteral(":/icons/window-icon-%1.png").arg(size));
    return images;
  });
}

QIcon windowIcon(const QList<QImage>& images) {
  QIcon icon;
  for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before QApplication: --help, --version and usage errors need no display.
  const ovaro::CommandLine commandLine = ovaro::readCommandLine(argc, argv);
  if (commandLine.exitStatus) return ovaro::afterStandardOutput(*commandLine.exitStatus);
  if (commandLine.print) {  // no display either
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));
    ovaro::SystemPlatform platform;
    QTextStream out(&ovaro::standardOutput());
    QTextStream err(stderr);
    const int status = ovaro::printSettingsCommand(platform, commandLine.printFile, out, err);
    out.flush();
    return ovaro::afterStandardOutput(status);
  }

  std::unique_ptr<QApplication> app;
  FontSetUp fonts;  // ended before the application
  app = ovaro::openDisplay(argc, argv);
  fonts.applicationMade();
  QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));  // names the user's data folder
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.ovaro_parametrage"));
  ovaro::installQtFrench(*app);
  std::future<QList<QImage>> iconImages = decodeWindowIcon();
  ovaro::SystemPlatform platform;
  ovaro::SettingsWindow window(platform);
  QApplication::setWindowIcon(windowIcon(iconImages.get()));
  if (!ovaro::runStartup(window, commandLine.playerFolder)) return 0;
  window.show();
  return QApplication::exec();
}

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
#include <QIcon>
#include <QTextStream>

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

  const std::unique_ptr<QApplication> app = ovaro::openDisplay(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));  // names the user's data folder
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.ovaro_parametrage"));
  ovaro::installQtFrench(*app);
  QIcon icon;
  for (int size : {16, 32, 48, 64, 256}) icon.addFile(QStringLiteral(":/icons/window-icon-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  ovaro::SystemPlatform platform;
  ovaro::SettingsWindow window(platform);
  if (!ovaro::runStartup(window, commandLine.playerFolder)) return 0;
  window.show();
  return QApplication::exec();
}

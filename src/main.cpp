#include "editor/form1.h"
#include "platform/system_platform.h"
#include "startup/startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  ovaro::SystemPlatform platform;
  ovaro::Form1 window(platform);
  if (!ovaro::runStartup(window)) return 0;
  window.show();
  return app.exec();
}

// ovaro-screenshots FOLDER: a picture of each of the five pages of the real
// window, started on the demo player's settings and the shipped station
// directory, written as FOLDER/page-*.png. Run it offscreen:
//   QT_QPA_PLATFORM=offscreen build/tests/ovaro-screenshots docs
#include "support/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ovaro;

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  QTemporaryDir scratch;
  const QString settings = scratch.filePath(QStringLiteral("settings.dat"));
  if (QProcess::execute(QStringLiteral(OVARO_DEMO_SETTINGS), {settings}) != 0) return 1;
  test::StartedWindow w(test::readBytes(settings), {},
                        test::readBytes(QStringLiteral(OVARO_SOURCE_DIR "/data/station_fm2.csv")));
  QApplication::setWindowIcon(QIcon());
  w->playerRootLabel->setPath(QStringLiteral("/media/alice/OVARO/"));  // where a desktop mounts the player
  w->show();
  if (!QTest::qWaitForWindowExposed(&w.window())) return 1;

  const struct {
    QPushButton* button;
    const char* name;
  } pages[] = {{w->generalPageButton, "general"},
               {w->parametersPageButton, "parametres"},
               {w->srsPageButton, "srs"},
               {w->equalizerPageButton, "egaliseur"},
               {w->fmPageButton, "frequences-fm"}};
  w->equalizer.presetList->setCurrentIndex(3);  // "rock" shows the sliders at work
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  for (const auto& page : pages) {
    QTest::mouseClick(page.button, Qt::LeftButton);
    const QString path =
        QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("page-%1.png").arg(QLatin1String(page.name)));
    if (!w->grab().save(path)) return 1;
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}

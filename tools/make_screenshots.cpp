// ovaro-screenshots FOLDER: a picture of each of the five pages of the real
// window, started on the demo player's settings and the shipped station
// directory, written as FOLDER/page-*.png, and of its history window
// (FOLDER/history-window.png) on a history of a few writes. Run it offscreen:
//   QT_QPA_PLATFORM=offscreen build/tests/ovaro-screenshots docs
#include "editor/history_window.h"
#include "messages.h"
#include "support/settings_files.h"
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

  // The history of an owner who wrote a few times over a week: the player as
  // the program first read it, then the file before each write.
  QDir(w.platform().historyFolder()).removeRecursively();
  PlayerHistory history(w.platform());
  VolumeIdentity player;
  player.serial = 0x1234ABCD;
  QDateTime when(QDate(2026, 3, 7), QTime(18, 42, 5));
  history.clock = [&when] { return when.toUTC(); };
  SettingsImage image;
  image.load(w->image().fileBytes());
  const auto keep = [&](int daysLater, int minutesLater) {
    when = when.addDays(daysLater).addSecs(60 * minutesLater);
    if (!history.keepBeforeWrite(image.fileBytes(), player)) std::exit(1);
  };
  keep(0, 0);
  image.setIndex(field::repeatMode, 2);
  keep(0, 3);
  image.encodeFrequency(2, 93500);
  image.encodeContrast(7);
  keep(2, 71);
  image.setIndex(field::autoOff, 1);
  image.encodeGain(3, 0, 9);
  keep(5, -20);
  QTest::mouseClick(w->generalPageButton, Qt::LeftButton);
  QTest::mouseClick(w->historyButton, Qt::LeftButton);
  auto* shown = w->findChild<HistoryWindow*>();
  if (!shown || !QTest::qWaitForWindowExposed(shown)) return 1;
  // The third entry: a few settings apart from the window.
  shown->entryList->setCurrentItem(shown->entryList->topLevelItem(2));
  // Where an installed program keeps them for a user named alice.
  const QString data = QStringLiteral("/home/alice/.local/share/ovaro-parametrage/");
  shown->placesText->setText(text::historyKeptIn(data + QStringLiteral("history/")) + QLatin1Char('\n') +
                             text::backupKeptIn(data + QStringLiteral("settings.dat")));
  const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("history-window.png"));
  if (!shown->grab().save(path)) return 1;
  std::printf("%s\n", qPrintable(path));
  return 0;
}

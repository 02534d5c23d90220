#include "window_fixture.h"

#include "startup/startup.h"

#include <QDir>
#include <QTest>

namespace ovaro::test {

StartedWindow::StartedWindow(const QByteArray& playerFile, const QByteArray& backup, const QByteArray& stations) {
  QDir().mkpath(dir_.filePath(QStringLiteral("program")));
  platform_.setProgramFolder(dir_.filePath(QStringLiteral("program")));
  if (!backup.isNull()) writeBytes(backupPath(), backup);
  if (!stations.isNull()) writeBytes(stationsPath(), stations);
  player_ = dir_.filePath(QStringLiteral("player/settings.dat"));
  writeBytes(player_, playerFile);
  platform_.addVolume(dir_.filePath(QStringLiteral("player")));
  form_ = std::make_unique<SettingsWindow>(platform_);
  if (!runStartup(*form_)) qFatal("the window did not start");
}

void choose(QAbstractButton* option) {
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

QColor boxColour(const QLineEdit* box) { return box->palette().color(QPalette::Base); }

QStringList cityEntries(const SettingsWindow& form) {
  QStringList out;
  for (int i = 0; i < form.fm.cityList->count(); ++i) out << form.fm.cityList->itemText(i);
  return out;
}

QStringList stationLines(const SettingsWindow& form) {
  QStringList out;
  for (int i = 0; i < form.fm.stationList->count(); ++i) out << form.fm.stationList->item(i)->text();
  return out;
}

void StartedWindow::reload(const QByteArray& bytes) {
  setPlayerBytes(bytes);
  QTest::mouseClick(form_->reloadButton, Qt::LeftButton);
}

}  // namespace ovaro::test

#include "system_platform.h"

#include "app/terminal.h"
#include "messages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextStream>

#include <cstdlib>

namespace ovaro {
namespace {

// A message box as narrow as its text cuts its title: the title bar gives
// the window's icon and its buttons room on both sides. Qt's own title bar
// on Wayland centres the title at 14 pixels between 77 pixels of buttons on
// the right (close, maximise, minimise) and as many kept on the left; Qt's
// message box itself allows its title 50 pixels beside it at most.
void leaveRoomForTitle(QMessageBox& box) {
  constexpr int kTitlePixelSize = 14;
  constexpr int kTitleBarButtons = 77;
  QFont titleFont = box.font();
  titleFont.setPixelSize(kTitlePixelSize);
  const int title = qMax(QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()),
                         box.fontMetrics().horizontalAdvance(box.windowTitle()));
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(title + 2 * kTitleBarButtons, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

QStringList SystemPlatform::settingsFiles(const QString& folder) {
  // Without QDir::CaseSensitive the name filter ignores case: a FAT volume
  // mounted on Linux may show the file as SETTINGS.DAT. QDir::System brings in
  // hidden-system files on Windows and FIFOs, sockets and devices on Unix; the
  // reads refuse those later.
  QDir dir(folder);
  const QStringList names =
      dir.entryList({QStringLiteral("settings.dat")}, QDir::Files | QDir::Hidden | QDir::System);
  QStringList paths;
  for (const QString& name : names) paths << withTrailingSlash(folder) + name;
  return paths;
}

namespace {
const QString kStationFile = QStringLiteral("station_fm2.csv");
const QString kDataSubfolder = QStringLiteral("ovaro-parametrage");
}  // namespace

SystemPlatform::SystemPlatform(QString programFolder)
    : programFolder_(withTrailingSlash(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                               : std::move(programFolder))) {}

bool SystemPlatform::installed() const { return !QFileInfo::exists(programFolder_ + kStationFile); }

QString SystemPlatform::stationFolder() {
  if (!installed()) return programFolder_;
  // A directory of the user's own, which needs no root to add a city to,
  // comes before the installed one. It may be a link (as dotfile managers
  // make): the user's choice, followed. One that cannot be read does not
  // hide the installed one, and the user is told why.
  const QString user = withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  const QString userFile = user + kStationFile;
  const QString installedFolder = installedStationFolder();
  const QFileInfo entry(userFile);
  if (entry.exists() || entry.isSymLink()) {
    const FileResult readable = checkReadable(userFile);
    if (readable) return user;
    warn(text::userStationsUnreadable(userFile, readable.reason, installedFolder + kStationFile));
  }
  return installedFolder;
}

QString SystemPlatform::installedStationFolder() const {
  // bin/ and share/ under the same prefix, wherever it was installed; else
  // the system's data folders.
  const QString besidePrefix = QDir(programFolder_ + QStringLiteral("../share/") + kDataSubfolder).absolutePath();
  if (QFileInfo::exists(besidePrefix + QLatin1Char('/') + kStationFile)) return withTrailingSlash(besidePrefix);
  const QString located =
      QStandardPaths::locate(QStandardPaths::GenericDataLocation, kDataSubfolder + QLatin1Char('/') + kStationFile);
  return located.isEmpty() ? programFolder_ : withTrailingSlash(QFileInfo(located).absolutePath());
}

void SystemPlatform::warn(const QString& text) {
  // In UTF-8 like the program's other words there, a console given the characters.
  QTextStream(&standardError()) << text << QLatin1Char('\n');
}

QString SystemPlatform::backupFolder() {
  if (!installed()) return programFolder_;
  return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString SystemPlatform::historyFolder() {
  // The user's own, also for a program run from its build folder: the
  // history follows the player's file, whichever copy of the program wrote it.
  return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) +
         QStringLiteral("history/");
}

QStringList SystemPlatform::fileNames(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
}

namespace {
// ~/.config/ovaro-parametrage/ovaro-parametrage.ini ($XDG_CONFIG_HOME); on
// Windows %APPDATA%\ovaro-parametrage\ovaro-parametrage.ini, not the registry.
std::unique_ptr<QSettings> preferences() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kDataSubfolder, kDataSubfolder);
}
}  // namespace

QString SystemPlatform::preference(const QString& key) { return preferences()->value(key).toString(); }

void SystemPlatform::setPreference(const QString& key, const QString& value) { preferences()->setValue(key, value); }

FileResult SystemPlatform::makeFolder(const QString& folder) {
  if (QDir().mkpath(folder)) return FileResult::success();
  return FileResult::failure(text::folderNotCreated(folder));
}

QRect SystemPlatform::screenArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QWidget* SystemPlatform::shownDialogParent() const {
  return dialogParent_ && dialogParent_->isVisible() ? dialogParent_.data() : nullptr;
}

void SystemPlatform::message(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, text::kMessageTitle, text, QMessageBox::Ok, shownDialogParent());
  leaveRoomForTitle(box);
  box.exec();
}

int SystemPlatform::ask(const QString& text, const QStringList& answers, int defaultAnswer) {
  Q_ASSERT(!answers.isEmpty() && defaultAnswer >= 0 && defaultAnswer < answers.size());
  QMessageBox box(QMessageBox::Question, text::kMessageTitle, text, QMessageBox::NoButton, shownDialogParent());
  QList<QAbstractButton*> buttons;
  for (qsizetype i = 0; i < answers.size(); ++i) {
    const bool last = i == answers.size() - 1;
    buttons << box.addButton(answers[i], i == 0 ? QMessageBox::AcceptRole
                                         : last ? QMessageBox::RejectRole
                                                : QMessageBox::DestructiveRole);
  }
  box.setDefaultButton(qobject_cast<QPushButton*>(buttons.value(defaultAnswer, buttons.first())));
  leaveRoomForTitle(box);
  box.setEscapeButton(buttons.last());
  box.exec();
  const qsizetype chosen = buttons.indexOf(box.clickedButton());
  return int(chosen < 0 ? answers.size() - 1 : chosen);
}

void SystemPlatform::quit() { std::exit(0); }

}  // namespace ovaro

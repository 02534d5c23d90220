// The window itself: its command buttons and home-page labels, the page
// switching, the hint line, and what start-up tells it.
#include "settings_window.h"

#include "accessibility.h"
#include "layout.h"
#include "messages.h"
#include "version.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QMouseEvent>

namespace ovaro {
namespace {

const QColor kWindowGreen(192, 255, 192);

// The contact and update addresses shown on the home page.
const QString kContactAddress = QStringLiteral("ovaro-parametrage@lists.example.org");
const QString kUpdatesAddress = QStringLiteral("https://ovaro-parametrage.example.org");

// The client area: as wide as the 6855 twips the rows of buttons, the status
// line and the pages span, and tall enough for the whole hint line.
constexpr int kClientWidth = 6855;
constexpr int kClientHeight = 6840 + 615;

}  // namespace

SettingsWindow::SettingsWindow(Platform& platform, QWidget* parent) : QWidget(parent), platform_(platform) {
  installAccessibleInterfaces();
  platform_.setDialogParent(this);  // message boxes belong to the window once it is shown
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Paramètrage ovaro plus " OVARO_VERSION));
  // A fixed single border: minimise and close, no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  paintBackground(this, kWindowGreen);
  setMouseTracking(true);

  buildCommandButtons();
  buildHomeLabels();
  buildPageFrames();
  buildGeneralPage();
  buildParametersPage();
  buildSrsPage();
  buildEqualizerPage();
  buildFmPage();
  bindOptionGroups();
  connectCommands();
  setUpHints();
  // The page frames lie over the home page's labels and hide them.
  for (QWidget* page : {static_cast<QWidget*>(parametersPage), static_cast<QWidget*>(fmPage),
                        static_cast<QWidget*>(equalizerPage), static_cast<QWidget*>(srsPage)}) {
    page->raise();
    page->hide();
  }
  hintLine->raise();
  // Enter acts on a command button as Space does.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);
}

void SettingsWindow::buildCommandButtons() {
  // The captions as the player's owners know them, the blank after "Sauvegarde" included.
  generalPageButton = makeButton(this, "Command5", pageCaption(Page::General), twipsRect(0, 0, 1335, 375));
  fmPageButton = makeButton(this, "Command6", pageCaption(Page::Fm), twipsRect(1320, 0, 1335, 375));
  parametersPageButton = makeButton(this, "Command3", pageCaption(Page::Parameters), twipsRect(2640, 0, 1335, 375));
  equalizerPageButton = makeButton(this, "show_egal", pageCaption(Page::Equalizer), twipsRect(3960, 0, 1455, 375));
  srsPageButton = makeButton(this, "Command9", pageCaption(Page::Srs), twipsRect(5400, 0, 1455, 375));
  reloadButton = makeButton(this, "Command1", QStringLiteral("lire ovaro"), twipsRect(0, 360, 1335, 375));
  writePlayerButton =
      makeButton(this, "enreg_ovaro", QStringLiteral("Ecrire ovaro"), twipsRect(1320, 360, 1335, 375));
  readBackupButton = makeButton(this, "Command2", QStringLiteral("Lire sauvegarde"), twipsRect(2640, 360, 1335, 375));
  writeBackupButton = makeButton(this, "Command8", QStringLiteral("Sauvegarde "), twipsRect(3960, 360, 1455, 375));
  quitButton = makeButton(this, "fin", QStringLiteral("Fin"), twipsRect(5400, 360, 1455, 375));
}

void SettingsWindow::buildHomeLabels() {
  statusLine = place(new StatusLine(this), "Label10", twipsRect(0, 720, 6855, 375));
  statusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  statusLine->setWordWrap(true);
  contactLine = makeLabel(this, "Label14", QStringLiteral("questions et bugs :") + kContactAddress,
                          twipsRect(0, 1200, 4335, 375));
  updatesLine = makeLabel(this, "Label18", QStringLiteral("Mise à jour éventuelle :") + kUpdatesAddress,
                          twipsRect(0, 1560, 4815, 375));
  thanksLine = makeLabel(this, "Label19", QStringLiteral("Merci à Claire et à Julien pour leur aide précieuse"),
                         twipsRect(0, 2040, 4575, 495));
  playerRootLabel = place(new PathLabel(this), "Label11", twipsRect(2400, 2760, 1215, 375));
  playerRootLabel->setAlignment(Qt::AlignCenter);
  playerRootLabel->setFrameShape(QFrame::Box);
  paintBackground(playerRootLabel, QApplication::palette().color(QPalette::Button));
  // The player's root is a mount path here, far longer than a drive letter:
  // the label may grow up to the window's right edge.
  playerRootLabel->setWidthLimits(twipsToPixels(1215), width() - playerRootLabel->x() - 4);
  playerRootLabel->setPath(QStringLiteral("Label11"));
  playerRootCaption =
      makeLabel(this, "Label12", QStringLiteral("Disque ovaro trouvé :"), twipsRect(120, 2880, 1935, 255));
  hintLine = makeLabel(this, "Label13", QStringLiteral(" "), twipsRect(0, 6840, 6855, 615));
}

void SettingsWindow::buildPageFrames() {
  parametersPage = makeFrame(this, "parametre", QStringLiteral("Parametres"), twipsRect(0, 1200, 6855, 5535));
  fmPage = makeFrame(this, "Freq_FM", QStringLiteral("Fréquences FM"), twipsRect(0, 1200, 6855, 5535));
  equalizerPage = makeFrame(this, "egaliseur", QStringLiteral("Egaliseur"), twipsRect(0, 1200, 6855, 5535));
  srsPage = makeFrame(this, "srs", QStringLiteral("WOW-SRS"), twipsRect(0, 1200, 6855, 5535));
  paintBackground(parametersPage, QApplication::palette().color(QPalette::Button));
  paintBackground(fmPage, kFmPageColour);
  paintBackground(equalizerPage, QColor(255, 192, 255));
  paintBackground(srsPage, QColor(255, 192, 192));
}

void SettingsWindow::connectCommands() {
  // The page buttons stay pressed while their page is shown: one at a time.
  auto* pages = new QButtonGroup(this);
  for (const auto& [button, page] : pageButtons()) {
    button->setCheckable(true);
    pages->addButton(button);
    connect(button, &QPushButton::clicked, this, [this, page = page] { showPage(page); });
  }
  generalPageButton->setChecked(true);  // the window opens on the home page
  connect(reloadButton, &QPushButton::clicked, this, &SettingsWindow::loadControlsFromImage);
  connect(readBackupButton, &QPushButton::clicked, this, &SettingsWindow::readBackup);
  connect(writePlayerButton, &QPushButton::clicked, this, &SettingsWindow::writeToPlayer);
  connect(writeBackupButton, &QPushButton::clicked, this, &SettingsWindow::writeBackup);
  connect(quitButton, &QPushButton::clicked, this, [this] { platform_.quit(); });
}

void SettingsWindow::bindOptionGroups() {
  for (std::size_t i = 0; i < optionGroups_.size(); ++i) {
    const OptionGroupInfo& info = optionGroups()[i];
    OptionArray* group = findChild<OptionArray*>(QLatin1String(info.name));
    Q_ASSERT(group != nullptr && group->count() == info.field.maxIndex + 1);
    optionGroups_[i] = group;
    connect(group, &OptionArray::chosen, this, [this, info](int index) {
      if (info.warns) warnUnsaved();
      image.setIndex(info.field, index);
    });
  }
}

OptionArray* SettingsWindow::optionGroup(IndexField field) const {
  for (std::size_t i = 0; i < optionGroups_.size(); ++i)
    if (optionGroups()[i].field.offset == field.offset) return optionGroups_[i];
  return nullptr;
}

std::array<std::pair<QPushButton*, Page>, 5> SettingsWindow::pageButtons() const {
  return {{{generalPageButton, Page::General},
           {fmPageButton, Page::Fm},
           {parametersPageButton, Page::Parameters},
           {equalizerPageButton, Page::Equalizer},
           {srsPageButton, Page::Srs}}};
}

void SettingsWindow::showPage(Page page) {
  for (const auto& [button, shows] : pageButtons())
    if (shows == page) button->setChecked(true);
  abRecFrame->setVisible(page == Page::General);
  contrastFrame->setVisible(page == Page::General);
  fmPage->setVisible(page == Page::Fm);
  parametersPage->setVisible(page == Page::Parameters);
  equalizerPage->setVisible(page == Page::Equalizer);
  srsPage->setVisible(page == Page::Srs);
}

void SettingsWindow::warnUnsaved() { statusLine->setText(text::kUnsavedWarning); }

// --- What start-up tells the window ------------------------------------------

// As the system writes it: E:\ on Windows.
void SettingsWindow::showPlayerRoot(const QString& folder) {
  playerRootLabel->setPath(QDir::toNativeSeparators(folder));
}

void SettingsWindow::fillPresetList() {
  presetList->addItems(presetNames());
  presetList->setCurrentIndex(0);  // shows that preset's gains
}

void SettingsWindow::attachPlayer(const QString& filePath, bool recognised) {
  storage.playerFilePath = filePath;
  if (!recognised) {
    platform_.message(text::kPlayerNotRecognised);
    writePlayerButton->setEnabled(false);
  }
  storage.nextReadPath = filePath;
}

void SettingsWindow::setBackupAvailable(bool available) { readBackupButton->setEnabled(available); }

// --- Hint line ------------------------------------------------------------------

void SettingsWindow::setUpHints() {
  hints_ = {
      {generalPageButton, text::kGeneralPageHint},
      {fmPageButton, text::kFmPageHint},
      {parametersPageButton, text::kParametersPageHint},
      {equalizerPageButton, text::kEqualizerPageHint},
      {srsPageButton, text::kSrsPageHint},
      {reloadButton, text::kReloadHint},
      {writePlayerButton, text::kWritePlayerHint},
      {readBackupButton, text::kReadBackupHint},
      {writeBackupButton, text::kWriteBackupHint},
      {quitButton, text::kQuitHint},
      {contactLine, text::kContactHint},
  };
  // Qt drops a move at the first widget that does not track the pointer, so
  // the hint controls and the status line track it (and pass it up to the
  // window), while every other control swallows it and leaves the hint alone.
  for (QWidget* control : hints_.keys()) control->setMouseTracking(true);
  // A screen reader tells the hint with its control.
  for (auto hint = hints_.cbegin(); hint != hints_.cend(); ++hint) hint.key()->setAccessibleDescription(hint.value());
  statusLine->setMouseTracking(true);
}

void SettingsWindow::mouseMoveEvent(QMouseEvent* event) {
  // Moves over the window itself and those passed up by the tracking controls.
  hoverOver(childAt(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void SettingsWindow::hoverOver(QWidget* control) {
  if (control == nullptr || control == statusLine) {
    hintLine->setText(QString());
    return;
  }
  for (QWidget* w = control; w && w != this; w = w->parentWidget()) {
    const auto hint = hints_.constFind(w);
    if (hint != hints_.cend()) {
      hintLine->setText(*hint);
      return;
    }
  }
}

}  // namespace ovaro

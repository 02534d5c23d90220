// The window itself: its command buttons and home-page labels, the page
// switching, the hint line, and what start-up tells it.
#include "settings_window.h"

#include "accessibility.h"
#include "layout.h"
#include "messages.h"
#include "version.h"

#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <iterator>

namespace ovaro {
namespace {

const QColor kWindowGreen(192, 255, 192);

// The contact and update addresses shown on the home page.
const QString kContactAddress = QStringLiteral(OVARO_CONTACT);
const QString kUpdatesAddress = QStringLiteral(OVARO_HOMEPAGE);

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
  setPalette(lightPalette(QApplication::palette()));
  paintBackground(this, kWindowGreen);
  setMouseTracking(true);
  buildClientArea();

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
  buildHistory();
  // The page frames lie over the home page's labels and hide them.
  for (QWidget* page : {static_cast<QWidget*>(parameters.page), static_cast<QWidget*>(fm.page),
                        static_cast<QWidget*>(equalizer.page), static_cast<QWidget*>(srs.page)}) {
    page->raise();
    page->hide();
  }
  hintLine->raise();
  // Enter acts on a command button as Space does; a disabled one ("Ecrire
  // ovaro" after a bad value, "Lire sauvegarde" with no backup) is not
  // announced as taking the focus.
  for (QPushButton* button : clientArea->findChildren<QPushButton*>()) {
    button->setAutoDefault(true);
    takeFocusOnlyWhenEnabled(button);
  }
  // Captions whole in a font wider than the layout's: the rows of buttons
  // and the option groups have no room to grow, so their font shrinks.
  for (QAbstractButton* button : clientArea->findChildren<QAbstractButton*>()) fitText(button);
}

void SettingsWindow::buildClientArea() {
  // The controls stand on the client area, in a scroll area that fills the
  // window: where the window at its size does not fit the screen, fitInto
  // makes it smaller and the scroll bars reach the rest.
  clientScroll = new QScrollArea(this);
  clientScroll->setFrameShape(QFrame::NoFrame);
  clientScroll->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control
  clientScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  clientArea = new QWidget;
  clientArea->setFixedSize(size());
  clientScroll->setWidget(clientArea);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(clientScroll);
  // Pointer moves reach the window through the client area (hint line).
  for (QWidget* w : {static_cast<QWidget*>(clientScroll), clientScroll->viewport(), clientArea})
    w->setMouseTracking(true);
  // The control that takes the keyboard is scrolled into sight, whole
  // (ensureWidgetVisible would show a text box's cursor only).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !clientArea->isAncestorOf(now)) return;
    // One larger than the view is centred in it.
    const QRect control(now->mapTo(clientArea, QPoint(0, 0)), now->size());
    const QSize view = clientScroll->viewport()->size();
    clientScroll->ensureVisible(control.center().x(), control.center().y(),
                                qMin(control.width() / 2 + 4, view.width() / 2),
                                qMin(control.height() / 2 + 4, view.height() / 2));
  });
}

void SettingsWindow::fitInto(const QRect& area) {
  if (area.isEmpty()) return;
  winId();  // the native window, with the frame that the platform knows before it is shown
  const QSize client = clientArea->size();
  const QSize room = area.size() - (frameGeometry().size() - size());
  const int bar = clientScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, clientScroll);
  // A scroll bar takes room from the other direction, which may then need one too.
  bool vertical = client.height() > room.height();
  const bool horizontal = client.width() + (vertical ? bar : 0) > room.width();
  vertical = vertical || (horizontal && client.height() + bar > room.height());
  const int least = 4 * bar;  // a window too small to be of use is no smaller than this
  setFixedSize(qMax(least, qMin(client.width() + (vertical ? bar : 0), room.width())),
               qMax(least, qMin(client.height() + (horizontal ? bar : 0), room.height())));
}

void SettingsWindow::buildCommandButtons() {
  // The captions as the player's owners know them, the blank after "Sauvegarde" included.
  generalPageButton = makeButton(clientArea, "Command5", pageCaption(Page::General), twipsRect(0, 0, 1335, 375));
  fmPageButton = makeButton(clientArea, "Command6", pageCaption(Page::Fm), twipsRect(1320, 0, 1335, 375));
  parametersPageButton =
      makeButton(clientArea, "Command3", pageCaption(Page::Parameters), twipsRect(2640, 0, 1335, 375));
  equalizerPageButton =
      makeButton(clientArea, "show_egal", pageCaption(Page::Equalizer), twipsRect(3960, 0, 1455, 375));
  srsPageButton = makeButton(clientArea, "Command9", pageCaption(Page::Srs), twipsRect(5400, 0, 1455, 375));
  reloadButton = makeButton(clientArea, "Command1", QStringLiteral("lire ovaro"), twipsRect(0, 360, 1335, 375));
  writePlayerButton =
      makeButton(clientArea, "enreg_ovaro", QStringLiteral("Ecrire ovaro"), twipsRect(1320, 360, 1335, 375));
  readBackupButton =
      makeButton(clientArea, "Command2", QStringLiteral("Lire sauvegarde"), twipsRect(2640, 360, 1335, 375));
  writeBackupButton =
      makeButton(clientArea, "Command8", QStringLiteral("Sauvegarde "), twipsRect(3960, 360, 1455, 375));
  quitButton = makeButton(clientArea, "fin", QStringLiteral("Fin"), twipsRect(5400, 360, 1455, 375));
}

void SettingsWindow::buildHomeLabels() {
  statusLine = place(new StatusLine(clientArea), "Label10", twipsRect(0, 720, 6855, 375));
  statusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  statusLine->setWordWrap(true);
  contactLine = makeLabel(clientArea, "Label14", QStringLiteral("questions et bugs :") + kContactAddress,
                          twipsRect(0, 1200, 4335, 375));
  updatesLine = makeLabel(clientArea, "Label18", QStringLiteral("Mise à jour éventuelle :") + kUpdatesAddress,
                          twipsRect(0, 1560, 4815, 375));
  // The two addresses run on to the window's right edge rather than wrap
  // over the line below.
  for (QLabel* line : {contactLine, updatesLine})
    fitText(line, QRect(line->pos(), QSize(clientArea->width() - line->x(), line->height())));
  thanksLine = makeLabel(clientArea, "Label19", QStringLiteral("Merci à Claire et à Julien pour leur aide précieuse"),
                         twipsRect(0, 2040, 4575, 495));
  playerRootLabel = place(new PathLabel(clientArea), "Label11", twipsRect(2400, 2760, 1215, 375));
  playerRootLabel->setAlignment(Qt::AlignCenter);
  playerRootLabel->setFrameShape(QFrame::Box);
  paintBackground(playerRootLabel, palette().color(QPalette::Button));
  // The player's root is a mount path here, far longer than a drive letter:
  // the label may grow up to the window's right edge.
  playerRootLabel->setWidthLimits(twipsToPixels(1215), clientArea->width() - playerRootLabel->x() - 4);
  playerRootLabel->setPath(QStringLiteral("Label11"));
  playerRootCaption =
      makeLabel(clientArea, "Label12", QStringLiteral("Disque ovaro trouvé :"), twipsRect(120, 2880, 1935, 255));
  // Under them, where the home page has room, only while several players are plugged in.
  playersFoundLabel = makeLabel(clientArea, "playersFound", QString(), twipsRect(120, 3270, 2235, 255));
  playerChoice = place(new QComboBox(clientArea), "playerChoice", twipsRect(2400, 3225, 4395, 345));
  playersFoundLabel->setBuddy(playerChoice);
  playerChoice->setAccessibleName(text::playersFound(2));
  playersFoundLabel->hide();
  playerChoice->hide();
  hintLine = makeLabel(clientArea, "Label13", QStringLiteral(" "), twipsRect(0, 6840, 6855, 615));
}

void SettingsWindow::buildPageFrames() {
  parameters.page = makeFrame(clientArea, "parametre", QStringLiteral("Parametres"), twipsRect(0, 1200, 6855, 5535));
  fm.page = makeFrame(clientArea, "Freq_FM", QStringLiteral("Fréquences FM"), twipsRect(0, 1200, 6855, 5535));
  equalizer.page = makeFrame(clientArea, "egaliseur", QStringLiteral("Egaliseur"), twipsRect(0, 1200, 6855, 5535));
  srs.page = makeFrame(clientArea, "srs", QStringLiteral("WOW-SRS"), twipsRect(0, 1200, 6855, 5535));
  paintBackground(parameters.page, palette().color(QPalette::Button));
  paintBackground(fm.page, kFmPageColour);
  paintBackground(equalizer.page, QColor(255, 192, 255));
  paintBackground(srs.page, QColor(255, 192, 192));
}

void SettingsWindow::connectCommands() {
  // The page buttons stay pressed while their page is shown: one at a time.
  // A screen reader hears them as the tabs of one tab list.
  auto* pages = new QButtonGroup(this);
  QList<QAbstractButton*> tabs;
  for (const auto& [button, page] : pageButtons()) {
    button->setCheckable(true);
    pages->addButton(button);
    tabs << button;
  }
  presentAsGroup(pages, tabs, QAccessible::PageTabList, text::kPageTabsName);
  generalPageButton->setChecked(true);  // the window opens on the home page
  // On the change, not the click: the arrow keys and a screen reader's
  // action check a button too.
  for (const auto& [button, page] : pageButtons())
    connect(button, &QPushButton::toggled, this, [this, page = page](bool checked) {
      if (checked) showPage(page);
    });
  connect(reloadButton, &QPushButton::clicked, this, &SettingsWindow::loadControlsFromImage);
  connect(readBackupButton, &QPushButton::clicked, this, &SettingsWindow::readBackup);
  connect(writePlayerButton, &QPushButton::clicked, this, &SettingsWindow::writeToPlayer);
  connect(writeBackupButton, &QPushButton::clicked, this, &SettingsWindow::writeBackup);
  connect(quitButton, &QPushButton::clicked, this, [this] { platform_.quit(); });
  // A choice of the owner's, not the list filled from code.
  connect(playerChoice, &QComboBox::activated, this, &SettingsWindow::choosePlayer);
}

void SettingsWindow::bindOptionGroups() {
  // Each row of the table, found by its object name where its page placed
  // it; the table gives their order and what a change does. A group missing
  // from its page is a fault of the program, which stops here.
  for (std::size_t i = 0; i < optionGroups_.size(); ++i) {
    const OptionGroupInfo& info = optionGroups()[i];
    OptionArray* group = clientArea->findChild<OptionArray*>(QLatin1String(info.name));
    if (group == nullptr || group->count() != info.field.maxIndex + 1)
      qFatal("option group %s: not on its page, or not one button per index", info.name);
    optionGroups_[i] = group;
    connect(group, &OptionArray::chosen, this, [this, info](int index) {
      if (info.warns) warnUnsaved();
      image_.setIndex(info.field, index);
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
  general.abRecFrame->setVisible(page == Page::General);
  general.contrastFrame->setVisible(page == Page::General);
  historyButton->setVisible(page == Page::General);
  fm.page->setVisible(page == Page::Fm);
  parameters.page->setVisible(page == Page::Parameters);
  equalizer.page->setVisible(page == Page::Equalizer);
  srs.page->setVisible(page == Page::Srs);
}

void SettingsWindow::warnUnsaved() {
  // While the player is away the status line keeps saying so.
  switch (player_.presence()) {
    case Presence::kPresent: statusLine->setText(text::kUnsavedWarning); break;
    case Presence::kAway: statusLine->setText(text::playerAway(true)); break;
    case Presence::kCannotTell: statusLine->setText(text::cannotTellPlayer(player_.root(), true)); break;
  }
}

// --- What start-up tells the window ------------------------------------------

// As the system writes it: E:\ on Windows.
void SettingsWindow::showPlayerRoot(const QString& folder) { playerRootLabel->setPath(text::shownPath(folder)); }

void SettingsWindow::fillPresetList() {
  equalizer.presetList->addItems(presetNames());
  equalizer.presetList->setCurrentIndex(0);  // shows that preset's gains
}

void SettingsWindow::attachPlayer(const PlayerFile& found, const QList<PlayerFile>& onVolumes, bool recognised) {
  player_.record(found, onVolumes);
  if (!recognised) {
    platform_.message(text::kPlayerNotRecognised);
    rejectFile();
  }
  readingBackup_ = false;
  showPlayersFound();
}

void SettingsWindow::updateWriteButton() {
  writePlayerButton->setEnabled(!writeSwitchedOff_ && player_.presence() == Presence::kPresent);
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
      {playerChoice, text::kPlayerChoiceHint},
  };
  // Qt drops a move at the first widget that does not track the pointer, so
  // the hint controls and the status line track it (and pass it up to the
  // window), while every other control swallows it and leaves the hint alone.
  for (QWidget* control : hints_.keys()) control->setMouseTracking(true);
  // A screen reader tells the hint with its control.
  for (auto hint = hints_.cbegin(); hint != hints_.cend(); ++hint) hint.key()->setAccessibleDescription(hint.value());
  // The hint line is named as such, and tells its text as its description
  // (its first text, a blank, would be a name of nothing).
  hintLine->setAccessibleName(text::kHintLineName);
  statusLine->setMouseTracking(true);
}

void SettingsWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

void SettingsWindow::mouseMoveEvent(QMouseEvent* event) {
  // Moves over the window itself and those passed up by the tracking controls.
  hoverOver(childAt(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void SettingsWindow::hoverOver(QWidget* control) {
  // Where no control is, the window's bare background shows.
  if (control == nullptr || control == statusLine || control == clientArea || !clientArea->isAncestorOf(control)) {
    showHint(QString());
    return;
  }
  for (QWidget* w = control; w && w != this; w = w->parentWidget()) {
    const auto hint = hints_.constFind(w);
    if (hint != hints_.cend()) {
      showHint(*hint);
      return;
    }
  }
}

void SettingsWindow::showHint(const QString& hint) {
  hintLine->setText(hint);
  hintLine->setAccessibleDescription(hint);
}

}  // namespace ovaro

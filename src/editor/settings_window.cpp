// The window itself: its command buttons and home-page labels, the page
// switching, the hint line, and what start-up tells it.
#include "settings_window.h"

#include "accessibility.h"
#include "layout.h"
#include "messages.h"
#include "version.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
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
// Its top, which stays in sight: the two rows of command buttons and the status line.
constexpr int kCommandBandHeight = 720 + 375;

// Calls reached(control) when the watched control takes the focus from the
// keyboard (Tab, Shift+Tab, the arrows, a key that sends it on), not when a
// click gives it (the pointer is the pointer's business) nor when the
// window or a closing pop-up gives it back.
class KeyboardFocus : public QObject {
 public:
  KeyboardFocus(QObject* parent, std::function<void(QWidget*)> reached)
      : QObject(parent), reached_(std::move(reached)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn) return false;
    switch (static_cast<QFocusEvent*>(event)->reason()) {
      case Qt::MouseFocusReason:
      case Qt::ActiveWindowFocusReason:
      case Qt::PopupFocusReason: break;
      default: reached_(static_cast<QWidget*>(watched));
    }
    return false;
  }

 private:
  std::function<void(QWidget*)> reached_;
};

// Calls moved(control) when the pointer moves over the watched control while
// it is disabled: a disabled button takes such moves itself (Qt lets no click
// through it) and passes none on to the window.
class DisabledHover : public QObject {
 public:
  DisabledHover(QObject* parent, std::function<void(QWidget*)> moved) : QObject(parent), moved_(std::move(moved)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* control = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseMove && !control->isEnabled()) moved_(control);
    return false;
  }

 private:
  std::function<void(QWidget*)> moved_;
};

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
  setUpUndo();
  buildHistory();
  // The page frames lie over the home page's labels and hide them.
  const std::array<QWidget*, 4> pageFrames = {parameters.page, fm.page, equalizer.page, srs.page};
  for (QWidget* page : pageFrames) {
    page->raise();
    page->hide();
  }
  // The home page: whatever stands on the client area within the pages'
  // frame, but the other pages' frames.
  for (QWidget* w : clientArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (fm.page->geometry().contains(w->geometry()) &&
        std::find(pageFrames.cbegin(), pageFrames.cend(), w) == pageFrames.cend())
      homePage_ << w;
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
  // The two rows of command buttons and the status line stay in sight at
  // the top while the rest scrolls under them; the vertical scroll bar runs
  // beside the rest only.
  auto* besideCommands = new QWidget;
  besideCommands->setFixedHeight(twipsToPixels(kCommandBandHeight));
  clientScroll->addScrollBarWidget(besideCommands, Qt::AlignTop);
  connect(clientScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SettingsWindow::keepCommandsInSight);
  // The control that takes the keyboard is scrolled into sight, whole, and
  // clear of the command rows (ensureWidgetVisible would show a text box's
  // cursor only); one larger than the view is centred in it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !clientArea->isAncestorOf(now)) return;
    const QRect control(now->mapTo(clientArea, QPoint(0, 0)), now->size());
    const QSize view = clientScroll->viewport()->size();
    const int commands = twipsToPixels(kCommandBandHeight);
    auto inSight = [](int value, int start, int length, int clear, int room) {
      constexpr int kMargin = 4;
      if (length + 2 * kMargin > room) return start + length / 2 - clear - room / 2;
      if (start - kMargin < value + clear) return start - kMargin - clear;
      if (start + length + kMargin > value + clear + room) return start + length + kMargin - clear - room;
      return value;
    };
    QScrollBar* across = clientScroll->horizontalScrollBar();
    QScrollBar* down = clientScroll->verticalScrollBar();
    across->setValue(inSight(across->value(), control.left(), control.width(), 0, view.width()));
    if (!commandBand().contains(now))  // in sight whatever the scroll down
      down->setValue(inSight(down->value(), control.top(), control.height(), commands, view.height() - commands));
  });
}

QList<QWidget*> SettingsWindow::commandBand() const {
  QList<QWidget*> band{statusLine};
  for (QPushButton* button :
       {generalPageButton, fmPageButton, parametersPageButton, equalizerPageButton, srsPageButton, reloadButton,
        writePlayerButton, readBackupButton, writeBackupButton, quitButton})
    band << button;
  return band;
}

void SettingsWindow::keepCommandsInSight(int scrolled) {
  // The command rows move down as far as the client area scrolls up; the
  // widgets below, later on the client area and so drawn over them, are cut
  // where they pass under them. Scrolled back to the top, nothing is moved
  // or cut.
  const QList<QWidget*> band = commandBand();
  for (QWidget* w : band) w->move(w->x(), w->y() - commandsMoved_ + scrolled);
  commandsMoved_ = scrolled;
  const QRect under(0, scrolled, clientArea->width(), twipsToPixels(kCommandBandHeight));
  for (QObject* child : clientArea->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || band.contains(w)) continue;
    const QRect covered = w->geometry().intersected(under);
    if (covered.isEmpty()) {
      if (!w->mask().isEmpty()) w->clearMask();
      continue;
    }
    // All of the client area but the command rows, wherever the widget grows.
    w->setMask(QRegion(clientArea->rect().translated(-w->pos())) - QRegion(covered.translated(-w->pos())));
  }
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
  // Its text as the form was drawn, which start-up's first step empties.
  playerRootLabel->setPath(QStringLiteral("Label11"));
  playerRootCaption =
      makeLabel(clientArea, "Label12", QStringLiteral("Disque ovaro trouvé :"), twipsRect(120, 2880, 1935, 255));
  playerRootCaption->setBuddy(playerRootLabel);  // a screen reader hears the path labelled by its caption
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
      const EditStep step(*this);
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
  // The home page's widgets, under the other pages' frames, go too: a
  // screen reader would report them as showing there.
  for (QWidget* w : homePage_) w->setVisible(page == Page::General);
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
    switchWriteOff(text::untilTheEnd(text::kPlayerNotRecognised));
  }
  readingBackup_ = false;
  showPlayersFound();
}

QStringList SettingsWindow::writeOffReasons() const {
  QStringList reasons = fileRefusals_;
  switch (player_.presence()) {
    case Presence::kPresent: break;
    case Presence::kAway: reasons << text::kWriteOffWhilePlayerAway; break;
    case Presence::kCannotTell: reasons << text::writeOffWhileCannotTell(player_.root()); break;
  }
  return reasons;
}

void SettingsWindow::updateWriteButton() {
  // Off for good after a bad file; and while the player is away, or while a
  // disk at its place cannot be told to be it.
  const QStringList reasons = writeOffReasons();
  writePlayerButton->setEnabled(!writeSwitchedOff_ && player_.presence() == Presence::kPresent);
  const QString hint = reasons.isEmpty() ? text::kWritePlayerHint : text::writePlayerOffHint(reasons);
  const bool shown = hintLine->accessibleDescription() == hints_.value(writePlayerButton);
  hints_[writePlayerButton] = hint;
  writePlayerButton->setAccessibleDescription(hint);
  // The hint line may have no room for the whole of it.
  writePlayerButton->setToolTip(reasons.isEmpty() ? QString() : hint);
  if (shown) showHint(hint);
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
  // A disabled one ("Ecrire ovaro" off, "Lire sauvegarde" with no backup)
  // shows its hint all the same: the one that says why it is off.
  auto* disabled = new DisabledHover(this, [this](QWidget* control) { hoverOver(control); });
  for (QWidget* control : hints_.keys()) control->installEventFilter(disabled);
  // A screen reader tells the hint with its control.
  for (auto hint = hints_.cbegin(); hint != hints_.cend(); ++hint) hint.key()->setAccessibleDescription(hint.value());
  // The hint line is named as such, and tells its text as its description
  // (its first text, a blank, would be a name of nothing).
  hintLine->setAccessibleName(text::kHintLineName);
  statusLine->setMouseTracking(true);
  // It follows the keyboard too: a control the keyboard reaches shows its
  // hint, as the pointer over it would (and a control without one none).
  auto* keyboard =
      new KeyboardFocus(this, [this](QWidget* control) { showHint(hintOf(control).value_or(QString())); });
  for (QWidget* control : clientArea->findChildren<QWidget*>())
    if (control->focusPolicy() != Qt::NoFocus) control->installEventFilter(keyboard);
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
    pointedAt_ = nullptr;
    showHint(QString());
    return;
  }
  pointedAt_ = control;
  if (const std::optional<QString> hint = hintOf(control)) showHint(*hint);
}

std::optional<QString> SettingsWindow::hintOf(QWidget* control) const {
  for (QWidget* w = control; w && w != this; w = w->parentWidget()) {
    const auto hint = hints_.constFind(w);
    if (hint != hints_.cend()) return *hint;
  }
  return std::nullopt;
}

bool SettingsWindow::pointerOnHintedControl() const { return pointedAt_ && hintOf(pointedAt_); }

void SettingsWindow::showHint(const QString& hint) {
  // A hint taller than the line shows the words it has room for, and says
  // that more follows; a screen reader hears the whole of it.
  const QRect room = hintLine->contentsRect();
  const int flags = int(hintLine->alignment()) | Qt::TextWordWrap;
  auto fits = [&](const QString& text) {
    return room.contains(hintLine->fontMetrics().boundingRect(room, flags, text));
  };
  const QStringList words = hint.split(QLatin1Char(' '));
  auto firstWords = [&words](qsizetype n) {
    return QStringList(words.mid(0, n)).join(QLatin1Char(' ')) + text::kHintCut;
  };
  QString shown = hint;
  if (!fits(hint)) {
    // The most words that fit, found by halves: a hint may run to hundreds.
    qsizetype most = 1;
    for (qsizetype fewer = words.size() - 1; most < fewer;) {
      const qsizetype n = (most + fewer + 1) / 2;
      if (fits(firstWords(n)))
        most = n;
      else
        fewer = n - 1;
    }
    shown = firstWords(most);
  }
  hintLine->setText(shown);
  hintLine->setAccessibleDescription(hint);
}

}  // namespace ovaro

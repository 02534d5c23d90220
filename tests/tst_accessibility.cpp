// What a screen reader announces, and using the whole window from the keyboard.
#include "editor/history_window.h"
#include "messages.h"
#include "support/settings_files.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QTest>

#include <functional>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The name comes from the accessibility interface, so one that Qt derives from a caption or a
// label counts as well as one set by hand. A widget without an interface and a widget named by
// blanks alone both give an empty string, because the text is trimmed.
QString accessibleName(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

// The kinds of widget a user operates; labels and frames answer false. qobject_cast accepts
// subclasses too, so radio buttons and check boxes pass as QAbstractButton, and list widgets as
// QAbstractItemView.
bool isControl(QWidget* w) {
  return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w);
}

// The widgets Tab visits, from the first page button round to it again.
QList<QWidget*> tabCycle(SettingsWindow& window) {
  window.generalPageButton->setFocus();
  QList<QWidget*> seen{window.generalPageButton};
  for (int i = 0; i < 300; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (now == window.generalPageButton) return seen;
    seen << now;
  }
  return {};  // never came back: a trap
}

// True when items appear in cycle in this order (others may stand between).
bool inOrder(const QList<QWidget*>& cycle, const QList<QWidget*>& items) {
  // Starting at -1 makes the first search begin at index 0. With the cycle A, B, C, D and the
  // items B, D, B is found at 1 and D at 3: true. With D, B, D is found at 3, the search for B
  // begins at 4 and fails: false. No items at all gives true.
  qsizetype at = -1;
  for (QWidget* w : items) {
    const qsizetype found = cycle.indexOf(w, at + 1);
    if (found < 0) return false;
    at = found;
  }
  return true;
}

// Two cities, each line holding two leading fields and then pairs of frequency and station name.
// keysAct() counts on this content: row 1 of the first city is 104.3, and the second city begins
// with 103.4 France Info. The bytes are in Windows-1252, which matters for the ô of Rhône.
QByteArray stations() {
  return windows1252(QStringLiteral("Paris1;Paris;87.8;France Inter;104.3;RTL\r\nLyon1;Rhône;103.4;France Info\r\n"));
}

}  // namespace

class TestAccessibility : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void everyControlHasAName();
  void namesOfUnlabelledControls_data();
  void namesOfUnlabelledControls();
  void framesNamedByTheirCaption();
  void slidersAnnounceTheirLevel_data();
  void slidersAnnounceTheirLevel();
  void statusLineIsAStatusBar();
  void hintsDescribeTheirControls();
  void pageButtonsAreTabsOfOneList();
  void tabActionShowsItsPage_data();
  void tabActionShowsItsPage();
  void activeModeButtonsInANamedGroup();
  void treeHoldsTogether();
  void nothingCoveredIsReportedShowing_data();
  void nothingCoveredIsReportedShowing();
  void pathLabelledByItsCaption();
  void focusReportedOnce_data();
  void focusReportedOnce();
  void hintLineNamedAsSuch();
  void hintFollowsTheKeyboard_data();
  void hintFollowsTheKeyboard();
  void tabOrderOfEachPage_data();
  void tabOrderOfEachPage();
  void keysAct();
  void historyWindowToAScreenReader();

 private:
  // Replaced by init(), which builds the new window before the assignment destroys the previous
  // one. The last one goes with the test object.
  std::unique_ptr<StartedWindow> w_;
};

void TestAccessibility::init() {
  // The second settings file is the backup: treeHoldsTogether() starts a window without one and
  // finds the command that reads it disabled. The third argument is the list of stations that the
  // FM page offers.
  w_ = std::make_unique<StartedWindow>(cleanSettingsFile(21), cleanSettingsFile(22), stations());
  w_->window().show();
  // Visibility, rectangles and mouse events mean something once the window is on the screen, so
  // the tests wait for that here and not one by one.
  QVERIFY(QTest::qWaitForWindowExposed(&w_->window()));
  // Qt gives the keyboard focus to a widget of the active window. Without this line
  // QApplication::focusWidget() could be null, and tabCycle() would have nothing to send its keys
  // to.
  QApplication::setActiveWindow(&w_->window());
}

void TestAccessibility::everyControlHasAName() {
  int controls = 0;
  for (QWidget* w : w_->window().findChildren<QWidget*>()) {
    // Two sorts of widget are passed over besides non-controls: those in a top-level window of
    // their own, such as a combo box's popup, and the parts that Qt builds inside its widgets,
    // whose object names begin with "qt_".
    if (!isControl(w) || w->window() != &w_->window() || w->objectName().startsWith(QStringLiteral("qt_"))) continue;
    // parentWidget() cannot be null here, since findChildren() returns descendants of the window
    // and not the window itself.
    if (w->parentWidget()->objectName().startsWith(QStringLiteral("qt_scrollarea")))
      continue;  // a list's own scroll bars
    ++controls;
    QVERIFY2(!accessibleName(w).isEmpty(),
             qPrintable(w->objectName() + QStringLiteral(" (") + QLatin1String(w->metaObject()->className()) +
                        QStringLiteral(" in ") + w->parentWidget()->objectName() +
                        QStringLiteral(") has no accessible name")));
  }
  // Keeps the loop from passing on nothing: if the filters above dropped nearly every widget, no
  // name would be checked and the test would still succeed.
  QVERIFY(controls > 100);
}

// Object names beside the names to be heard. The number in an object name gives the letter,
// counted from A as 0: Text1_0 is A, Text1_19 is T and Option2_7 is H. The other rows take one or
// two examples of each kind of control.
void TestAccessibility::namesOfUnlabelledControls_data() {
  QTest::addColumn<QString>("object");
  QTest::addColumn<QString>("name");
  QTest::newRow("FM box A") << "Text1_0"
                            << "Fréquence A";
  QTest::newRow("FM box T") << "Text1_19"
                            << "Fréquence T";
  QTest::newRow("contrast") << "VScroll2"
                            << "Contraste";
  QTest::newRow("TruBass") << "VScroll3"
                           << "True bass";
  QTest::newRow("3D") << "VScroll4"
                      << "Son 3D";
  QTest::newRow("band 62") << "VScroll1_0"
                           << "Gain 62";
  QTest::newRow("band 16K") << "VScroll1_4"
                            << "Gain 16K";
  QTest::newRow("presets") << "Combo1"
                           << "Préréglage de l'égaliseur";
  QTest::newRow("cities") << "Combo2"
                          << "Ville";
  QTest::newRow("stations") << "List1"
                            << "Stations de la ville";
  QTest::newRow("player's preset H") << "Option2_7"
                                     << "Préréglage choisi sur l'ovaro : H";
  QTest::newRow("a command") << "enreg_ovaro"
                             << "Ecrire ovaro";
  QTest::newRow("an option") << "Option3_2"
                             << "Répéter tout";
}

void TestAccessibility::namesOfUnlabelledControls() {
  QFETCH(QString, object);
  QFETCH(QString, name);
  // The search is by object name, so renaming an object breaks its row at the check below and not
  // at a null pointer further on.
  QWidget* w = w_->window().findChild<QWidget*>(object);
  QVERIFY(w);
  // Here w->accessibleName() is the property stored on the widget, not the helper above, which
  // asks the interface. The two differ for a combo box, hence the branch.
  if (qobject_cast<QComboBox*>(w)) {
    // On Linux Qt announces a combo box's text as its name: the role goes
    // into its description, and its own name serves elsewhere.
    QCOMPARE(w->accessibleName(), name);
    // The start alone is compared, so the description may carry more text after the role.
    QVERIFY(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description).startsWith(name));
    return;
  }
  QCOMPARE(accessibleName(w), name);
}

void TestAccessibility::framesNamedByTheirCaption() {
  const QList<QGroupBox*> frames = w_->window().findChildren<QGroupBox*>();
  // A fixed count makes a frame added or lost show up here. Whoever adds a group box to a page has
  // to raise this number, and its title is then checked by the loop below.
  QCOMPARE(frames.size(), 16);
  for (QGroupBox* frame : frames) QCOMPARE(accessibleName(frame), frame->title());
  // An option is heard within its own frame, and that within its page.
  QAccessibleInterface* option =
      QAccessible::queryAccessibleInterface(w_->window().findChild<QWidget*>(QStringLiteral("Option5_0")));
  QCOMPARE(option->text(QAccessible::Name), QStringLiteral("X 1"));
  QCOMPARE(option->parent()->text(QAccessible::Name), QStringLiteral("Vitesse défilement des titres"));
  QCOMPARE(option->parent()->parent()->text(QAccessible::Name), QStringLiteral("Parametres"));
  QAccessibleInterface* trubass = QAccessible::queryAccessibleInterface(w_->window().srs.trubassSlider);
  QCOMPARE(trubass->parent()->text(QAccessible::Name), QStringLiteral("True bass"));
  QCOMPARE(trubass->parent()->parent()->text(QAccessible::Name), QStringLiteral("WOW-SRS"));
}

// The levels are in the units the user reads, with the ends of the range beside them: 0 to 10 for
// contrast, TruBass and 3D, -12 to 20 for the gains. The rows include both ends of the contrast
// range and the bottom of the gain range, where a reversed or shifted scale would show.
void TestAccessibility::slidersAnnounceTheirLevel_data() {
  QTest::addColumn<QString>("slider");
  QTest::addColumn<int>("level");  // as the window shows it beside the slider
  QTest::addColumn<int>("bottom");
  QTest::addColumn<int>("top");
  QTest::newRow("contrast 5") << "VScroll2" << 5 << 0 << 10;
  QTest::newRow("contrast 0") << "VScroll2" << 0 << 0 << 10;
  QTest::newRow("contrast 10") << "VScroll2" << 10 << 0 << 10;
  QTest::newRow("TruBass 8") << "VScroll3" << 8 << 0 << 10;
  QTest::newRow("3D 2") << "VScroll4" << 2 << 0 << 10;
  QTest::newRow("gain -4") << "VScroll1_0" << -4 << -12 << 20;
  QTest::newRow("gain 12") << "VScroll1_2" << 12 << -12 << 20;
  QTest::newRow("gain -12") << "VScroll1_4" << -12 << -12 << 20;
}

void TestAccessibility::slidersAnnounceTheirLevel() {
  QFETCH(QString, slider);
  QFETCH(int, level);
  QFETCH(int, bottom);
  QFETCH(int, top);
  // findChild() matches the type as well as the name, so a plain scroll bar under this name gives
  // null and stops at the next check.
  auto* bar = w_->window().findChild<LevelScrollBar*>(slider);
  QVERIFY(bar);
  bar->setLevel(level);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
  QCOMPARE(iface->role(), QAccessible::Slider);
  QAccessibleValueInterface* value = iface->valueInterface();
  QVERIFY(value);
  QCOMPARE(value->currentValue().toInt(), level);
  QCOMPARE(iface->text(QAccessible::Value), QString::number(level));  // as the value label shows it
  QCOMPARE(value->minimumValue().toInt(), bottom);
  QCOMPARE(value->maximumValue().toInt(), top);
  // A screen reader that sets the value sets the level, and the image follows.
  const int other = level == top ? top - 1 : level + 1;
  value->setCurrentValue(other);
  QCOMPARE(bar->level(), other);
  // For contrast the effect is followed further, to the label beside the slider and to the
  // settings image. contrast() is compared as an optional, so an image without a value fails too.
  if (slider == QStringLiteral("VScroll2")) {
    QCOMPARE(w_->window().general.contrastValue->text(), QString::number(other));
    QCOMPARE(w_->window().image().contrast(), std::optional<int>(other));
  }
}

void TestAccessibility::statusLineIsAStatusBar() {
  SettingsWindow& window = w_->window();
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(window.statusLine);
  QCOMPARE(status->role(), QAccessible::StatusBar);
  QCOMPARE(status->text(QAccessible::Name), text::kFileLoaded);
  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);
  QCOMPARE(status->text(QAccessible::Name), text::kBackupWritten);  // each new text is its name
}

void TestAccessibility::hintsDescribeTheirControls() {
  SettingsWindow& window = w_->window();
  const QList<std::pair<QWidget*, QString>> hints = {{window.generalPageButton, text::kGeneralPageHint},
                                                     {window.fmPageButton, text::kFmPageHint},
                                                     {window.parametersPageButton, text::kParametersPageHint},
                                                     {window.equalizerPageButton, text::kEqualizerPageHint},
                                                     {window.srsPageButton, text::kSrsPageHint},
                                                     {window.reloadButton, text::kReloadHint},
                                                     {window.writePlayerButton, text::kWritePlayerHint},
                                                     {window.readBackupButton, text::kReadBackupHint},
                                                     {window.writeBackupButton, text::kWriteBackupHint},
                                                     {window.quitButton, text::kQuitHint},
                                                     {window.contactLine, text::kContactHint},
                                                     {window.historyButton, text::kHistoryHint}};
  for (const auto& [control, hint] : hints)
    QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description), hint);
}

void TestAccessibility::pageButtonsAreTabsOfOneList() {
  SettingsWindow& window = w_->window();
  const QList<QPushButton*> buttons = {window.generalPageButton, window.fmPageButton, window.parametersPageButton,
                                       window.equalizerPageButton, window.srsPageButton};
  // The window is what a screen reader lists as the program's frame.
  QCOMPARE(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window.generalPageButton)->parent();
  QVERIFY(list);
  QCOMPARE(list->role(), QAccessible::PageTabList);
  QCOMPARE(list->text(QAccessible::Name), text::kPageTabsName);
  QCOMPARE(list->parent(), QAccessible::queryAccessibleInterface(window.generalPageButton->parentWidget()));
  QCOMPARE(list->childCount(), 5);
  for (int i = 0; i < 5; ++i) {
    QAccessibleInterface* tab = list->child(i);
    QCOMPARE(tab->object(), buttons[i]);
    QCOMPARE(tab->role(), QAccessible::PageTab);
    QCOMPARE(tab->text(QAccessible::Name), buttons[i]->text());
    QCOMPARE(tab->parent(), list);
    QCOMPARE(list->indexOfChild(tab), i);
    QVERIFY(tab->state().selectable);
    QCOMPARE(bool(tab->state().selected), i == 0);  // the window opens on the home page
    QVERIFY(!tab->state().checkable);               // a tab, not a check box
    QVERIFY(list->rect().contains(tab->rect()));
  }
  // The list stands once among the window's children, the buttons not at all.
  QAccessibleInterface* around = list->parent();
  int lists = 0;
  for (int i = 0; i < around->childCount(); ++i) {
    QVERIFY(!buttons.contains(around->child(i)->object()));
    lists += around->child(i) == list;
  }
  QCOMPARE(lists, 1);
  QCOMPARE(around->child(around->indexOfChild(list)), list);
}

// The home page has no row, because the window opens on it and pressing its tab first would change
// nothing. The test goes back to it at the end of each row instead.
void TestAccessibility::tabActionShowsItsPage_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("shown");  // the frame that the page shows
  QTest::newRow("Fréquences FM") << "Command6"
                                 << "Freq_FM";
  QTest::newRow("Paramètres") << "Command3"
                              << "parametre";
  QTest::newRow("Egaliseur") << "show_egal"
                             << "egaliseur";
  QTest::newRow("WOW-SRS-3D") << "Command9"
                              << "srs";
}

void TestAccessibility::tabActionShowsItsPage() {
  QFETCH(QString, button);
  QFETCH(QString, shown);
  SettingsWindow& window = w_->window();
  QList<QWidget*> frames;
  for (const char* name : {"Frame13", "Freq_FM", "parametre", "egaliseur", "srs"})
    frames << window.findChild<QWidget*>(QLatin1String(name));
  auto showing = [&frames] {
    QStringList names;
    for (QWidget* frame : frames)
      if (frame->isVisible()) names << frame->objectName();
    return names.join(QStringLiteral(", "));
  };
  // As a screen reader does it: the tab's first action, by its name.
  auto press = [](QPushButton* tab) {
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(tab)->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    actions->doAction(actions->actionNames().first());
  };
  auto* tab = window.findChild<QPushButton*>(button);
  press(tab);
  QCOMPARE(showing(), shown);
  QVERIFY(QAccessible::queryAccessibleInterface(tab)->state().selected);
  QVERIFY(!QAccessible::queryAccessibleInterface(window.generalPageButton)->state().selected);
  // Pressing the tab shown changes nothing; "Général" brings the home page back.
  press(tab);
  QCOMPARE(showing(), shown);
  press(window.generalPageButton);
  QCOMPARE(showing(), QStringLiteral("Frame13"));
  QVERIFY(window.general.contrastFrame->isVisible());
  // The keys that move between checked buttons move between pages too.
  window.generalPageButton->setFocus();
  QTest::keyClick(window.generalPageButton, Qt::Key_Right);
  QCOMPARE(showing(), QStringLiteral("Freq_FM"));
}

void TestAccessibility::activeModeButtonsInANamedGroup() {
  SettingsWindow& window = w_->window();
  OptionArray* modes = window.equalizer.activeModeGroup;
  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(modes->button(0))->parent();
  QVERIFY(group);
  QCOMPARE(group->role(), QAccessible::Grouping);
  QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Egaliseur actif"));
  QCOMPARE(group->parent()->text(QAccessible::Name), QStringLiteral("Egaliseur"));
  QCOMPARE(group->childCount(), modes->count());
  QVERIFY(group->state().invisible);  // on a page not shown
  QTest::mouseClick(window.equalizerPageButton, Qt::LeftButton);
  QVERIFY(!group->state().invisible);
  for (int i = 0; i < modes->count(); ++i) {
    QAccessibleInterface* option = group->child(i);
    QCOMPARE(option->object(), modes->button(i));
    QCOMPARE(option->role(), QAccessible::RadioButton);
    QCOMPARE(option->text(QAccessible::Name), modes->button(i)->text());
    QCOMPARE(bool(option->state().checked), i == modes->selected());
    QVERIFY(group->rect().contains(option->rect()));
    QCOMPARE(group->childAt(option->rect().center().x(), option->rect().center().y()), option);
  }
  // Its action chooses the mode, as a click does.
  const int other = modes->selected() == 3 ? 4 : 3;
  QAccessibleInterface* option = group->child(other);
  option->actionInterface()->doAction(option->actionInterface()->actionNames().first());
  QCOMPARE(modes->selected(), other);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  QVERIFY(option->state().checked);
}

namespace {

// Every object a screen reader can reach from the window: it knows its
// parent and its place there, its name is not a blank, and a disabled
// control does not say that it takes the focus. The faults found.
QStringList faultsOfTheTree(QWidget& window, int* reachedOut = nullptr) {
  QStringList faults;
  int reached = 0;
  std::function<void(QAccessibleInterface*, const QString&)> walk = [&](QAccessibleInterface* node,
                                                                        const QString& path) {
    ++reached;
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      if (!child) {
        faults << path + QStringLiteral(": child %1 missing").arg(i);
        continue;
      }
      const QString name = child->text(QAccessible::Name);
      const QString here = path + QStringLiteral(" / ") +
                           (child->object() ? child->object()->objectName() : QString()) + QStringLiteral(" \"") +
                           name + QStringLiteral("\"");
      if (child->parent() != node) faults << here + QStringLiteral(": another parent");
      if (node->indexOfChild(child) != i)
        faults << here + QStringLiteral(": index %1").arg(node->indexOfChild(child));
      if (!name.isEmpty() && name.trimmed().isEmpty()) faults << here + QStringLiteral(": named by blanks");
      if (child->state().disabled && child->state().focusable)
        faults << here + QStringLiteral(": disabled but focusable");
      walk(child, here);
    }
  };
  walk(QAccessible::queryAccessibleInterface(&window), window.objectName());
  if (reachedOut) *reachedOut = reached;
  return faults;
}

}  // namespace

void TestAccessibility::treeHoldsTogether() {
  int reached = 0;
  const QStringList faults = faultsOfTheTree(w_->window(), &reached);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
  QVERIFY(reached > 190);  // every page's controls
  // The ones that were announced focusable.
  QVERIFY(!QAccessible::queryAccessibleInterface(w_->window().fm.boxes[10])->state().focusable);
  QVERIFY(!QAccessible::queryAccessibleInterface(w_->window().fm.presetGroup->button(0))->state().focusable);

  // The commands that go off: "Ecrire ovaro" after a bad value (repeat mode
  // 9), "Lire sauvegarde" with no backup; a backup written turns it on again.
  QByteArray bad = cleanSettingsFile(23);
  bad[213] = 9;
  StartedWindow other(bad);
  QVERIFY(!other->writePlayerButton->isEnabled() && !other->readBackupButton->isEnabled());
  // "Ecrire ovaro" tells why.
  QCOMPARE(QAccessible::queryAccessibleInterface(other->writePlayerButton)->text(QAccessible::Description),
           text::writePlayerOffHint({text::refusedValues({QStringLiteral(
               "Paramètres, Modes répétition : 9 — indice de mode de répétition en dehors de la plage")})}));
  QVERIFY2(faultsOfTheTree(other.window()).isEmpty(),
           qPrintable(faultsOfTheTree(other.window()).join(QStringLiteral("\n"))));
  QTest::mouseClick(other->writeBackupButton, Qt::LeftButton);
  QVERIFY(other->readBackupButton->isEnabled());
  QVERIFY(QAccessible::queryAccessibleInterface(other->readBackupButton)->state().focusable);
}

namespace {

// The objects a screen reader is told are showing (not invisible) whose
// middle another widget covers on the window: reported there, read in a
// flat review, but not seen.
QStringList coveredButShowing(SettingsWindow& window) {
  QStringList covered;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      if (!child || child->state().invisible) continue;
      walk(child);
      auto* w = qobject_cast<QWidget*>(child->object());
      if (!w || w->window() != &window || child->rect().isEmpty()) continue;
      QWidget* on = window.childAt(window.mapFromGlobal(child->rect().center()));
      if (on && on != w && !w->isAncestorOf(on))
        covered << QStringLiteral("%1 \"%2\" under %3")
                       .arg(w->objectName(), child->text(QAccessible::Name), on->objectName());
    }
  };
  walk(QAccessible::queryAccessibleInterface(&window));
  return covered;
}

}  // namespace

void TestAccessibility::nothingCoveredIsReportedShowing_data() {
  QTest::addColumn<int>("page");
  QTest::newRow("Général") << int(Page::General);
  QTest::newRow("Fréquences FM") << int(Page::Fm);
  QTest::newRow("Paramètres") << int(Page::Parameters);
  QTest::newRow("Egaliseur") << int(Page::Equalizer);
  QTest::newRow("WOW-SRS-3D") << int(Page::Srs);
}

void TestAccessibility::nothingCoveredIsReportedShowing() {
  // The home page's labels lie under the other pages' frames: shown with
  // their page only, and so reported.
  SettingsWindow& window = w_->window();
  QFETCH(int, page);
  window.showPage(Page(page));
  const QStringList covered = coveredButShowing(window);
  QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1Char('\n'))));
  for (QWidget* label : QList<QWidget*>{window.contactLine, window.updatesLine, window.thanksLine,
                                        window.playerRootCaption, window.playerRootLabel})
    QCOMPARE(bool(QAccessible::queryAccessibleInterface(label)->state().invisible), page != int(Page::General));
}

void TestAccessibility::pathLabelledByItsCaption() {
  SettingsWindow& window = w_->window();
  QAccessibleInterface* path = QAccessible::queryAccessibleInterface(window.playerRootLabel);
  QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(window.playerRootCaption);
  const auto labels = path->relations(QAccessible::Label);
  QCOMPARE(labels.size(), 1);
  QCOMPARE(labels.first().first, caption);
  const auto labelled = caption->relations(QAccessible::Labelled);
  QCOMPARE(labelled.size(), 1);
  QCOMPARE(labelled.first().first, path);
  QCOMPARE(path->text(QAccessible::Description), window.playerRootLabel->path());  // the whole path, however cut
}

namespace {

// What a screen reader finds reporting the focus, walking the whole tree
// (closed pop-up lists included): the objects' names, a list's items under
// their list's.
QStringList reportingFocus(SettingsWindow& window) {
  QStringList found;
  std::function<void(QAccessibleInterface*, const QString&)> walk = [&](QAccessibleInterface* node,
                                                                        const QString& path) {
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      if (!child) continue;
      const bool named = child->object() && !child->object()->objectName().isEmpty();
      const QString here = named ? child->object()->objectName()
                                 : path + QStringLiteral(" / \"%1\"").arg(child->text(QAccessible::Name));
      if (child->state().focused) found << here;
      walk(child, named ? here : path);
    }
  };
  walk(QAccessible::queryAccessibleInterface(&window), QString());
  return found;
}

// Keys pressed, each to the widget that has the focus, the events served.
void press(const QList<Qt::Key>& keys) {
  for (Qt::Key key : keys) {
    QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::processEvents();
  }
}

}  // namespace

void TestAccessibility::focusReportedOnce_data() {
  QTest::addColumn<QString>("start");  // the control the keyboard starts in, its page shown
  QTest::addColumn<QList<Qt::Key>>("keys");
  QTest::addColumn<QStringList>("focus");  // what reports the focus afterwards
  const QList<Qt::Key> lyonFromThePopup{Qt::Key_F4, Qt::Key_Down, Qt::Key_Return};
  QTest::newRow("station list, after a city chosen in the pop-up")
      << "Combo2" << lyonFromThePopup + QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Down}
      << QStringList{QStringLiteral("List1"), QStringLiteral("List1 / \"103.4 France Info\"")};
  QTest::newRow("city box, after the pop-up")
      << "Combo2" << lyonFromThePopup << QStringList{QStringLiteral("Combo2")};
  QTest::newRow("city box, a letter typed")
      << "Combo2" << QList<Qt::Key>{Qt::Key_L} << QStringList{QStringLiteral("Combo2")};
  QTest::newRow("box J, after a station chosen")
      << "List1" << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab}
      << QStringList{QStringLiteral("Text1_9")};
  QTest::newRow("station list again: the station chosen before")
      << "List1" << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Backtab, Qt::Key_Tab}
      << QStringList{QStringLiteral("List1"), QStringLiteral("List1 / \"104.3 RTL\"")};
  // A box one can type into: the combo box and its text, one control.
  QTest::newRow("preset list, after its pop-up")
      << "Combo1" << QList<Qt::Key>{Qt::Key_F4, Qt::Key_Down, Qt::Key_Return}
      << QStringList{QStringLiteral("Combo1"), QStringLiteral("Combo1 / \"Préréglage de l'égaliseur\"")};
}

void TestAccessibility::focusReportedOnce() {
  // Only the control with the keyboard reports the focus, with the item
  // chosen in it when it is a list; not a list elsewhere, nor a closed pop-up.
  QFETCH(QString, start);
  QFETCH(QList<Qt::Key>, keys);
  QFETCH(QStringList, focus);
  SettingsWindow& window = w_->window();
  QWidget* control = window.findChild<QWidget*>(start);
  window.showPage(window.equalizer.page->isAncestorOf(control) ? Page::Equalizer : Page::Fm);
  control->setFocus(Qt::TabFocusReason);
  press(keys);
  QCOMPARE(reportingFocus(window), focus);
}

void TestAccessibility::hintLineNamedAsSuch() {
  SettingsWindow& window = w_->window();
  QAccessibleInterface* hint = QAccessible::queryAccessibleInterface(window.hintLine);
  QCOMPARE(hint->text(QAccessible::Name), text::kHintLineName);
  QCOMPARE(window.hintLine->text(), QStringLiteral(" "));  // what the window shows at first
  QTest::mouseMove(window.quitButton);
  QCOMPARE(window.hintLine->text(), text::kQuitHint);
  QCOMPARE(hint->text(QAccessible::Description), text::kQuitHint);
  QCOMPARE(hint->text(QAccessible::Name), text::kHintLineName);
  QTest::mouseMove(window.statusLine);
  QCOMPARE(hint->text(QAccessible::Description), QString());
}

void TestAccessibility::hintFollowsTheKeyboard_data() {
  QTest::addColumn<QString>("start");  // the control the keyboard is in, on the home page
  QTest::addColumn<QList<Qt::Key>>("keys");
  QTest::addColumn<QString>("hint");  // the hint line afterwards
  QTest::newRow("Tab to Fin") << "Command8" << QList<Qt::Key>{Qt::Key_Tab} << text::kQuitHint;
  QTest::newRow("Shift+Tab to lire ovaro") << "enreg_ovaro" << QList<Qt::Key>{Qt::Key_Backtab} << text::kReloadHint;
  QTest::newRow("an arrow to the next page") << "Command5" << QList<Qt::Key>{Qt::Key_Right} << text::kFmPageHint;
  // An option has no hint: its pointer leaves none either, once past the window's background.
  QTest::newRow("Tab on to an option") << "fin" << QList<Qt::Key>{Qt::Key_Tab} << QString();
}

void TestAccessibility::hintFollowsTheKeyboard() {
  QFETCH(QString, start);
  QFETCH(QList<Qt::Key>, keys);
  QFETCH(QString, hint);
  SettingsWindow& window = w_->window();
  QAccessibleInterface* line = QAccessible::queryAccessibleInterface(window.hintLine);
  window.findChild<QWidget*>(start)->setFocus(Qt::OtherFocusReason);
  press(keys);
  QCOMPARE(window.hintLine->text(), hint);
  QCOMPARE(line->text(QAccessible::Description), hint);
  // The pointer still has its say; a click leaves the hint to it, and the
  // focus that comes back with the window leaves the hint as it is.
  const QPoint over = window.reloadButton->mapTo(&window, window.reloadButton->rect().center());
  QTest::mouseMove(window.windowHandle(), over + QPoint(1, 1));
  QTest::mouseMove(window.windowHandle(), over);
  QCOMPARE(window.hintLine->text(), text::kReloadHint);
  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), window.writeBackupButton);
  QCOMPARE(window.hintLine->text(), text::kReloadHint);
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(&window);
  QCOMPARE(window.hintLine->text(), text::kReloadHint);
}

// Each order begins with "fin", so the controls of the page have to come after that button. A name
// such as Option3 stands for a whole option group, which the test turns into one button.
void TestAccessibility::tabOrderOfEachPage_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QStringList>("order");  // controls Tab reaches, in this order
  QTest::newRow("Général") << QStringLiteral("Command5")
                           << QStringList{QStringLiteral("fin"), QStringLiteral("Option11"),
                                          QStringLiteral("VScroll2")};
  QTest::newRow("Paramètres") << QStringLiteral("Command3")
                              << QStringList{QStringLiteral("fin"),     QStringLiteral("Option3"),
                                             QStringLiteral("Option4"), QStringLiteral("Option5"),
                                             QStringLiteral("Option6"), QStringLiteral("Option7"),
                                             QStringLiteral("Option8")};
  QTest::newRow("WOW-SRS-3D") << QStringLiteral("Command9")
                              << QStringList{QStringLiteral("fin"), QStringLiteral("VScroll3"),
                                             QStringLiteral("VScroll4"), QStringLiteral("Option9"),
                                             QStringLiteral("Option10")};
  QTest::newRow("Egaliseur") << QStringLiteral("show_egal")
                             << QStringList{QStringLiteral("fin"),        QStringLiteral("Combo1"),
                                            QStringLiteral("VScroll1_0"), QStringLiteral("VScroll1_1"),
                                            QStringLiteral("VScroll1_2"), QStringLiteral("VScroll1_3"),
                                            QStringLiteral("VScroll1_4"), QStringLiteral("def_egal"),
                                            QStringLiteral("raz_egali"),  QStringLiteral("Option1")};
  QStringList fm{QStringLiteral("fin")};
  // The first ten boxes, Text1_0 to Text1_9, come before the button and the two lists. The boxes
  // after them are not expected here: treeHoldsTogether() finds fm.boxes[10] not focusable.
  for (int k = 0; k < 10; ++k) fm << QStringLiteral("Text1_%1").arg(k);
  fm << QStringLiteral("enreg_f_fm") << QStringLiteral("Combo2") << QStringLiteral("List1");
  QTest::newRow("Fréquences FM") << "Command6" << fm;
}

void TestAccessibility::tabOrderOfEachPage() {
  QFETCH(QString, page);
  QFETCH(QStringList, order);
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.findChild<QPushButton*>(page), Qt::LeftButton);
  const QList<QWidget*> cycle = tabCycle(window);
  QVERIFY2(!cycle.isEmpty(), "Tab never comes back to the first page button");
  QList<QWidget*> expected;
  for (const QString& name : order) {
    // An option group is reached at its selected button.
    if (auto* group = window.findChild<OptionArray*>(name))
      expected << group->button(group->selected());
    else
      expected << window.findChild<QWidget*>(name);
  }
  QStringList names;
  for (QWidget* w : cycle) names << w->objectName();
  QVERIFY2(inOrder(cycle, expected), qPrintable(QStringLiteral("Tab order on ") + page + QStringLiteral(": ") +
                                                names.join(QStringLiteral(", "))));
  for (QWidget* w : cycle) QVERIFY2(w->isVisible() && w->isEnabled(), qPrintable(w->objectName()));
}

void TestAccessibility::keysAct() {
  SettingsWindow& window = w_->window();
  // Space and Enter press a command button.
  window.parametersPageButton->setFocus();
  QTest::keyClick(window.parametersPageButton, Qt::Key_Space);
  QVERIFY(window.parameters.page->isVisible());
  window.writeBackupButton->setFocus();
  QTest::keyClick(window.writeBackupButton, Qt::Key_Return);
  QCOMPARE(window.statusLine->text(), text::kBackupWritten);
  // Arrows move through an option group, and that is a choice.
  OptionArray* repeat = window.parameters.repeatModeGroup;
  repeat->select(0);
  repeat->button(0)->setFocus();
  QTest::keyClick(repeat->button(0), Qt::Key_Down);
  QCOMPARE(repeat->selected(), 1);
  QCOMPARE(int(window.image()[213]), 1);
  // A slider moves with the arrows.
  QTest::keyClick(window.equalizerPageButton, Qt::Key_Space);
  window.equalizer.bandSliders[0]->setFocus();
  const int gain = window.equalizer.bandSliders[0]->level();
  QTest::keyClick(window.equalizer.bandSliders[0], gain < kMaxGain ? Qt::Key_Up : Qt::Key_Down);
  QCOMPARE(window.image().gain(0, 0), gain < kMaxGain ? gain + 1 : gain - 1);
  // Enter in an FM box makes it the target and goes on to the city list;
  // Enter on a station copies it there.
  QTest::keyClick(window.fmPageButton, Qt::Key_Space);
  window.fm.boxes[3]->setFocus();
  QTest::keyClick(window.fm.boxes[3], Qt::Key_Return);
  QCOMPARE(window.nextFmBox(), qint16(3));
  QCOMPARE(QApplication::focusWidget(), window.fm.cityList);
  window.fm.stationList->setFocus();
  window.fm.stationList->setCurrentRow(1);
  QTest::keyClick(window.fm.stationList, Qt::Key_Return);
  QCOMPARE(window.fm.boxes[3]->text(), QStringLiteral("104.3"));
  QCOMPARE(window.nextFmBox(), qint16(4));
  // A city is chosen with the arrows.
  window.fm.cityList->setFocus();
  QTest::keyClick(window.fm.cityList, Qt::Key_Down);
  QCOMPARE(window.fm.stationList->item(0)->text(), QStringLiteral("103.4 France Info"));
}

void TestAccessibility::historyWindowToAScreenReader() {
  // The history window: a dialog named by its title; its entries a list
  // whose columns are named, each cell telling its text; the settings that
  // differ a table with named columns; each labelled by the text above it;
  // its commands named and described; the whole tree sound; Tab round its
  // controls without leaving it.
  SettingsWindow& window = w_->window();
  VolumeIdentity volume;
  volume.serial = 0x1234ABCD;
  QVERIFY(WindowAccess::history(window).keepBeforeWrite(cleanSettingsFile(24), volume));
  QTest::mouseClick(window.historyButton, Qt::LeftButton);
  HistoryWindow* shown = nullptr;
  for (HistoryWindow* candidate : window.findChildren<HistoryWindow*>())
    if (candidate->isVisible()) shown = candidate;
  QVERIFY(shown && QTest::qWaitForWindowExposed(shown));
  QApplication::setActiveWindow(shown);

  QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(shown);
  QCOMPARE(dialog->role(), QAccessible::Dialog);
  QCOMPARE(dialog->text(QAccessible::Name), text::kHistoryTitle);

  const auto checkColumns = [](QWidget* view, const QString& name, const QStringList& columns, int rows) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QAccessibleTableInterface* table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), int(columns.size()));
    QCOMPARE(table->rowCount(), rows);
    for (int c = 0; c < columns.size(); ++c) QCOMPARE(table->columnDescription(c), columns[c]);
  };
  QTreeWidget* list = shown->entryList;
  checkColumns(list, text::kHistoryEntriesName, text::historyEntryColumns(), list->topLevelItemCount());
  QAccessibleTableInterface* entries = QAccessible::queryAccessibleInterface(list)->tableInterface();
  QCOMPARE(entries->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("n° 1234-ABCD"));
  QCOMPARE(entries->cellAt(0, 0)->text(QAccessible::Name), list->topLevelItem(0)->text(0));
  QVERIFY(entries->cellAt(0, 0)->state().selected);  // the newest, chosen
  QTableWidget* table = shown->differenceTable;
  QVERIFY(table->rowCount() > 0);
  checkColumns(table, text::kHistoryDifferencesName, text::historyDifferenceColumns(), table->rowCount());
  QCOMPARE(QAccessible::queryAccessibleInterface(table)->tableInterface()->cellAt(0, 1)->text(QAccessible::Name),
           table->item(0, 1)->text());
  // The text above each is its label.
  for (const auto& [view, label] : {std::pair<QWidget*, QLabel*>{list, shown->introText},
                                    std::pair<QWidget*, QLabel*>{table, shown->differencesCaption}}) {
    // (The relation says what the other object is to this one: labelled by it.)
    const auto relations = QAccessible::queryAccessibleInterface(label)->relations(QAccessible::Labelled);
    QVERIFY2(!relations.isEmpty() && relations.first().first->object() == view, qPrintable(view->objectName()));
  }
  QAccessibleInterface* load = QAccessible::queryAccessibleInterface(shown->loadButton);
  QCOMPARE(load->text(QAccessible::Name), text::kHistoryLoad);
  QCOMPARE(load->text(QAccessible::Description), text::kHistoryLoadDescription);
  QCOMPARE(QAccessible::queryAccessibleInterface(shown->closeButton)->text(QAccessible::Name), text::kHistoryClose);
  const QStringList faults = faultsOfTheTree(*shown);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));

  // Tab goes round the list, the table and the two buttons, never out of it.
  list->setFocus();
  QList<QWidget*> cycle{list};
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() == list) break;
    cycle << QApplication::focusWidget();
  }
  QCOMPARE(QApplication::focusWidget(), list);
  QCOMPARE(QSet<QWidget*>(cycle.begin(), cycle.end()),
           (QSet<QWidget*>{list, table, shown->loadButton, shown->closeButton}));
  shown->reject();
}

// Supplies main() with a QApplication, which widgets need. The include after it brings in the moc
// code for the class, since a class with Q_OBJECT declared in a .cpp file needs it there.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

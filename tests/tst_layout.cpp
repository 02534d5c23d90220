// Where the window and its controls stand: every control whole, inside its
// frame and the window, and the window placed where the user can reach it,
// scrolled where the screen is too small for it. CTest runs this program at
// scale 1, again with QT_SCALE_FACTOR=2, and at scale 2 on a 1366×768
// screen (the offscreen platform's screen set by tests/screens/1366x768.json).
#include "editor/history_window.h"
#include "editor/layout.h"
#include "messages.h"
#include "startup/startup.h"
#include "support/settings_files.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMap>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The controls the window is built of: every named widget on the window or
// in one of its frames (not the parts Qt builds inside a control).
QList<QWidget*> controls(SettingsWindow& window) {
  QList<QWidget*> out;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_"))) continue;
    QWidget* parent = w->parentWidget();
    if (parent == window.clientArea || qobject_cast<QGroupBox*>(parent)) out << w;
  }
  return out;
}

QString describe(const QRect& r) {
  return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where a control's text is drawn, as its style lays the control out.
QRect textRoom(QWidget* w) {
  QStyleOptionButton option;
  option.initFrom(w);
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    option.text = button->text();
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
    // A wrapping button keeps two more pixels clear on each side.
    return qobject_cast<WrappingButton*>(w) ? contents.adjusted(2, 2, -2, -2) : contents;
  }
  if (auto* option_ = qobject_cast<QRadioButton*>(w)) {
    option.text = option_->text();
    return w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w);
  }
  auto* label = qobject_cast<QLabel*>(w);
  const int margin = label->margin();
  return label->contentsRect().adjusted(margin, margin, -margin, -margin);
}

// The text of a button, an option or a label, when it does not fit where its
// control draws it: how much room it needs there, and how much it has.
std::optional<QString> cutText(QWidget* w, const QString& text) {
  const QRect room = textRoom(w);
  const QFontMetrics metrics = w->fontMetrics();
  int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
  if (auto* label = qobject_cast<QLabel*>(w))
    flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
  if (qobject_cast<WrappingButton*>(w)) flags |= Qt::TextWordWrap;
  if (qobject_cast<QRadioButton*>(w)) flags = Qt::AlignLeft | Qt::AlignVCenter;
  const QRect needed = metrics.boundingRect(room, flags, text);
  if (room.contains(needed)) return std::nullopt;
  return QStringLiteral("%1 \"%2\": needs %3×%4, has %5×%6")
      .arg(w->objectName(), text)
      .arg(needed.width())
      .arg(needed.height())
      .arg(room.width())
      .arg(room.height());
}

}  // namespace

class TestLayout : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void windowHoldsTheWholeLayout();
  void everyControlInsideItsFrame();
  void everyCaptionWhole();
  void everyTextWhole_data();
  void everyTextWhole();
  void fitTextTakesTheLeast_data();
  void fitTextTakesTheLeast();
  void centring_data();
  void centring();
  void everyControlReachable_data();
  void everyControlReachable();
  void commandRowsStayInSight_data();
  void commandRowsStayInSight();
  void historyWindowWholeOnTheScreen();

 private:
  std::unique_ptr<StartedWindow> w_;
};

void TestLayout::initTestCase() {
  qInfo("device pixel ratio %g", qApp->primaryScreen()->devicePixelRatio());
  w_ = std::make_unique<StartedWindow>(cleanSettingsFile(3));
  w_->window().show();
  QVERIFY(QTest::qWaitForWindowExposed(&w_->window()));
}

void TestLayout::windowHoldsTheWholeLayout() {
  SettingsWindow& window = w_->window();
  // The rows of buttons, the status line and the pages all span 6855 twips.
  QCOMPARE(window.width(), twipsToPixels(6855));
  for (QWidget* w : {static_cast<QWidget*>(window.srsPageButton), static_cast<QWidget*>(window.quitButton),
                     static_cast<QWidget*>(window.statusLine), static_cast<QWidget*>(window.parameters.page),
                     static_cast<QWidget*>(window.hintLine)})
    QVERIFY2(w->geometry().right() < window.width(),
             qPrintable(w->objectName() + QStringLiteral(" ") + describe(w->geometry())));
}

void TestLayout::everyControlInsideItsFrame() {
  SettingsWindow& window = w_->window();
  const QList<QWidget*> all = controls(window);
  QVERIFY(all.size() > 150);  // the walk reaches every page
  QStringList outside;
  for (QWidget* w : all) {
    QWidget* parent = w->parentWidget();
    // A frame's contents rect lies inside its border and under its caption.
    const QRect room = parent == window.clientArea ? window.clientArea->rect() : parent->contentsRect();
    if (!room.contains(w->geometry()))
      outside << w->objectName() + QStringLiteral(" ") + describe(w->geometry()) + QStringLiteral(" in ") +
                     parent->objectName() + QStringLiteral(" ") + describe(room);
    const QRect inWindow(w->mapTo(window.clientArea, QPoint(0, 0)), w->size());
    if (!window.clientArea->rect().contains(inWindow))
      outside << w->objectName() + QStringLiteral(" leaves the window ") + describe(inWindow);
  }
  QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("\n"))));
}

void TestLayout::everyCaptionWhole() {
  // A frame's caption fits in its frame ("Vitesse défilement des titres" was cut).
  QStringList cut;
  for (QGroupBox* frame : w_->window().findChildren<QGroupBox*>()) {
    const int needed = frame->fontMetrics().horizontalAdvance(frame->title());
    if (needed > frame->contentsRect().width())
      cut << QStringLiteral("%1 \"%2\": %3 px in %4")
                 .arg(frame->objectName(), frame->title())
                 .arg(needed)
                 .arg(frame->contentsRect().width());
  }
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

void TestLayout::everyTextWhole_data() {
  // The window's font is the desktop's at 8 points: Debian's desktop fonts,
  // and DejaVu Serif standing in for the wider ones (Windows' Segoe UI, and
  // the serif that Wine falls back on without Windows fonts).
  QTest::addColumn<QString>("family");
  QTest::newRow("the desktop's") << QString();
  for (const char* family : {"DejaVu Sans", "Liberation Sans", "DejaVu Serif"})
    QTest::newRow(family) << QString::fromLatin1(family);
}

void TestLayout::everyTextWhole() {
  // Every caption, label and option text whole within its control (a text
  // that runs past its control is cut, one that wraps past its height runs
  // into the next line), and so are the texts the status and hint lines show.
  QFETCH(QString, family);
  const QFont desktop = QApplication::font();
  if (!family.isEmpty()) {
    if (!QFontDatabase::families().contains(family))
      QSKIP(qPrintable(family + QStringLiteral(" is not installed (fonts-dejavu, fonts-liberation2)")));
    QApplication::setFont(QFont(family));
  }
  StartedWindow w(cleanSettingsFile(6));
  StartedWindow noise(patternBytes(kFileSize, 7));  // many values refused: "Ecrire ovaro" says why it is off
  QApplication::setFont(desktop);
  SettingsWindow& window = w.window();
  qInfo("font %s %gpt", qPrintable(QFontInfo(window.font()).family()), window.font().pointSizeF());
  QStringList cut;
  int texts = 0;
  for (QWidget* control : controls(window)) {
    if (qobject_cast<PathLabel*>(control)) continue;  // the player's root is elided in the middle
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (text.trimmed().isEmpty()) continue;
    ++texts;
    if (const std::optional<QString> why = cutText(control, text)) cut << *why;
  }
  QVERIFY(texts > 100);
  // What the window did to make them fit, for the log.
  QStringList fitted;
  for (QWidget* control : controls(window))
    if (control->font().pointSizeF() < window.font().pointSizeF())
      fitted << QStringLiteral("%1 at %2pt").arg(control->objectName()).arg(control->font().pointSizeF());
  for (QWidget* line : {static_cast<QWidget*>(window.contactLine), static_cast<QWidget*>(window.updatesLine),
                        static_cast<QWidget*>(window.fm.instructions)})
    fitted << QStringLiteral("%1 %2×%3").arg(line->objectName()).arg(line->width()).arg(line->height());
  qInfo("%s", qPrintable(fitted.join(QStringLiteral(", "))));
  const QStringList statusTexts{text::kUnsavedWarning, text::kWrittenToPlayer, text::kBackupWritten,
                                text::kFileLoaded, text::kWrittenToPlayer + text::kMergedIntoPlayer};
  for (const QString& t : statusTexts)
    if (const std::optional<QString> why = cutText(window.statusLine, t)) cut << *why;
  for (const QString& t :
       {text::kGeneralPageHint, text::kFmPageHint, text::kParametersPageHint, text::kEqualizerPageHint,
        text::kSrsPageHint, text::kReloadHint, text::kWritePlayerHint, text::kReadBackupHint, text::kWriteBackupHint,
        text::kQuitHint, text::kContactHint, text::kUndoHint, text::kPlayerChoiceHint, text::kHistoryHint})
    if (const std::optional<QString> why = cutText(window.hintLine, t)) cut << *why;
  // Why "Ecrire ovaro" is off, whole for one value or a file not taken; a
  // hint longer than that shows what it has room for.
  const QString repeat =
      QStringLiteral("Paramètres, Modes répétition : 9 — indice de mode de répétition en dehors de la plage");
  for (const QString& t : {text::writePlayerOffHint({text::refusedValues({repeat})}),
                           text::writePlayerOffHint({text::untilTheEnd(text::kPlayerNotRecognised),
                                                     text::untilTheEnd(text::kReadFailed)})})
    if (const std::optional<QString> why = cutText(window.hintLine, t)) cut << *why;
  noise->show();
  QVERIFY(QTest::qWaitForWindowExposed(&noise.window()));
  const QPoint over = noise->writePlayerButton->mapTo(&noise.window(), noise->writePlayerButton->rect().center());
  QTest::mouseMove(noise->windowHandle(), over + QPoint(1, 1));
  QTest::mouseMove(noise->windowHandle(), over);
  QVERIFY2(noise->hintLine->text().endsWith(text::kHintCut), qPrintable(noise->hintLine->text()));
  if (const std::optional<QString> why = cutText(noise->hintLine, noise->hintLine->text())) cut << *why;
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestLayout::fitTextTakesTheLeast_data() {
  // A label on a widget in the window's font, with the room it may grow
  // into (relative to the label's top left corner); a button has none.
  QTest::addColumn<bool>("button");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QSize>("room");
  const QString address = QStringLiteral("questions et bugs :ovaro-parametrage@example.org");
  const QString words = QStringLiteral("Sélectionnez une des 15 fréquences FM puis votre ville, puis une station");
  QTest::newRow("fits as it is") << false << QStringLiteral("Fin") << QSize(100, 25) << QSize(300, 100);
  QTest::newRow("wider") << false << address << QSize(40, 25) << QSize(600, 100);
  QTest::newRow("wider, then taller") << false << words << QSize(40, 25) << QSize(150, 200);
  QTest::newRow("taller only") << false << words << QSize(150, 25) << QSize(150, 200);
  QTest::newRow("no room: a smaller font") << false << address << QSize(200, 25) << QSize(200, 25);
  QTest::newRow("a word wider than the room: all of it, and a smaller font")
      << false << address << QSize(60, 25) << QSize(120, 60);
  QTest::newRow("a button: a smaller font") << true << QStringLiteral("Lire sauvegarde") << QSize(80, 25) << QSize();
}

void TestLayout::fitTextTakesTheLeast() {
  // fitText makes the text whole at the least cost: a label grows to the
  // right first, then down, each by the least its text needs within the
  // room (a pixel less and it is cut), and only when the whole room is not
  // enough the font shrinks, to the largest half point at which it fits.
  QFETCH(bool, button);
  QFETCH(QString, text);
  QFETCH(QSize, size);
  QFETCH(QSize, room);
  QWidget parent;
  QFont font = parent.font();
  font.setPointSize(8);
  parent.setFont(font);
  QWidget* control = button ? static_cast<QWidget*>(makeButton(&parent, "fitted", text, QRect(QPoint(10, 10), size)))
                            : makeLabel(&parent, "fitted", text, QRect(QPoint(10, 10), size));
  const QRect before = control->geometry();
  fitText(control, room.isValid() ? QRect(before.topLeft(), room) : QRect());
  const QRect after = control->geometry();
  const qreal points = control->font().pointSizeF();
  QVERIFY2(!cutText(control, text) || points == 6, qPrintable(cutText(control, text).value_or(QString())));
  QCOMPARE(after.topLeft(), before.topLeft());
  if (room.isValid()) QVERIFY(QRect(before.topLeft(), room).contains(after));
  QVERIFY(after.width() >= before.width() && after.height() >= before.height());
  // Down only once the right side reached the room's edge.
  if (after.height() > before.height()) QCOMPARE(after.width(), room.width());
  auto cutAt = [&](const QRect& geometry, qreal pointSize) {
    control->setGeometry(geometry);
    QFont f = control->font();
    f.setPointSizeF(pointSize);
    control->setFont(f);
    const bool cut = cutText(control, text).has_value();
    control->setGeometry(after);
    f.setPointSizeF(points);
    control->setFont(f);
    return cut;
  };
  if (points == 8) {
    if (after.width() > before.width() && after.height() == before.height())
      QVERIFY2(cutAt(after.adjusted(0, 0, -1, 0), points), "a pixel narrower would do");
    if (after.height() > before.height())
      QVERIFY2(cutAt(after.adjusted(0, 0, 0, -1), points), "a pixel lower would do");
  } else {
    // All the room first, in the window's font.
    QCOMPARE(after.size(), room.isValid() ? room : before.size());
    QVERIFY2(cutAt(after, 8), "the window's font would do");
    QVERIFY2(points == 6 || cutAt(after, points + 0.5), "half a point larger would do");
  }
  qInfo("%dx%d -> %dx%d at %gpt", before.width(), before.height(), after.width(), after.height(), points);
}

void TestLayout::centring_data() {
  QTest::addColumn<QRect>("area");  // the screen's free area, in logical pixels
  QTest::newRow("1920×1080, panel at the top") << QRect(0, 27, 1920, 1053);
  QTest::newRow("panel on the left, odd sizes") << QRect(64, 0, 1025, 769);
  QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024);
  // 1366×768 at scale 2 is 683×384 logical pixels, a 14-pixel panel on top.
  QTest::newRow("1366×768 at scale 2") << QRect(0, 14, 683, 370);
  QTest::newRow("smaller than the window both ways") << QRect(10, 20, 300, 200);
}

void TestLayout::centring() {
  QFETCH(QRect, area);
  StartedWindow w(cleanSettingsFile(4));
  w.platform().setScreenArea(area);
  SettingsWindow window(w.platform());
  const QSize size = window.size();
  QVERIFY(runStartup(window));
  // A window that fits is moved, not resized; one too large for the area is
  // made to fit it (and scrolls: everyControlReachable).
  const QSize outer = size + (window.frameGeometry().size() - window.size());
  if (outer.width() <= area.width() && outer.height() <= area.height()) QCOMPARE(window.size(), size);
  const QSize now = window.frameGeometry().size();
  QVERIFY2(area.contains(QRect(window.pos(), now)), qPrintable(describe(QRect(window.pos(), now))));
  // Centred in the free area, halves rounded toward zero.
  QCOMPARE(window.x(), area.x() + (area.width() - now.width()) / 2);
  QCOMPARE(window.y(), area.y() + (area.height() - now.height()) / 2);
}

void TestLayout::everyControlReachable_data() {
  QTest::addColumn<QRect>("area");  // the screen's free area, in logical pixels
  QTest::newRow("this screen") << qApp->primaryScreen()->availableGeometry();
  QTest::newRow("1920×1080, panel at the top") << QRect(0, 27, 1920, 1053);
  QTest::newRow("1366×768 at scale 2") << QRect(0, 14, 683, 370);
  QTest::newRow("smaller than the window both ways") << QRect(10, 20, 300, 200);
}

void TestLayout::everyControlReachable() {
  // The whole window lies on the screen; where the client area does not fit
  // in it, the scroll bars reach all of it, and a control that takes the
  // keyboard is scrolled into sight. Where it fits, nothing scrolls and the
  // window has the size of its layout.
  QFETCH(QRect, area);
  StartedWindow w(cleanSettingsFile(4));
  w.platform().setScreenArea(area);
  SettingsWindow window(w.platform());
  QVERIFY(runStartup(window));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QApplication::setActiveWindow(&window);
  QVERIFY2(area.contains(window.frameGeometry()),
           qPrintable(describe(window.frameGeometry()) + QStringLiteral(" on ") + describe(area)));

  const QSize client(twipsToPixels(6855), twipsToPixels(7455));
  QCOMPARE(window.clientArea->size(), client);
  const QSize outer = client + (window.frameGeometry().size() - window.size());
  if (outer.width() <= area.width() && outer.height() <= area.height()) QCOMPARE(window.size(), client);
  const QSize view = window.clientScroll->viewport()->size();
  QScrollBar* across = window.clientScroll->horizontalScrollBar();
  QScrollBar* down = window.clientScroll->verticalScrollBar();
  QCOMPARE(across->maximum(), qMax(0, client.width() - view.width()));
  QCOMPARE(down->maximum(), qMax(0, client.height() - view.height()));
  QCOMPARE(across->isVisible(), across->maximum() > 0);
  QCOMPARE(down->isVisible(), down->maximum() > 0);
  qInfo("window %dx%d, client area seen %dx%d of %dx%d", window.width(), window.height(), view.width(), view.height(),
        client.width(), client.height());

  const int commands = twipsToPixels(1095);
  QStringList hidden;
  for (const auto& [button, page] : {std::pair{window.generalPageButton, Page::General},
                                     {window.fmPageButton, Page::Fm},
                                     {window.parametersPageButton, Page::Parameters},
                                     {window.equalizerPageButton, Page::Equalizer},
                                     {window.srsPageButton, Page::Srs}}) {
    window.showPage(page);
    for (QWidget* control : controls(window)) {
      if (!control->isVisibleTo(&window) || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus) continue;
      if (QWidget* before = QApplication::focusWidget()) before->clearFocus();
      control->setFocus(Qt::TabFocusReason);
      // Below the command rows, which cover the top of the view, unless it is one of them.
      const QRect room = window.commandBand().contains(control)
                             ? window.clientScroll->viewport()->rect()
                             : window.clientScroll->viewport()->rect().adjusted(0, commands, 0, 0);
      const QRect seen =
          QRect(control->mapTo(window.clientScroll->viewport(), QPoint(0, 0)), control->size()).intersected(room);
      if (seen.width() < qMin(control->width(), room.width()) ||
          seen.height() < qMin(control->height(), room.height()))
        hidden << pageCaption(page) + QStringLiteral(": ") + control->objectName() + QStringLiteral(" seen ") +
                      describe(seen);
    }
  }
  QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char('\n'))));
}

void TestLayout::commandRowsStayInSight_data() {
  QTest::addColumn<QRect>("area");  // the screen's free area, in logical pixels
  QTest::newRow("1920×1080, panel at the top") << QRect(0, 27, 1920, 1053);
  QTest::newRow("1366×768 at scale 2") << QRect(0, 14, 683, 370);
  QTest::newRow("smaller than the window both ways") << QRect(10, 20, 300, 200);
}

void TestLayout::commandRowsStayInSight() {
  // However far down the client area is scrolled (to the FM rows, say), the
  // two rows of command buttons and the status line stay at the top of the
  // view, uncovered, and the rest scrolls under them; scrolled back, all is
  // where the layout puts it, as in a window that fits.
  QFETCH(QRect, area);
  StartedWindow w(cleanSettingsFile(4));
  w.platform().setScreenArea(area);
  SettingsWindow window(w.platform());
  QVERIFY(runStartup(window));
  window.showPage(Page::Fm);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const int commands = twipsToPixels(1095);
  QScrollBar* down = window.clientScroll->verticalScrollBar();
  QWidget* view = window.clientScroll->viewport();
  QMap<QWidget*, QRect> laidOut;
  for (QWidget* control : window.commandBand()) laidOut[control] = control->geometry();
  QCOMPARE(laidOut.value(window.statusLine), twipsRect(0, 720, 6855, 375));
  QCOMPARE(laidOut.value(window.quitButton), twipsRect(5400, 360, 1455, 375));
  if (down->isVisible()) QVERIFY(down->mapTo(&window, QPoint(0, 0)).y() >= commands);  // beside the rest only
  qInfo("scrolls down by up to %d of %d", down->maximum(), window.clientArea->height());

  QStringList faults;
  for (int scrolled : {down->maximum() / 2, down->maximum(), 0}) {
    down->setValue(scrolled);
    QCoreApplication::processEvents();
    const QString at = QStringLiteral("scrolled %1: ").arg(scrolled);
    for (QWidget* control : window.commandBand()) {
      // Its middle at the top of the view (across, it scrolls with the rest),
      // and it is what shows there.
      const QPoint middle = control->mapTo(view, control->rect().center());
      QWidget* shown = window.childAt(view->mapTo(&window, middle));
      if (middle.y() < 0 || middle.y() >= commands)
        faults << at + control->objectName() + QStringLiteral(" out of the top of the view");
      else if (view->rect().contains(middle) && shown != control && !control->isAncestorOf(shown))
        faults << at + control->objectName() + QStringLiteral(" under ") + (shown ? shown->objectName() : QString());
    }
    // The rest scrolls under them: what shows just below them is the page.
    const QPoint below(view->width() / 2, commands + 2);
    QWidget* under = window.childAt(view->mapTo(&window, below));
    if (scrolled > 0 && under && window.commandBand().contains(under))
      faults << at + QStringLiteral("a command below the command rows: ") + under->objectName();
  }
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  // Back at the top, nothing moved and nothing cut.
  for (QWidget* control : window.commandBand()) QCOMPARE(control->geometry(), laidOut.value(control));
  for (QWidget* control : controls(window)) QVERIFY2(control->mask().isEmpty(), qPrintable(control->objectName()));
  // Scrolled to the last FM row, the box is in sight below the command rows.
  window.fm.boxes[9]->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  QLineEdit* j = window.fm.boxes[9];
  QCOMPARE(window.childAt(j->mapTo(&window, j->rect().center())), j);
  QVERIFY(j->mapTo(view, QPoint(0, 0)).y() >= commands);
  QCOMPARE(window.childAt(window.writePlayerButton->mapTo(&window, window.writePlayerButton->rect().center())),
           window.writePlayerButton);
}

void TestLayout::historyWindowWholeOnTheScreen() {
  // The history window on this screen (at scale 2 too, and on 1366×768 at
  // scale 2): on the screen whole, every text whole, its dates and serials
  // whole in their columns, and each control that takes the keyboard in
  // sight, scrolled to where the screen is too small for all of it.
  StartedWindow w(cleanSettingsFile(7));
  QByteArray other = cleanSettingsFile(8);
  VolumeIdentity volume;
  volume.serial = 0x8888'8888u;  // the widest digits
  QVERIFY(WindowAccess::history(w.window()).keepBeforeWrite(other, volume));
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  QTest::mouseClick(w->historyButton, Qt::LeftButton);
  HistoryWindow* shown = nullptr;
  for (HistoryWindow* candidate : w->findChildren<HistoryWindow*>())
    if (candidate->isVisible()) shown = candidate;
  QVERIFY(shown && QTest::qWaitForWindowExposed(shown));
  const QRect screen = shown->screen()->availableGeometry();
  QVERIFY2(screen.contains(shown->frameGeometry()),
           qPrintable(describe(shown->frameGeometry()) + QStringLiteral(" on ") + describe(screen)));
  qInfo("history window %dx%d on %dx%d", shown->width(), shown->height(), screen.width(), screen.height());

  QStringList cut;
  for (QWidget* control : {static_cast<QWidget*>(shown->introText), static_cast<QWidget*>(shown->differencesCaption),
                           static_cast<QWidget*>(shown->placesText), static_cast<QWidget*>(shown->loadButton),
                           static_cast<QWidget*>(shown->closeButton)}) {
    const QString text = qobject_cast<QLabel*>(control) ? qobject_cast<QLabel*>(control)->text()
                                                        : qobject_cast<QPushButton*>(control)->text();
    if (const std::optional<QString> why = cutText(control, text)) cut << *why;
  }
  for (const QString& t : {text::kHistorySameAsWindow, text::kHistoryEmpty, text::historyUnshownBytes(12)}) {
    shown->summaryLine->setText(t);
    if (const std::optional<QString> why = cutText(shown->summaryLine, t)) cut << *why;
  }
  QTreeWidget* list = shown->entryList;
  for (int column : {0, 1}) {
    const int needed = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column);
    if (needed > list->columnWidth(column))
      cut << QStringLiteral("column %1 of the entries: needs %2, has %3")
                 .arg(column)
                 .arg(needed)
                 .arg(list->columnWidth(column));
  }
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));

  QStringList hidden;
  QApplication::setActiveWindow(shown);
  for (QWidget* control : {static_cast<QWidget*>(list), static_cast<QWidget*>(shown->differenceTable),
                           static_cast<QWidget*>(shown->loadButton), static_cast<QWidget*>(shown->closeButton)}) {
    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QWidget* view = shown->scroll->viewport();
    const QRect seen = QRect(control->mapTo(view, QPoint(0, 0)), control->size()).intersected(view->rect());
    if (seen.width() < qMin(control->width(), view->width()) ||
        seen.height() < qMin(control->height(), view->height()))
      hidden << control->objectName() + QStringLiteral(" seen ") + describe(seen);
  }
  QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char('\n'))));
  shown->reject();
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"

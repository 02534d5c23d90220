// Where the window and its controls stand: every control whole, inside its
// frame and the window, and the window placed where the user can reach it.
// CTest runs this program at scale 1 and again with QT_SCALE_FACTOR=2.
#include "editor/layout.h"
#include "startup/startup.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The controls the window is built of: every named widget on the window or
// in one of its frames (not the parts Qt builds inside a control).
QList<QWidget*> controls(SettingsWindow& form) {
  QList<QWidget*> out;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_"))) continue;
    QWidget* parent = w->parentWidget();
    if (parent == &form || qobject_cast<QGroupBox*>(parent)) out << w;
  }
  return out;
}

QString describe(const QRect& r) {
  return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class TestLayout : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void windowHoldsTheWholeLayout();
  void everyControlInsideItsFrame();
  void everyCaptionWhole();
  void centring_data();
  void centring();

 private:
  std::unique_ptr<StartedWindow> w_;
};

void TestLayout::initTestCase() {
  qInfo("device pixel ratio %g", qApp->primaryScreen()->devicePixelRatio());
  w_ = std::make_unique<StartedWindow>(cleanSettingsFile(3));
  w_->form().show();
  QVERIFY(QTest::qWaitForWindowExposed(&w_->form()));
}

void TestLayout::windowHoldsTheWholeLayout() {
  SettingsWindow& form = w_->form();
  // The rows of buttons, the status line and the pages all span 6855 twips.
  QCOMPARE(form.width(), twipsToPixels(6855));
  for (QWidget* w : {static_cast<QWidget*>(form.srsPageButton), static_cast<QWidget*>(form.quitButton),
                     static_cast<QWidget*>(form.statusLine), static_cast<QWidget*>(form.parametersPage),
                     static_cast<QWidget*>(form.hintLine)})
    QVERIFY2(w->geometry().right() < form.width(),
             qPrintable(w->objectName() + QStringLiteral(" ") + describe(w->geometry())));
}

void TestLayout::everyControlInsideItsFrame() {
  SettingsWindow& form = w_->form();
  const QList<QWidget*> all = controls(form);
  QVERIFY(all.size() > 150);  // the walk reaches every page
  QStringList outside;
  for (QWidget* w : all) {
    QWidget* parent = w->parentWidget();
    // A frame's contents rect lies inside its border and under its caption.
    const QRect room = parent == &form ? form.rect() : parent->contentsRect();
    if (!room.contains(w->geometry()))
      outside << w->objectName() + QStringLiteral(" ") + describe(w->geometry()) + QStringLiteral(" in ") +
                     parent->objectName() + QStringLiteral(" ") + describe(room);
    const QRect inWindow(w->mapTo(&form, QPoint(0, 0)), w->size());
    if (!form.rect().contains(inWindow))
      outside << w->objectName() + QStringLiteral(" leaves the window ") + describe(inWindow);
  }
  QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("\n"))));
}

void TestLayout::everyCaptionWhole() {
  // A frame's caption fits in its frame ("Vitesse défilement des titres" was cut).
  QStringList cut;
  for (QGroupBox* frame : w_->form().findChildren<QGroupBox*>()) {
    const int needed = frame->fontMetrics().horizontalAdvance(frame->title());
    if (needed > frame->contentsRect().width())
      cut << QStringLiteral("%1 \"%2\": %3 px in %4")
                 .arg(frame->objectName(), frame->title())
                 .arg(needed)
                 .arg(frame->contentsRect().width());
  }
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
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
  SettingsWindow form(w.platform());
  const QSize outer = form.frameGeometry().size();
  QVERIFY(runStartup(form));
  QCOMPARE(form.frameGeometry().size(), outer);  // moved, not resized
  // Centred in the free area, halves rounded toward zero; a window wider than
  // the area sticks out on both sides, one taller starts at the area's top.
  QCOMPARE(form.x(), area.x() + (area.width() - outer.width()) / 2);
  QCOMPARE(form.y(), area.y() + qMax(0, (area.height() - outer.height()) / 2));
  QVERIFY(form.y() >= area.y());
  if (outer.height() > area.height()) QCOMPARE(form.y(), area.y());
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"

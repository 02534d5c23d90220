// Every text of the window against what lies behind it, measured on the
// rendered pixels of each page: the contrast ratio (as WCAG computes it) must
// be at least 4.5:1 whatever the desktop's theme, light or dark.
//
// The window is grabbed twice: as it is, then with every text colour made
// transparent. The pixels that differ are the texts (and the few signs drawn
// in a text colour: arrows, the dot of a chosen option); the second picture
// gives the background behind each of them. A text's contrast is that of its
// most contrasting pixel, the core of its strokes, where the glyph covers the
// whole pixel.
//
// CTest runs it offscreen (a light and a dark application palette, set before
// the window is built or while it is shown) and, as tst_contrast_gtk_dark,
// under Xvfb with Qt's GTK platform theme and GTK_THEME=Adwaita:dark, where
// the palette is the desktop's own.
#include "editor/history_window.h"
#include "support/settings_files.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMap>
#include <QTest>

#include <cmath>

using namespace ovaro;
using namespace ovaro::test;

namespace {

double luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrastRatio(QRgb a, QRgb b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// A dark desktop palette, as Breeze Dark or Adwaita dark give it.
QPalette darkPalette() {
  QPalette p(QColor(0xef, 0xf0, 0xf1), QColor(0x35, 0x35, 0x35), QColor(0x50, 0x50, 0x50), QColor(0x20, 0x20, 0x20),
             QColor(0x2a, 0x2a, 0x2a), QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff), QColor(0x2a, 0x2a, 0x2a),
             QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
  p.setColor(QPalette::ButtonText, QColor(0xef, 0xf0, 0xf1));
  p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
  p.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
  p.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
  return p;
}

bool isDark(const QPalette& p) {
  return luminance(p.color(QPalette::Window).rgb()) < luminance(p.color(QPalette::WindowText).rgb());
}

// The name a text is reported under: its control, or the control a part of
// Qt's own (a combo box's line edit, a list's viewport) belongs to.
QString controlName(QWidget* w, QWidget* window) {
  for (; w && w != window; w = w->parentWidget())
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) return w->objectName();
  return window->objectName();
}

// Makes the texts of an enabled control transparent (a disabled control's
// text is greyed on purpose, and no contrast is asked of it).
void hideTexts(QWidget* w) {
  QPalette p = w->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::HighlightedText, QPalette::BrightText, QPalette::PlaceholderText})
      p.setColor(group, role, Qt::transparent);
  w->setPalette(p);
}

struct TextContrast {
  double ratio = 1e9;  // of the most contrasting pixel
  QPoint at;
};

// For each control showing text on a window as it stands, its contrast.
QMap<QString, TextContrast> measure(QWidget& window) {
  QCoreApplication::processEvents();
  const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QList<QWidget*> all = window.findChildren<QWidget*>();
  for (QWidget* w : all) hideTexts(w);
  hideTexts(&window);
  QCoreApplication::processEvents();
  const QImage bare = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const double ratio = shown.devicePixelRatio();
  QMap<QString, TextContrast> found;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb text = shown.pixel(x, y);
      const QRgb behind = bare.pixel(x, y);
      if (text == behind) continue;
      const QPoint at(int(x / ratio), int(y / ratio));
      TextContrast& c = found[controlName(window.childAt(at), &window)];
      const double r = contrastRatio(text, behind);
      if (c.ratio == 1e9 || r > c.ratio) c = {r, at};
    }
  return found;
}

// Every text measured at least 4.5:1: the faint ones, and the faintest for the log.
QStringList faintTexts(const QMap<QString, TextContrast>& texts) {
  QStringList faint;
  QString worst;
  double worstRatio = 1e9;
  for (auto t = texts.cbegin(); t != texts.cend(); ++t) {
    if (t->ratio < worstRatio) {
      worstRatio = t->ratio;
      worst = t.key();
    }
    if (t->ratio < 4.5)
      faint << QStringLiteral("%1: %2:1 at (%3,%4)")
                   .arg(t.key())
                   .arg(t->ratio, 0, 'f', 2)
                   .arg(t->at.x())
                   .arg(t->at.y());
  }
  qInfo("%d texts, the faintest %s at %.2f:1", int(texts.size()), qPrintable(worst), worstRatio);
  return faint;
}

}  // namespace

class TestContrast : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void everyTextReadable_data();
  void everyTextReadable();
  void historyWindowReadable_data();
  void historyWindowReadable();

 private:
  QPalette desktopPalette_;
};

void TestContrast::initTestCase() {
  desktopPalette_ = QApplication::palette();
  qInfo("platform %s, theme %s, the desktop's palette %s", qPrintable(QGuiApplication::platformName()),
        qPrintable(qEnvironmentVariable("QT_QPA_PLATFORMTHEME", QStringLiteral("(none)"))),
        isDark(desktopPalette_) ? "dark" : "light");
  if (qEnvironmentVariable("GTK_THEME").endsWith(QLatin1String(":dark")) && !isDark(desktopPalette_))
    QFAIL(
        "GTK_THEME asks for a dark theme, but Qt's palette is light: the GTK platform theme did not load "
        "(Debian package qt6-gtk-platformtheme, and gnome-themes-extra for Adwaita:dark)");
}

void TestContrast::everyTextReadable_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("palette");  // "desktop", "dark", or "dark later": set once the window is shown
  const char* pages[] = {"Général", "Fréquences FM", "Paramètres", "Egaliseur", "WOW-SRS-3D"};
  const bool themed = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME");
  const QStringList palettes =
      themed ? QStringList{QStringLiteral("desktop")}
             : QStringList{QStringLiteral("desktop"), QStringLiteral("dark"), QStringLiteral("dark later")};
  for (const QString& palette : palettes)
    for (int page = 0; page < 5; ++page) QTest::addRow("%s, %s", pages[page], qPrintable(palette)) << page << palette;
}

void TestContrast::everyTextReadable() {
  QFETCH(int, page);
  QFETCH(QString, palette);
  QApplication::setPalette(palette == QLatin1String("dark") ? darkPalette() : desktopPalette_);
  StartedWindow w(cleanSettingsFile(5), {},
                  windows1252(QStringLiteral("PARIS1;Paris;105.1;FIP\r\nPARIS2;Paris;101.5;Nova\r\n")));
  w->equalizer.presetList->setCurrentIndex(3);
  w->fm.stationList->setCurrentRow(0);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  if (palette == QLatin1String("dark later")) QApplication::setPalette(darkPalette());
  w->showPage(static_cast<Page>(page));

  const QMap<QString, TextContrast> texts = measure(w.window());
  QApplication::setPalette(desktopPalette_);
  // The page's own texts are all there: its captions are measured.
  QVERIFY2(texts.size() > 12, qPrintable(QStringLiteral("%1 texts").arg(texts.size())));
  const QStringList faint = faintTexts(texts);
  QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
}

void TestContrast::historyWindowReadable_data() {
  QTest::addColumn<QString>("palette");
  const bool themed = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME");
  for (const char* palette : {"desktop", "dark", "dark later"})
    if (!themed || QLatin1String(palette) == QLatin1String("desktop"))
      QTest::newRow(palette) << QString::fromLatin1(palette);
}

void TestContrast::historyWindowReadable() {
  // The history window's texts, its list's chosen entry and its table
  // included, keep the window's light colours under a dark desktop.
  QFETCH(QString, palette);
  QApplication::setPalette(palette == QLatin1String("dark") ? darkPalette() : desktopPalette_);
  StartedWindow w(cleanSettingsFile(5));
  VolumeIdentity volume;
  volume.serial = 0x1234ABCD;
  QVERIFY(WindowAccess::history(w.window()).keepBeforeWrite(cleanSettingsFile(6), volume));
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  QTest::mouseClick(w->historyButton, Qt::LeftButton);
  auto* shown = w->findChild<HistoryWindow*>();
  QVERIFY(shown && QTest::qWaitForWindowExposed(shown));
  if (palette == QLatin1String("dark later")) QApplication::setPalette(darkPalette());
  shown->differenceTable->selectRow(0);
  const QMap<QString, TextContrast> texts = measure(*shown);
  QApplication::setPalette(desktopPalette_);
  // The labels, the list, the table and the buttons.
  QVERIFY2(texts.size() >= 6, qPrintable(QStringList(texts.keys()).join(QStringLiteral(", "))));
  const QStringList faint = faintTexts(texts);
  QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
  shown->reject();
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"

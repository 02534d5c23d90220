// The window itself: its controls, the page switching, the hint line.
#include "form1.h"

#include "layout.h"

#include <QApplication>
#include <QMouseEvent>

namespace ovaro {
namespace {

const QColor kWindowGreen(192, 255, 192);

// The contact and update addresses shown on the home page.
const QString kContactAddress = QStringLiteral("ovaro-parametrage@lists.example.org");
const QString kUpdatesAddress = QStringLiteral("https://ovaro-parametrage.example.org");

// The client area: the outer 6825 × 7410 twips less a fixed single border,
// made tall enough for the whole hint line.
constexpr int kClientWidth = 6735;
constexpr int kClientHeight = 6840 + 615;

}  // namespace

OptionArray* makeOptionArray(QWidget* parent, const QString& name, const QStringList& captions, int left,
                             int top, int pitch, int width, int height) {
  auto* array = new OptionArray(name, parent);
  for (int i = 0; i < captions.size(); ++i) {
    auto* button = new QRadioButton(captions[i], parent);
    array->add(button);
    button->setGeometry(twipsRect(left, top + pitch * i, width, height));
  }
  array->select(0);  // one button is always selected; its handler is not connected yet
  return array;
}

QLabel* makeValueLabel(QWidget* parent, const QString& name, QRect geometry) {
  auto* label = place(new QLabel(parent), name, geometry);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Box);
  paintBackground(label, QApplication::palette().color(QPalette::Button));
  return label;
}

void setBoxColour(QWidget* box, const QColor& colour) {
  QPalette pal = box->palette();
  pal.setColor(QPalette::Base, colour);
  box->setPalette(pal);
}

void paintBackground(QWidget* widget, const QColor& colour) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, colour);
  widget->setPalette(pal);
  widget->setAutoFillBackground(true);
}

QString formatFrequency(int khz, const QString& decimalSeparator) {
  const int tenths = (khz + 50) / 100;
  const int whole = tenths / 10;
  return (whole > 0 ? QString::number(whole) : QString()) + decimalSeparator + QString::number(tenths % 10);
}

Form1::Form1(Platform& platform, QWidget* parent) : QWidget(parent), platform_(platform) {
  setObjectName(QStringLiteral("Form1"));
  buildWindow();
  buildGeneralPage();
  buildParametersPage();
  buildSrsPage();
  buildEqualizerPage();
  buildFmPage();
  // The page frames lie over the home page's labels and hide them.
  for (QWidget* page : {static_cast<QWidget*>(parametre), static_cast<QWidget*>(Freq_FM),
                        static_cast<QWidget*>(egaliseur), static_cast<QWidget*>(srs)}) {
    page->raise();
    page->hide();
  }
  Label13->raise();
  // Enter acts on a command button as Space does.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);
}

void Form1::buildWindow() {
  setWindowTitle(QStringLiteral("Paramètrage ovaro plus 3.296"));
  // A fixed single border: minimise and close, no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  paintBackground(this, kWindowGreen);
  setMouseTracking(true);

  Command5 = makeButton(this, "Command5", QStringLiteral("Général"), twipsRect(0, 0, 1335, 375));
  Command6 = makeButton(this, "Command6", QStringLiteral("Fréquences FM"), twipsRect(1320, 0, 1335, 375));
  Command3 = makeButton(this, "Command3", QStringLiteral("Paramètres"), twipsRect(2640, 0, 1335, 375));
  show_egal = makeButton(this, "show_egal", QStringLiteral("Egaliseur"), twipsRect(3960, 0, 1455, 375));
  Command9 = makeButton(this, "Command9", QStringLiteral("WOW-SRS-3D"), twipsRect(5400, 0, 1455, 375));
  Command1 = makeButton(this, "Command1", QStringLiteral("lire ovaro"), twipsRect(0, 360, 1335, 375));
  enreg_ovaro = makeButton(this, "enreg_ovaro", QStringLiteral("Ecrire ovaro"), twipsRect(1320, 360, 1335, 375));
  Command2 = makeButton(this, "Command2", QStringLiteral("Lire sauvegarde"), twipsRect(2640, 360, 1335, 375));
  Command8 = makeButton(this, "Command8", QStringLiteral("Sauvegarde "), twipsRect(3960, 360, 1455, 375));
  fin = makeButton(this, "fin", QStringLiteral("Fin"), twipsRect(5400, 360, 1455, 375));

  Label10 = makeLabel(this, "Label10", QString(), twipsRect(0, 720, 6855, 375));
  Label14 = makeLabel(this, "Label14", QStringLiteral("questions et bugs :") + kContactAddress,
                      twipsRect(0, 1200, 4335, 375));
  Label18 = makeLabel(this, "Label18", QStringLiteral("Mise à jour éventuelle :") + kUpdatesAddress,
                      twipsRect(0, 1560, 4815, 375));
  Label19 = makeLabel(this, "Label19", QStringLiteral("Merci à Claire et à Julien pour leur aide précieuse"),
                      twipsRect(0, 2040, 4575, 495));
  Label11 = place(new PathLabel(this), "Label11", twipsRect(2400, 2760, 1215, 375));
  Label11->setAlignment(Qt::AlignCenter);
  Label11->setFrameShape(QFrame::Box);
  paintBackground(Label11, QApplication::palette().color(QPalette::Button));
  // The device root is a mount path here, far longer than a drive letter:
  // the label may grow up to the window's right edge.
  Label11->setWidthLimits(twipsToPixels(1215), width() - Label11->x() - 4);
  Label11->setPath(QStringLiteral("Label11"));
  Label12 = makeLabel(this, "Label12", QStringLiteral("Disque ovaro trouvé :"), twipsRect(120, 2880, 1935, 255));

  parametre = makeFrame(this, "parametre", QStringLiteral("Parametres"), twipsRect(0, 1200, 6855, 5535));
  Freq_FM = makeFrame(this, "Freq_FM", QStringLiteral("Fréquences FM"), twipsRect(0, 1200, 6855, 5535));
  egaliseur = makeFrame(this, "egaliseur", QStringLiteral("Egaliseur"), twipsRect(0, 1200, 6855, 5535));
  srs = makeFrame(this, "srs", QStringLiteral("WOW-SRS"), twipsRect(0, 1200, 6855, 5535));
  paintBackground(parametre, QApplication::palette().color(QPalette::Button));
  paintBackground(Freq_FM, kFmPageColour);
  paintBackground(egaliseur, QColor(255, 192, 255));
  paintBackground(srs, QColor(255, 192, 192));

  Label13 = makeLabel(this, "Label13", QStringLiteral(" "), twipsRect(0, 6840, 6855, 615));
  // Both lines run 6855 twips, past the window's right edge: wrapped text
  // would lose its last words there, so they stop at the edge.
  for (QLabel* line : {Label10, Label13}) line->resize(qMin(line->width(), width()), line->height());

  connect(Command5, &QPushButton::clicked, this, [this] { showPage(Page::General); });
  connect(Command6, &QPushButton::clicked, this, [this] { showPage(Page::Fm); });
  connect(Command3, &QPushButton::clicked, this, [this] { showPage(Page::Parameters); });
  connect(show_egal, &QPushButton::clicked, this, [this] { showPage(Page::Equalizer); });
  connect(Command9, &QPushButton::clicked, this, [this] { showPage(Page::Srs); });
  connect(Command1, &QPushButton::clicked, this, &Form1::fin_init);
  connect(Command2, &QPushButton::clicked, this, &Form1::readBackup);
  connect(enreg_ovaro, &QPushButton::clicked, this, &Form1::writeToPlayer);
  connect(Command8, &QPushButton::clicked, this, &Form1::writeBackup);
  connect(fin, &QPushButton::clicked, this, [this] { platform_.quit(); });

  hints_ = {
      {Command5, QStringLiteral("En appuyant sur ce bouton, vous avez accès à la page d'accueil du programme")},
      {Command6, QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications des fréquences FM")},
      {Command3,
       QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications de différents paramètres")},
      {show_egal, QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications de l'égaliseur")},
      {Command9,
       QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications des paramêtres son 3D")},
      {Command1,
       QStringLiteral("En appuyant sur ce bouton, vous rechargez les infos qui sont stockées sur l'OVARO")},
      {enreg_ovaro, QStringLiteral("en appuyant sur ce bouton, vous enregistrez vos modifications sur l'OVARO")},
      {Command2, QStringLiteral("En appuyant sur ce bouton, vous chargez les informations que vous aviez "
                                "sauvegardée sur votre disque dur")},
      {Command8,
       QStringLiteral("En appuyant sur ce bouton, vous sauvegardez les informations courantes sur votre disque dur")},
      {fin, QStringLiteral("En appuyant sur ce bouton, vous mettez fin au programme de paramétrage de votre OVARO")},
      {Label14, QStringLiteral("Vous pouvez envoyer toutes remarques ou suggestions à cette adresse")},
  };
  // Qt drops a move at the first widget that does not track the pointer, so
  // the hint controls and the status line track it (and pass it up to the
  // window), while every other control swallows it and leaves the hint alone.
  for (QWidget* control : hints_.keys()) control->setMouseTracking(true);
  Label10->setMouseTracking(true);
}

void Form1::showPage(Page page) {
  Frame13->setVisible(page == Page::General);
  Frame8->setVisible(page == Page::General);
  Freq_FM->setVisible(page == Page::Fm);
  parametre->setVisible(page == Page::Parameters);
  egaliseur->setVisible(page == Page::Equalizer);
  srs->setVisible(page == Page::Srs);
}

OptionArray* Form1::bindIndexField(OptionArray* array, IndexField field, bool warns) {
  connect(array, &OptionArray::chosen, this, [this, field, warns](int index) {
    if (warns) warnUnsaved();
    tab_reglages.setIndex(field, index);
  });
  return array;
}

void Form1::warnUnsaved() { Label10->setText(kUnsavedWarning); }

// --- Hint line ------------------------------------------------------------------

void Form1::mouseMoveEvent(QMouseEvent* event) {
  // Moves over the window itself and those passed up by the tracking controls.
  hoverOver(childAt(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void Form1::hoverOver(QWidget* control) {
  if (control == nullptr || control == Label10) {
    Label13->setText(QString());
    return;
  }
  for (QWidget* w = control; w && w != this; w = w->parentWidget()) {
    const auto hint = hints_.constFind(w);
    if (hint != hints_.cend()) {
      Label13->setText(*hint);
      return;
    }
  }
}

}  // namespace ovaro

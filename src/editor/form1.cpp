#include "form1.h"

#include "twips.h"

#include <QApplication>

namespace ovaro {
namespace {

const QColor kWindowGreen(192, 255, 192);

// The contact and update addresses shown on the home page.
const QString kContactAddress = QStringLiteral("ovaro-parametrage@lists.example.org");
const QString kUpdatesAddress = QStringLiteral("https://ovaro-parametrage.example.org");

template <typename W>
W* place(W* widget, const char* name, const QRect& twipsGeometry) {
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(twipsGeometry);
  return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  return place(new QPushButton(caption, parent), name, geometry);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* l = place(new QLabel(text, parent), name, geometry);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setWordWrap(true);
  return l;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  return place(new QGroupBox(caption, parent), name, geometry);
}

}  // namespace

Form1::Form1(Platform& platform, QWidget* parent) : QWidget(parent), platform_(platform) {
  setObjectName(QStringLiteral("Form1"));
  buildWindow();
}

void Form1::buildWindow() {
  setWindowTitle(QStringLiteral("Paramètrage ovaro plus 3.296"));
  // A fixed single border: minimise and close, no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(twipsToPixels(6735), twipsToPixels(7050));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kWindowGreen);
  setPalette(pal);
  setAutoFillBackground(true);

  Command5 = button(this, "Command5", QStringLiteral("Général"), twipsRect(0, 0, 1335, 375));
  Command6 = button(this, "Command6", QStringLiteral("Fréquences FM"), twipsRect(1320, 0, 1335, 375));
  Command3 = button(this, "Command3", QStringLiteral("Paramètres"), twipsRect(2640, 0, 1335, 375));
  show_egal = button(this, "show_egal", QStringLiteral("Egaliseur"), twipsRect(3960, 0, 1455, 375));
  Command9 = button(this, "Command9", QStringLiteral("WOW-SRS-3D"), twipsRect(5400, 0, 1455, 375));
  Command1 = button(this, "Command1", QStringLiteral("lire ovaro"), twipsRect(0, 360, 1335, 375));
  enreg_ovaro = button(this, "enreg_ovaro", QStringLiteral("Ecrire ovaro"), twipsRect(1320, 360, 1335, 375));
  Command2 = button(this, "Command2", QStringLiteral("Lire sauvegarde"), twipsRect(2640, 360, 1335, 375));
  Command8 = button(this, "Command8", QStringLiteral("Sauvegarde "), twipsRect(3960, 360, 1455, 375));
  fin = button(this, "fin", QStringLiteral("Fin"), twipsRect(5400, 360, 1455, 375));

  Label10 = label(this, "Label10", QString(), twipsRect(0, 720, 6855, 375));
  Label14 = label(this, "Label14", QStringLiteral("questions et bugs :") + kContactAddress,
                  twipsRect(0, 1200, 4335, 375));
  Label18 = label(this, "Label18", QStringLiteral("Mise à jour éventuelle :") + kUpdatesAddress,
                  twipsRect(0, 1560, 4815, 375));
  Label19 = label(this, "Label19", QStringLiteral("Merci à Claire et à Julien pour leur aide précieuse"),
                  twipsRect(0, 2040, 4575, 495));
  Label11 = label(this, "Label11", QStringLiteral("Label11"), twipsRect(2400, 2760, 1215, 375));
  Label11->setAlignment(Qt::AlignCenter);
  Label11->setWordWrap(false);
  Label11->setFrameShape(QFrame::Box);
  Label11->setAutoFillBackground(true);
  Label11->setPalette(QApplication::palette());
  Label12 = label(this, "Label12", QStringLiteral("Disque ovaro trouvé :"), twipsRect(120, 2880, 1935, 255));

  Frame13 = frame(this, "Frame13", QStringLiteral("A<>B-Rec"), twipsRect(0, 3840, 2295, 2895));
  Frame8 = frame(this, "Frame8", QStringLiteral("Contraste"), twipsRect(2280, 3840, 2175, 2895));
  parametre = frame(this, "parametre", QStringLiteral("Parametres"), twipsRect(0, 1200, 6855, 5535));
  Freq_FM = frame(this, "Freq_FM", QStringLiteral("Fréquences FM"), twipsRect(0, 1200, 6855, 5535));
  egaliseur = frame(this, "egaliseur", QStringLiteral("Egaliseur"), twipsRect(0, 1200, 6855, 5535));
  srs = frame(this, "srs", QStringLiteral("WOW-SRS"), twipsRect(0, 1200, 6855, 5535));
  for (QGroupBox* page : {parametre, Freq_FM, egaliseur, srs}) page->hide();

  Label13 = label(this, "Label13", QStringLiteral(" "), twipsRect(0, 6840, 6855, 615));

  Combo1 = place(new QComboBox(egaliseur), "Combo1", twipsRect(120, 240, 2655, 315));
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);

  connect(Command1, &QPushButton::clicked, this, [this] { fin_init(); });
  connect(Command2, &QPushButton::clicked, this, [this] {
    storage.chemin_lecture = storage.backupPath();
    fin_init();
  });
  connect(enreg_ovaro, &QPushButton::clicked, this, &Form1::writeToPlayer);
  connect(Command8, &QPushButton::clicked, this, &Form1::writeBackup);
  connect(fin, &QPushButton::clicked, this, [this] { platform_.quit(); });
}

}  // namespace ovaro

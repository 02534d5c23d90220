// ovaro-bench-bare-window [--label]: the floor of the program's start-up, a
// bare Qt Widgets program that shows an empty window and waits. With --label
// the window holds one line of text, which brings in the fonts.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("ovaro-bench bare window"));
  if (QCoreApplication::arguments().contains(QStringLiteral("--label")))
    (new QLabel(QStringLiteral("Disque ovaro trouvé :"), &window))->move(10, 10);
  window.show();
  return app.exec();
}

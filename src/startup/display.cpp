#include "display.h"

#include "app/command_line.h"
#include "app/terminal.h"
#include "messages.h"

#include <QList>

#include <cstdlib>

namespace ovaro {
namespace {

// A message Qt gave while the display was being opened. The context's strings
// are Qt's own constants (file, function, category), which outlive it.
struct HeldMessage {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};
QList<HeldMessage>* heldMessages = nullptr;

void holdWhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // The only fatal message there: no platform could be started.
    tellOnStandardError(text::kNoDisplay);
    std::_Exit(kExitRefused);
  }
  heldMessages->append({type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

std::unique_ptr<QApplication> openDisplay(int& argc, char* argv[]) {
  QList<HeldMessage> held;
  heldMessages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(holdWhileOpening);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  heldMessages = nullptr;
  for (const HeldMessage& m : held) {
    const QMessageLogContext context(m.file, m.line, m.function, m.category);
    qt_message_output(m.type, context, m.text);
  }
  return application;
}

}  // namespace ovaro

#include "terminal.h"

#include "command_line.h"
#include "messages.h"
#include "platform/errno_text.h"

#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ovaro {
namespace {

// Standard output was closed when the program started.
bool outputClosed = false;

class StandardOutput : public QIODevice {
 public:
  StandardOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  int failure() const { return failure_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (outputClosed) failure_ = EBADF;
    if (failure_ != 0) return -1;
    qint64 written = 0;
    while (written < size) {
      const qint64 piece = qMin<qint64>(size - written, 1 << 20);
#ifdef Q_OS_WIN
      const qint64 n = ::_write(1, data + written, static_cast<unsigned>(piece));
#else
      const qint64 n = ::write(1, data + written, static_cast<size_t>(piece));
#endif
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failure_ = n < 0 ? errno : ENOSPC;
        return -1;
      }
      written += n;
    }
    return written;
  }

 private:
  int failure_ = 0;
};

StandardOutput& theStandardOutput() {
  static StandardOutput output;
  return output;
}

}  // namespace

void openClosedStandardDescriptors() {
#ifndef Q_OS_WIN
  // In order: /dev/null takes the lowest free number, the one closed.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {  // nothing else can be trusted to land where it should
      if (opened >= 0) ::close(opened);
      std::_Exit(kExitRefused);
    }
    if (fd == 1) outputClosed = true;
  }
#endif
}

QIODevice& standardOutput() { return theStandardOutput(); }

void tellOnStandardError(const QString& what) {
  QTextStream err(stderr);
  err << QStringLiteral("ovaro-parametrage : ") << what << QLatin1Char('\n');
  err.flush();
  std::fflush(stderr);
}

int afterStandardOutput(int status, int failedStatus) {
  // Anything written through the C library too.
  const bool cFailed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int failure = theStandardOutput().failure();
  if (failure == 0 && !cFailed && !outputClosed) return status;
  tellOnStandardError(text::writeError(outputClosed   ? text::kStandardOutputClosed
                                       : failure != 0 ? errnoText(failure)
                                                      : QString()));
  return failedStatus;
}

}  // namespace ovaro

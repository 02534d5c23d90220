#include "terminal.h"

#include "command_line.h"
#include "messages.h"
#include "platform/errno_text.h"

#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <QStringDecoder>

#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ovaro {
namespace {

// Standard output was closed when the program started.
bool outputClosed = false;

// The bytes of one of the standard descriptors, 1 or 2.
class StandardStream : public QIODevice {
 public:
  explicit StandardStream(int descriptor) : descriptor_(descriptor) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  int failure() const { return failure_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (outputClosed && descriptor_ == 1) failure_ = EBADF;
    if (failure_ != 0) return -1;
#ifdef Q_OS_WIN
    if (HANDLE console = consoleHandle()) return writeToConsole(console, data, size);
#endif
    qint64 written = 0;
    while (written < size) {
      const qint64 piece = qMin<qint64>(size - written, 1 << 20);
#ifdef Q_OS_WIN
      const qint64 n = ::_write(descriptor_, data + written, static_cast<unsigned>(piece));
#else
      const qint64 n = ::write(descriptor_, data + written, static_cast<size_t>(piece));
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
#ifdef Q_OS_WIN
  // The descriptor's console, or null when it is a file or a pipe (or closed).
  HANDLE consoleHandle() const {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
  }
  // A console shows the bytes it is given in its code page (850 in a French
  // cmd), not as UTF-8: it is given the characters. A character cut between
  // two writes waits in the decoder for its end.
  qint64 writeToConsole(HANDLE console, const char* data, qint64 size) {
    const QString text = decoder_.decode(QByteArrayView(data, size));
    qsizetype done = 0;
    while (done < text.size()) {
      const DWORD piece = static_cast<DWORD>(qMin<qsizetype>(text.size() - done, 8192));
      DWORD written = 0;
      if (!WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.utf16()) + done, piece, &written, nullptr) ||
          written == 0) {
        failure_ = EIO;
        return -1;
      }
      done += written;
    }
    return size;
  }
  QStringDecoder decoder_{QStringDecoder::Utf8};
#endif
  int descriptor_;
  int failure_ = 0;
};

StandardStream& theStandardOutput() {
  static StandardStream output(1);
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
      std::_Exit(EXIT_FAILURE);
    }
    if (fd == 1) outputClosed = true;
  }
#endif
}

QIODevice& standardOutput() { return theStandardOutput(); }

QIODevice& standardError() {
  static StandardStream error(2);
  return error;
}

void tellOnStandardError(const QString& what) {
  QTextStream err(&standardError());
  err << QStringLiteral("ovaro-parametrage : ") << what << QLatin1Char('\n');
  err.flush();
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

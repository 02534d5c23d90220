#include "errno_text.h"

#include "messages.h"

#include <cerrno>
#include <cstring>

namespace ovaro {

// Not every C library has every code (MinGW's lacks some of Linux's): each
// case that may be missing stands under its own #ifdef, which never holds the
// return of the cases before it.
QString errnoText(int err) {
  switch (err) {
    case ENOENT: return text::kNoSuchFile;
    case EACCES:
    case EPERM: return text::kAccessDenied;
    case EROFS: return text::kReadOnlyMedium;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return text::kMediumFull;
    case EIO:
#ifdef EREMOTEIO
    case EREMOTEIO:
#endif
      return text::kInputOutputError;
    case ENODEV:
    case ENXIO:
#ifdef ENOTCONN
    case ENOTCONN:
#endif
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return text::kDeviceGone;
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return text::kWrongMediumType;
#endif
#ifdef ELOOP
    case ELOOP: return text::kSymbolicLinks;
#endif
    case EISDIR: return text::kIsFolder;
    case ENOTDIR: return text::kNotAFolderOnPath;
    case ESPIPE: return text::kNotRegularFile;
    case ENAMETOOLONG: return text::kNameTooLong;
    case EILSEQ: return text::kNameRefusedByMedium;
    case EMFILE:
    case ENFILE: return text::kTooManyOpenFiles;
    case ENOMEM:
#ifdef ENOBUFS
    case ENOBUFS:
#endif
      return text::kOutOfMemory;
    case EFBIG:
#ifdef EOVERFLOW
    case EOVERFLOW:
#endif
      return text::kFileTooBig;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
      return text::kBusy;
    case EAGAIN:
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return text::kTryAgain;
    case EINTR: return text::kInterrupted;
#ifdef ECANCELED
    case ECANCELED: return text::kCancelled;
#endif
    case EEXIST: return text::kAlreadyExists;
    case ENOTEMPTY: return text::kFolderNotEmpty;
    case EXDEV: return text::kOtherVolume;
    case EMLINK: return text::kTooManyLinks;
    case EINVAL: return text::kInvalidOperation;
    case ENOTTY:
    case ENOSYS:
#ifdef EOPNOTSUPP
    case EOPNOTSUPP:
#endif
#if defined(ENOTSUP) && (!defined(EOPNOTSUPP) || ENOTSUP != EOPNOTSUPP)
    case ENOTSUP:
#endif
      return text::kNotSupported;
    case EBADF: return text::kNotOpen;
    case EPIPE: return text::kReaderGone;
    case EFAULT: return text::kBadAddress;
    case EDEADLK:
#if defined(EDEADLOCK) && EDEADLOCK != EDEADLK
    case EDEADLOCK:
#endif
    case ENOLCK: return text::kNotLocked;
#ifdef EUCLEAN
    case EUCLEAN:
#endif
#ifdef EBADMSG
    case EBADMSG:
#endif
      return text::kDamaged;
      // A volume over the network that stopped answering.
#ifdef ESTALE
    case ESTALE:
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT:
#endif
#ifdef ECONNRESET
    case ECONNRESET:
#endif
#ifdef ECONNABORTED
    case ECONNABORTED:
#endif
#ifdef ECONNREFUSED
    case ECONNREFUSED:
#endif
#ifdef ENETDOWN
    case ENETDOWN:
#endif
#ifdef ENETUNREACH
    case ENETUNREACH:
#endif
#ifdef ENETRESET
    case ENETRESET:
#endif
#ifdef EHOSTUNREACH
    case EHOSTUNREACH:
#endif
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
#ifdef ESHUTDOWN
    case ESHUTDOWN:
#endif
#ifdef ECOMM
    case ECOMM:
#endif
#ifdef ENOLINK
    case ENOLINK:
#endif
      return text::kNetworkVolumeGone;
      // An encrypted folder (fscrypt, ecryptfs) whose key is not loaded.
#ifdef ENOKEY
    case ENOKEY:
#endif
#ifdef EKEYEXPIRED
    case EKEYEXPIRED:
#endif
#ifdef EKEYREVOKED
    case EKEYREVOKED:
#endif
#ifdef EKEYREJECTED
    case EKEYREJECTED:
#endif
      return text::kEncryptionKeyMissing;
    default: break;
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  if (const char* name = strerrorname_np(err)) return text::systemError(err, QString::fromLatin1(name));
#endif
  return text::systemError(static_cast<unsigned long>(err));
}

}  // namespace ovaro

/*
 * Turns POSIX errno values into the cause and Windows-style code that a file exception carries,
 * and wraps each throw in a plain function so that callers need no throw expression of their own.
 */
#include "Exceptions.h"

#include <cerrno>

// The errno comes in as an argument, so a caller can save it before a clean-up call such as close
// changes it.
void CFileException::SetFromErrno(int err, const char* fileName) {
    m_strFileName = fileName;
    switch (err) {
    case ENOENT:
        m_cause = fileNotFound;
        m_lOsError = ERROR_FILE_NOT_FOUND;
        break;
    case ENOTDIR:
    case ENAMETOOLONG:
        m_cause = badPath;
        m_lOsError = ERROR_PATH_NOT_FOUND;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        m_cause = accessDenied;
        m_lOsError = ERROR_ACCESS_DENIED;
        break;
    case EMFILE:
    case ENFILE:
        m_cause = tooManyOpenFiles;
        m_lOsError = 4;
        break;
    case EWOULDBLOCK:
        m_cause = sharingViolation;
        m_lOsError = ERROR_SHARING_VIOLATION;
        break;
    case ENOSPC:
        m_cause = diskFull;
        m_lOsError = 112;
        break;
    case EEXIST:
        m_cause = genericException;
        m_lOsError = ERROR_FILE_EXISTS;
        break;
    // An errno without a case keeps its raw number, so m_lOsError then holds an errno, not a
    // Windows code.
    default:
        m_cause = genericException;
        m_lOsError = err;
        break;
    }
}

void AfxThrowInvalidArgException() {
    throw CInvalidArgException();
}
void AfxThrowMemoryException() {
    throw CMemoryException();
}
void AfxThrowResourceException() {
    throw CResourceException();
}
void AfxThrowNotSupportedException() {
    throw CNotSupportedException();
}
void AfxThrowFileException(int cause, LONG osError, const char* fileName) {
    throw CFileException(cause, osError, fileName);
}
void AfxThrowArchiveException(int cause) {
    throw CArchiveException(cause);
}

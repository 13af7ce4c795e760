// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/TextFile.h"

#include "core/AppError.h"
#include "panes/LargeBuffer.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No encoding needs more than five bytes for one UTF-16 code unit (UTF-7 "+AGE-"), so a file
// larger than five times the capacity is refused before it is read.
constexpr qsizetype MaxBytesPerUnit = 5;

QString nativePath(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

QString systemCause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

AppError cannotOpen(const QString &fileName, int error)
{
    return AppError(QStringLiteral("Cannot open file \"%1\". %2")
                        .arg(nativePath(fileName), systemCause(error)));
}

AppError cannotCreate(const QString &fileName, int error)
{
    return AppError(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(nativePath(fileName), systemCause(error)));
}

AppError streamWriteError()
{
    return AppError(QStringLiteral("Stream write error"));
}

AppError capacityError()
{
    return AppError(QStringLiteral("Text exceeds memo capacity"));
}

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // Closes now and reports whether the close went well (NFS reports write errors here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

QString localPath(const QString &fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}

// Writes bytes straight into an existing file or device (a pipe, /dev/full), truncating it.
void writeInPlace(const QString &fileName, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(localPath(fileName));
    Descriptor fd(::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        throw cannotCreate(fileName, errno);
    if (!writeAll(fd.get(), bytes))
        throw streamWriteError();
    if (!fd.close())
        throw streamWriteError();
}

// A new file next to target, created with 0666 less the umask like any new file.
int createTemporary(const QByteArray &target, QByteArray *tempPath)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    const QByteArray name = target.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempPath = folder + '.' + name + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        const int fd =
            ::open(tempPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

QString WithCrLf(QString text)
{
    const char16_t *const begin = QStringView(text).utf16();
    const char16_t *const end = begin + text.size();
    // Count the breaks that are not CR LF yet; most files need no rewriting at all.
    qsizetype lone = 0;
    for (const char16_t *p = begin; p < end; ++p) {
        if (*p == u'\r') {
            if (p + 1 < end && p[1] == u'\n')
                ++p;
            else
                ++lone;
        } else if (*p == u'\n') {
            ++lone;
        }
    }
    if (lone == 0)
        return text;
    QString out;
    out.resize(text.size() + lone);
    AdviseLargeBuffer(out.data(), size_t(out.size()) * 2);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (const char16_t *p = begin; p < end; ++p) {
        if (*p == u'\r' || *p == u'\n') {
            if (*p == u'\r' && p + 1 < end && p[1] == u'\n')
                ++p;
            *o++ = u'\r';
            *o++ = u'\n';
        } else {
            *o++ = *p;
        }
    }
    return out;
}

QString WithLineEnd(QString text, QStringView lineEnd)
{
    if (lineEnd == u"\r\n" || lineEnd.isEmpty() || !text.contains(u'\r'))
        return text;
    return text.replace(QLatin1String("\r\n"), lineEnd.toString());
}

QString FirstLineEnd(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return QStringLiteral("\n");
        if (text[i] == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? QStringLiteral("\r\n")
                                                               : QStringLiteral("\r");
    }
    return QString();
}

QString TextFile::decodeFile(QByteArrayView bytes, const TextEncoding &encoding, QString *lineEnd)
{
    const auto done = [lineEnd](QString text) {
        if (lineEnd)
            *lineEnd = FirstLineEnd(text);
        return WithCrLf(std::move(text));
    };
    if (encoding.isUtf16()) {
        // Files written with either UTF-16 entry keep their byte order: a file's own mark decides.
        static const TextEncoding little = TextEncoding::fromName("UTF-16LE");
        static const TextEncoding big = TextEncoding::fromName("UTF-16BE");
        if (bytes.startsWith(little.byteOrderMark()))
            return done(little.decode(bytes.sliced(2)));
        if (bytes.startsWith(big.byteOrderMark()))
            return done(big.decode(bytes.sliced(2)));
        return done(encoding.decode(bytes));
    }
    const QByteArray &mark = encoding.byteOrderMark();
    if (!mark.isEmpty() && bytes.startsWith(mark))
        bytes = bytes.sliced(mark.size());
    return done(encoding.decode(bytes));
}

QByteArray TextFile::encodeFile(QStringView text, const TextEncoding &encoding)
{
    return encoding.encode(text, encoding.byteOrderMark());
}

QString TextFile::read(const QString &fileName, const TextEncoding &encoding, qsizetype capacity,
                       QString *lineEnd)
{
    return textOf(readBytes(fileName, capacity), encoding, capacity, lineEnd);
}

QString TextFile::textOf(QByteArrayView bytes, const TextEncoding &encoding, qsizetype capacity,
                         QString *lineEnd)
{
    QString text = decodeFile(bytes, encoding, lineEnd);
    if (text.size() > capacity)
        throw capacityError();
    return text;
}

QByteArray TextFile::readBytes(const QString &fileName, qsizetype capacity)
{
    const QByteArray path = QFile::encodeName(localPath(fileName));
    // Non-blocking open so that a pipe without a writer cannot hang the window.
    Descriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        throw cannotOpen(fileName, errno);
    struct stat info = {};
    if (::fstat(fd.get(), &info) != 0)
        throw cannotOpen(fileName, errno);
    if (S_ISDIR(info.st_mode))
        throw cannotOpen(fileName, EISDIR);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

    const qsizetype limit = capacity * MaxBytesPerUnit + 4;
    if (S_ISREG(info.st_mode) && info.st_size > limit)
        throw capacityError();
    QByteArray bytes;
    qsizetype size = 0;
    bytes.resize(S_ISREG(info.st_mode) ? qsizetype(info.st_size) + 1 : 64 * 1024);
    AdviseLargeBuffer(bytes.data(), size_t(bytes.size()));
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got =
            ::read(fd.get(), bytes.data() + size, static_cast<size_t>(bytes.size() - size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw cannotOpen(fileName, errno);
        }
        if (got == 0)
            break;
        size += got;
        if (size > limit)
            throw capacityError();
    }
    bytes.resize(size);
    return bytes;
}

void TextFile::write(const QString &fileName, QStringView text, const TextEncoding &encoding)
{
    const QByteArray bytes = encodeFile(text, encoding);

    QByteArray target = QFile::encodeName(localPath(fileName));
    // Through a symbolic link the file it points to is replaced, not the link.
    if (char *real = ::realpath(target.constData(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat info = {};
    const bool exists = ::stat(target.constData(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        throw cannotCreate(fileName, EISDIR);
    if (exists && !S_ISREG(info.st_mode))
        return writeInPlace(fileName, bytes);
    if (exists && ::access(target.constData(), W_OK) != 0)
        throw cannotCreate(fileName, errno);

    QByteArray tempPath;
    const int tempFd = createTemporary(target, &tempPath);
    if (tempFd < 0) {
        const int error = errno;
        // A writable file in a folder that takes no new files is written in place.
        if (exists && (error == EACCES || error == EPERM || error == EROFS))
            return writeInPlace(fileName, bytes);
        throw cannotCreate(fileName, error);
    }
    Descriptor fd(tempFd);
    if (exists) {
        // The replacement keeps the old file's permissions and, where allowed, its owner.
        ::fchmod(fd.get(), info.st_mode & 07777);
        if (::fchown(fd.get(), info.st_uid, info.st_gid) != 0) {
            // Only root may give a file away; the file then belongs to the user who saved it.
        }
    }
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close()) {
        ::unlink(tempPath.constData());
        throw streamWriteError();
    }
    if (::rename(tempPath.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(tempPath.constData());
        throw cannotCreate(fileName, error);
    }
}

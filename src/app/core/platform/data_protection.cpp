/*
 * Encrypts and authenticates byte strings with libsodium's secretbox, under a key derived from a
 * per-user key file and the caller's entropy. Both protect and unprotect go through derivedKey,
 * which loads the user's key on first use, creating the file if there is none, and caches it under
 * a mutex. The output is a version byte, the nonce, then the MAC with the ciphertext, and
 * unprotect expects exactly that layout. Losing the key file makes everything protected with it
 * unreadable.
 */
#include "app/core/platform/data_protection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorda {

namespace {

// Stored as the first byte of protected data; unprotect refuses data with another value, so
// changing it shuts out what is already stored.
constexpr unsigned char kVersion = 1;
constexpr std::size_t kKeySize = crypto_secretbox_KEYBYTES;
static_assert(kKeySize == 32);
// Keeps these keys apart from any other use of the user's key.
constexpr char kContext[] = "vorda-data-protection-v1";

using Key = std::array<unsigned char, kKeySize>;

// The mutex guards the other fields. While loaded is true, key is the content of the file at path.
struct KeyCache {
    QMutex mutex;
    QString path;
    Key key{};
    bool loaded = false;
};

KeyCache &cache()
{
    static KeyCache c;
    return c;
}

void ensureSodium()
{
    // sodium_init returns 1 when the library is already running, so repeated calls are fine and
    // only a negative result is a failure.
    if (sodium_init() < 0)
        throw DataProtectionError("the cryptography library cannot start");
}

[[noreturn]] void fail(const QString &text)
{
    throw DataProtectionError(text.toStdString());
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Syncing the folder makes the new file name itself survive a power loss. It is a best effort: a
// failure is not reported.
void fsyncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes a fresh key under a temporary name and links it into place: the key file
// either does not exist or is whole, and a key made at the same moment by another
// process is never replaced.
void createKeyFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create the key folder %1").arg(folder));
    const QByteArray nativeFolder = QFile::encodeName(folder);
    ::chmod(nativeFolder.constData(), 0700);

    // The temporary file is in the target's own folder because a hard link cannot cross file
    // systems. mkstemp fills in the X characters in place, so temp then holds the real name.
    QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.user-key-XXXXXX"));
    const int fd = ::mkstemp(temp.data()); // created 0600
    if (fd < 0)
        fail(QStringLiteral("cannot create the key file in %1: %2").arg(folder, systemError()));
    Key key;
    randombytes_buf(key.data(), key.size());
    // A short write counts as failure. The sync comes before the link below, so the final name
    // does not appear before the key's bytes are stored.
    bool written = ::fchmod(fd, 0600) == 0 &&
                   ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                   ::fsync(fd) == 0;
    sodium_memzero(key.data(), key.size());
    ::close(fd);
    if (!written) {
        const QString why = systemError();
        ::unlink(temp.constData());
        fail(QStringLiteral("cannot write the key file in %1: %2").arg(folder, why));
    }
    const QByteArray target = QFile::encodeName(path);
    const bool linked = ::link(temp.constData(), target.constData()) == 0;
    // Saved here because unlink may overwrite errno.
    const int linkErrno = errno;
    ::unlink(temp.constData());
    // Unlike rename, link fails with EEXIST when the target is there. That counts as success: the
    // other process's key stays, and readKeyFile reads it next.
    if (!linked && linkErrno != EEXIST) {
        errno = linkErrno;
        fail(QStringLiteral("cannot put the key file in place at %1: %2").arg(path, systemError()));
    }
    fsyncFolder(nativeFolder);
}

// Reads the key, refusing a file that others could read or that is not a whole key.
// A bad key file is reported and left as it is: replacing it would lose what it protects.
Key readKeyFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW refuses a symbolic link as the last path component. The checks below use this
    // descriptor, not the path, so they apply to the very file that is read.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("cannot open the key file %1: %2").arg(path, systemError()));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        fail(QStringLiteral("cannot inspect the key file %1: %2").arg(path, systemError()));
    }
    QString problem;
    // The first problem found is the one reported. For the mode test, 0640 & 077 leaves 040 and is
    // refused, while 0600 leaves 0 and passes.
    if (!S_ISREG(info.st_mode))
        problem = QStringLiteral("is not a regular file");
    else if (info.st_uid != ::geteuid())
        problem = QStringLiteral("belongs to another user");
    else if ((info.st_mode & 077) != 0)
        problem = QStringLiteral("may be read by other users");
    else if (info.st_size != static_cast<off_t>(kKeySize))
        problem = QStringLiteral("does not hold a whole key");
    Key key{};
    if (problem.isEmpty() && ::read(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size()))
        problem = QStringLiteral("cannot be read");
    ::close(fd);
    if (!problem.isEmpty()) {
        sodium_memzero(key.data(), key.size());
        fail(QStringLiteral("the key file %1 %2").arg(path, problem));
    }
    return key;
}

// The key for this entropy, derived from the user's key (keyed BLAKE2b).
Key derivedKey(const QByteArray &entropy)
{
    ensureSodium();
    KeyCache &c = cache();
    QMutexLocker lock(&c.mutex);
    const QString path = DataProtection::keyFilePath();
    // A changed path, for instance after the application's name was set, also forces a reload.
    if (!c.loaded || c.path != path) {
        sodium_memzero(c.key.data(), c.key.size());
        // Cleared before the calls that can throw, so after a failure the next call tries again
        // instead of using a wiped key.
        c.loaded = false;
        if (!QFileInfo::exists(path))
            createKeyFile(path);
        c.key = readKeyFile(path);
        c.path = path;
        c.loaded = true;
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, c.key.data(), c.key.size(), kKeySize);
    // sizeof counts the terminating zero, so 25 bytes are hashed for these 24 characters. Changing
    // the text or the length would derive other keys and make existing data unreadable.
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(kContext),
                              sizeof kContext);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(entropy.constData()),
                              static_cast<unsigned long long>(entropy.size()));
    Key key;
    crypto_generichash_final(&state, key.data(), key.size());
    sodium_memzero(&state, sizeof state);
    // The caller receives its own copy and has to wipe it after use, as protect and unprotect do.
    return key;
}

} // namespace

QString DataProtection::keyFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (config.isEmpty())
        fail(QStringLiteral("no configuration folder for the current user"));
    return QDir(config).filePath(QStringLiteral("protection/user.key"));
}

// Only the copy in memory is wiped; the file stays, and the next use reads it again.
void DataProtection::forgetKey()
{
    KeyCache &c = cache();
    QMutexLocker lock(&c.mutex);
    sodium_memzero(c.key.data(), c.key.size());
    c.loaded = false;
    c.path.clear();
}

QByteArray DataProtection::protect(const QByteArray &plain, const QByteArray &entropy)
{
    Key key = derivedKey(entropy);
    // The header is 1 + 24 = 25 bytes and the MAC 16, so 5 bytes of plain text give 46 bytes of
    // output.
    constexpr qsizetype header = 1 + crypto_secretbox_NONCEBYTES;
    QByteArray out(header + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    bytes[0] = kVersion;
    // A nonce must not repeat under one key, so each call draws a new one. The same input
    // therefore gives different output each time.
    randombytes_buf(bytes + 1, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(bytes + header, reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), bytes + 1, key.data());
    sodium_memzero(key.data(), key.size());
    return out;
}

QByteArray DataProtection::unprotect(const QByteArray &protectedData, const QByteArray &entropy)
{
    constexpr qsizetype header = 1 + crypto_secretbox_NONCEBYTES;
    // The shortest valid input is 41 bytes, which holds an empty plain text. Anything shorter
    // would make the size computed for the plain text negative.
    if (protectedData.size() < header + static_cast<qsizetype>(crypto_secretbox_MACBYTES))
        throw DataProtectionError("the protected data is too short");
    const auto *bytes = reinterpret_cast<const unsigned char *>(protectedData.constData());
    if (bytes[0] != kVersion)
        throw DataProtectionError("the protected data has an unknown format");
    Key key = derivedKey(entropy);
    QByteArray plain(protectedData.size() - header - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const int opened = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char *>(plain.data()), bytes + header,
        static_cast<unsigned long long>(protectedData.size() - header), bytes + 1, key.data());
    sodium_memzero(key.data(), key.size());
    // secretbox checks the MAC before decrypting, so after a failure plain holds no usable data
    // and must not be returned.
    if (opened != 0)
        throw DataProtectionError(
            "the protected data cannot be opened: another user's or key's data, other entropy, or altered");
    return plain;
}

} // namespace vorda

#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace vorda {

// Data that cannot be protected or opened, or a key file that cannot be used. The text
// never holds the data itself.
class DataProtectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Protects data for the current user, standing in for the platform's user-scope data
// protection. The key is 32 random bytes kept in a file only this user may read, made on
// first use; no key is built into the program. Optional entropy is mixed into the key, so
// data protected with it opens only with the same entropy.
//
// Protected form: a version byte, a random 24-byte nonce, then the secretbox (XSalsa20,
// Poly1305) of the data.
class DataProtection {
public:
    static QByteArray protect(const QByteArray &plain, const QByteArray &entropy = {});
    // Fails with DataProtectionError when the data was not protected by this user with
    // this entropy, or was altered.
    static QByteArray unprotect(const QByteArray &protectedData, const QByteArray &entropy = {});

    // Where the current user's key lives (beside the station's configuration, apart from
    // the store's files).
    static QString keyFilePath();
    // Drops the key held in memory; the next call reads the key file again.
    static void forgetKey();
};

} // namespace vorda

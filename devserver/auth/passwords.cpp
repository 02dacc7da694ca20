/*
 * Makes and checks password hash strings with libsodium's Argon2id.
 */
#include "passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace devserver::passwords {

QString hash(const QString& password) {
    const QByteArray p = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Each call draws a new salt, so one password gives a different string each time; compare
    // through verify, not by equality.
    if (crypto_pwhash_str_alg(
            out, p.constData(), quint64(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool verify(const QString& hash, const QString& password) {
    const QByteArray h = hash.toLatin1();
    const QByteArray p = password.toUtf8();
    // A valid hash string fits in this size with its closing zero byte, so longer text is refused
    // before libsodium sees it.
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

const QString& dummyHash() {
    // The first caller waits for one extra hashing.
    static const QString dummy = [] {
        unsigned char raw[24];
        randombytes_buf(raw, sizeof raw);
        return hash(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(raw), sizeof raw).toBase64()));
    }();
    return dummy;
}

} // namespace devserver::passwords

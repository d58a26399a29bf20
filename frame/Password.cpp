#include "frame/Password.h"

#include <QRegularExpression>
#include <sodium.h>
#include <stdexcept>

namespace cs::frame {
namespace {
void ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

// Our own form and nothing else: libsodium's argon2id string with a 16-byte salt, a 32-byte
// digest and costs no higher than hashPassword() writes. A stored value is outside input (anyone
// who can write the file can put it there): huge costs would freeze the prompt for hours or take
// gigabytes, so they are refused before anything is computed.
bool isOwnHashForm(const QString& stored)
{
    static const QRegularExpression form(QStringLiteral(
        "^\\$argon2id\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=([0-9]{1,3})"
        "\\$[A-Za-z0-9+/]{22}\\$[A-Za-z0-9+/]{43}\\z"));
    const QRegularExpressionMatch m = form.match(stored);
    if (!m.hasMatch())
        return false;
    const qulonglong memKiB = m.captured(1).toULongLong();
    const qulonglong ops = m.captured(2).toULongLong();
    const qulonglong lanes = m.captured(3).toULongLong();
    return memKiB >= 8 && memKiB <= crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024 && ops >= 1
        && ops <= crypto_pwhash_OPSLIMIT_INTERACTIVE && lanes == 1;
}
} // namespace

bool isHashedPassword(const QString& stored)
{
    // Every "$argon2..." value is taken as a hash (never as clear text), ours or not.
    return stored.startsWith(QLatin1String("$argon2"));
}

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing the password");
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString& stored, const QString& typed)
{
    if (!isHashedPassword(stored))
        return stored == typed; // exact, case-sensitive
    if (!isOwnHashForm(stored))
        return false;
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), pw.size()) == 0;
}

} // namespace cs::frame

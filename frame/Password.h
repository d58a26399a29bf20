#pragma once
#include <QString>

// The start-up password is kept in SystemInfo.Password as a salted one-way hash in libsodium's
// self-describing argon2id string ("$argon2id$v=19$m=...,t=...,p=...$salt$digest").
namespace cs::frame {

// The stored form of a new password.
QString hashPassword(const QString& password);
// True when the typed text matches the stored form. A stored value that is not a hash is a
// clear-text password of an earlier release: only the identical text matches. A stored "$argon2"
// value other than our own form (another variant, higher costs, malformed) matches nothing.
bool passwordMatches(const QString& stored, const QString& typed);
// True for every stored value that claims to be an argon2 hash, whether or not it is ours.
bool isHashedPassword(const QString& stored);

} // namespace cs::frame

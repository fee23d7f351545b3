/*
 * Looks up the process's real user id in the passwd database and cuts the GECOS text at its first
 * comma.
 */
#include "app/RegisteredOwner.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>

void GetRegisteredOwner(QByteArray& owner) {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr)
        return;
    const char* gecos = entry->pw_gecos != nullptr ? entry->pw_gecos : "";
    const char* comma = std::strchr(gecos, ',');
    owner = comma != nullptr ? QByteArray(gecos, comma - gecos) : QByteArray(gecos);
}

#pragma once

#include <QByteArray>

// Writes the machine's owner name into `owner` when it can be read and leaves
// `owner` unchanged otherwise; never shows a message. Here the owner is the
// account's full name: the first field of its passwd comment (GECOS) entry.
void GetRegisteredOwner(QByteArray& owner);

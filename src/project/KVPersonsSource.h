#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The project team as the name and role lists of the tables need it: one
// entry per user with name, company and the text of the user's roles (the
// role names, in any form that contains them). The user management installs
// the source; without one the team is empty.
struct TKVPersonEntry {
    QString Name;
    QString Company;
    QString Roles;
};

using TKVPersonsSource = std::function<QList<TKVPersonEntry>()>;

void gSetPersonsSource(TKVPersonsSource aSource);
// The team; raises what the source raises when the persons table cannot be
// read.
QList<TKVPersonEntry> gReadPersons();

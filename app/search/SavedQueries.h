#pragma once
// Queries the user saved under a name, to run again. They live in the
// program's settings, not in a records file: a query is a tool of its user
// for every file, a file may be opened read-only or by someone else, and a
// records file holds only the objects its schema check knows.

#include <QList>
#include <QSettings>
#include <QString>

struct SavedQuery {
    QString name;
    QString text;

    friend bool operator==(const SavedQuery &, const SavedQuery &) = default;
};

namespace saved_queries {

// The saved queries in the order they were saved; those without a name or
// a text are left out.
QList<SavedQuery> Load(QSettings &settings);
void Store(QSettings &settings, const QList<SavedQuery> &queries);
// Saves text under name, replacing a query of that name in its place.
void Put(QList<SavedQuery> &queries, const SavedQuery &query);

}  // namespace saved_queries

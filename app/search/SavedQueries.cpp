#include "SavedQueries.h"

namespace saved_queries {

namespace {
const QString kGroup = QStringLiteral("SavedQueries");
}

QList<SavedQuery> Load(QSettings &settings)
{
    QList<SavedQuery> queries;
    const int size = settings.beginReadArray(kGroup);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        SavedQuery q{settings.value(QStringLiteral("Name")).toString().trimmed(),
                     settings.value(QStringLiteral("Query")).toString().trimmed()};
        if (!q.name.isEmpty() && !q.text.isEmpty())
            Put(queries, q);
    }
    settings.endArray();
    return queries;
}

void Store(QSettings &settings, const QList<SavedQuery> &queries)
{
    settings.remove(kGroup);
    settings.beginWriteArray(kGroup, int(queries.size()));
    for (int i = 0; i < queries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("Name"), queries[i].name);
        settings.setValue(QStringLiteral("Query"), queries[i].text);
    }
    settings.endArray();
    settings.sync();
}

void Put(QList<SavedQuery> &queries, const SavedQuery &query)
{
    for (SavedQuery &q : queries)
        if (q.name == query.name) {
            q.text = query.text;
            return;
        }
    queries << query;
}

}  // namespace saved_queries

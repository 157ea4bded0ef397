/*
 * Builds storeValue() on baseValue(), giving 2, and names the store.
 */
#include "store/store.h"

#include <QtCore/QObject>
#include <qstring.h>

int layers::storeValue() { return baseValue() + 1; }
QString layers::storeName() { return QStringLiteral("store"); }

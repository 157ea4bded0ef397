/*
 * Declares storeName() and brings in baseValue() and storeValue() through its includes.
 */
#pragma once

#include "base/base.h"
#include "value.h"

#include <QString>

namespace layers {
QString storeName();
}

/*
 * Supplies the constant 1 that storeValue() builds on.
 */
#include "base.h"
#include "base/base.h"

int layers::baseValue() { return 1; }

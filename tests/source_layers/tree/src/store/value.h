/*
 * Declares storeValue() without needing Qt; store.cpp defines it.
 */
#pragma once

namespace layers {
int storeValue();
}

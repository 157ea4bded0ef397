/*
 * Declares baseValue(), which store.h passes on to its own includers.
 */
#pragma once

namespace layers {
int baseValue();
}

/*
 * Flushes the store before deactivating test fonts, skipping whichever pointer is still null.
 */
#include "app/app_delegate.h"

#include "app/activation_service.h"
#include "library/font_store.h"

namespace kadrill {

void AppDelegate::terminate() {
  if (store_ != nullptr) store_->flushPendingSaves();
  if (activation_ != nullptr) activation_->deactivateAll();
}

}  // namespace kadrill
